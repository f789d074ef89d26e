// The member register over 100,000 generated members (names with accents,
// 5% without a birth date, a photo for one in ten). Prints each figure
// beside the baseline: the register's ordered statement stepped through
// every row with SQLite's C API on the same connection; each search's first
// page beside the whole search as the register ran it before the stored
// search form of the name. A keystroke's figure is the slowest key of the
// word, the median of five typings.
//
//   QT_QPA_PLATFORM=offscreen bench_members_register [members]
#include "AppPaths.h"
#include "BenchSupport.h"
#include "FrmDM.h"
#include "IniFile.h"
#include "CadastroMembros.h"
#include "MembrosPorNome.h"
#include "ResultadoDaBusca.h"
#include "SqlParameters.h"
#include "U_CPR.h"
#include "VesmarFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sqlite3.h>

#include <cstdio>

namespace {

const char *const kFirst[] = {"JOSÉ",  "JOÃO",      "MARIA",     "ANA",      "ANTÔNIO", "FRANCISCA",
                              "LUÍS",  "CONCEIÇÃO", "PAULO",     "LÚCIA",    "CARLOS",  "MÁRCIA",
                              "PEDRO", "ÂNGELA",    "SEBASTIÃO", "RAIMUNDA", "ÉLCIO",   "BEATRIZ",
                              "INÊS",  "GONÇALO",   "TERESA",    "VITÓRIA",  "CAIO",    "OTÁVIO"};
const char *const kLast[] = {"SILVA",    "SANTOS",   "OLIVEIRA",  "SOUZA",     "LIMA",       "PEREIRA",
                             "FERREIRA", "COSTA",    "RODRIGUES", "ALMEIDA",   "NASCIMENTO", "ARAÚJO",
                             "MELO",     "BARBOSA",  "CONCEIÇÃO", "GONÇALVES", "ROCHA",      "DIAS",
                             "MONTEIRO", "ASSUNÇÃO", "BRANDÃO",   "FALCÃO"};

using bench::elapsedMs;

void generate(Database &db, int members, const QString &photos)
{
    QImage picture(120, 190, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(photos + QStringLiteral("/foto.jpg"));
    QSqlQuery insert(db.connection());
    db.transaction();
    insert.prepare(
        QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, TELEFONE1, "
                       "CELULAR, DATA_NASC, FOTO, ATIVO, MINISTERIO, OBS) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?)"));
    QRandomGenerator random(12345);
    for (int id = 1; id <= members; ++id) {
        const QString name = QStringLiteral("%1 %2 %3")
                                 .arg(QString::fromUtf8(kFirst[random.bounded(int(std::size(kFirst)))]),
                                      QString::fromUtf8(kLast[random.bounded(int(std::size(kLast)))]),
                                      QString::fromUtf8(kLast[random.bounded(int(std::size(kLast)))]));
        insert.addBindValue(id);
        insert.addBindValue(name);
        insert.addBindValue(QStringLiteral("RUA DAS FLORES, %1").arg(random.bounded(2000)));
        insert.addBindValue(QStringLiteral("CENTRO"));
        insert.addBindValue(QStringLiteral("SÃO PAULO"));
        insert.addBindValue(QStringLiteral("SP"));
        insert.addBindValue(
            QStringLiteral("(11) 3%1").arg(random.bounded(10000000), 7, 10, QLatin1Char('0')));
        insert.addBindValue(
            QStringLiteral("(11) 9%1").arg(random.bounded(100000000), 8, 10, QLatin1Char('0')));
        insert.addBindValue(
            random.bounded(20) == 0
                ? QVariant()
                : QVariant(QDate(1930, 1, 1).addDays(random.bounded(30000)).toString(Qt::ISODate)));
        insert.addBindValue(random.bounded(10) == 0 ? QVariant(QStringLiteral("foto.jpg")) : QVariant());
        insert.addBindValue(QStringLiteral("Membro gerado para medir o cadastro."));
        if (!insert.exec())
            qFatal("insert: %s", qPrintable(insert.lastError().text()));
    }
    db.commit();
}

// The register's ordered statement through the C API: every row stepped,
// every column read, as a static row set would.
double baseline(Database &db)
{
    auto *handle = *static_cast<sqlite3 **>(db.connection().driver()->handle().data());
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(handle, "SELECT * FROM TBL_MEMBROS ORDER BY NOME COLLATE PTBR", -1, &statement,
                       nullptr);
    long bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            bytes += sqlite3_column_bytes(statement, i);
    sqlite3_finalize(statement);
    return elapsedMs(clock);
}

// Steps a statement through the C API, every column of every row read;
// `values` bind its named parameters. Gives the time and the row count.
double stepBare(Database &db, const QString &sql, const QHash<QString, QVariant> &values, int *rows)
{
    const NamedStatement statement = NamedStatement::parse(sql);
    auto *handle = *static_cast<sqlite3 **>(db.connection().driver()->handle().data());
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v2(handle, statement.positionalSql.toUtf8().constData(), -1, &prepared, nullptr)
        != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(handle));
    for (int i = 0; i < statement.parameterNames.size(); ++i) {
        const QVariant value = values.value(statement.parameterNames[i]);
        if (!value.isValid())
            sqlite3_bind_null(prepared, i + 1);
        else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(prepared, i + 1, value.toLongLong());
        else
            sqlite3_bind_text(prepared, i + 1, value.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
    long bytes = 0;
    *rows = 0;
    while (sqlite3_step(prepared) == SQLITE_ROW) {
        ++*rows;
        for (int i = 0; i < sqlite3_column_count(prepared); ++i)
            bytes += sqlite3_column_bytes(prepared, i);
    }
    sqlite3_finalize(prepared);
    return elapsedMs(clock);
}

// The register's name search as it was before the stored search form of the
// name: FOLD() over every name, every match sorted in Portuguese order.
const QString kWholeSearchBefore = QStringLiteral(
    "SELECT TBL_MEMBROS.ID, TBL_MEMBROS.NOME, TBL_MEMBROS.TELEFONE1, TBL_MEMBROS.TELEFONE2, "
    "TBL_MEMBROS.CELULAR, TBL_MEMBROS.ENDERECO, TBL_MEMBROS.NUMERO, TBL_MEMBROS.BAIRRO, "
    "TBL_MEMBROS.DATA_NASC, TBL_MEMBROS.PAIS_ORIGEM, TBL_TRATAMENTOS.TRATAMENTO "
    "FROM TBL_MEMBROS LEFT JOIN TBL_TRATAMENTOS ON TBL_MEMBROS.TRATAMENTO = TBL_TRATAMENTOS.ID "
    "WHERE FOLD(TBL_MEMBROS.NOME) LIKE FOLD(:wNome) ESCAPE '\\' ORDER BY TBL_MEMBROS.NOME COLLATE PTBR");

// The codes in each order, to check that the stored search form lists the
// generated members in Portuguese order.
QList<qint64> codes(Database &db, const QString &order)
{
    QSqlQuery query(db.connection());
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT ID FROM TBL_MEMBROS ORDER BY ") + order);
    QList<qint64> result;
    while (query.next())
        result.append(query.value(0).toLongLong());
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    VesmarFiles::configurePlatform();
    QApplication app(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir home;
    bench::installChurch(home.path());
    const QString photos = home.filePath(QStringLiteral("fotos"));
    QDir().mkpath(photos);
    IniFile(AppPaths::settingsFile())
        .writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho_fotos"),
                     photos + QLatin1Char('/'));
    DM = new TDM;
    QElapsedTimer clock;
    clock.start();
    generate(DM->ADOConexao, members, photos);
    std::printf("generated %d members in %.0f ms\n", members, elapsedMs(clock));

    {
        const bool same = codes(DM->ADOConexao, QStringLiteral("NOME COLLATE PTBR, ID"))
            == codes(DM->ADOConexao, QStringLiteral("NOME_BUSCA, NOME COLLATE PTBR, ID"));
        std::printf("the stored search form lists every member in Portuguese order: %s\n",
                    same ? "yes" : "NO");
        int rows = 0;
        const double before =
            stepBare(DM->ADOConexao,
                     QStringLiteral("SELECT ID FROM TBL_MEMBROS ORDER BY NOME COLLATE PTBR, ID"), {}, &rows);
        clock.restart();
        MembrosPorNome list;
        list.carrega(DM->ADOConexao);
        std::printf("the register's codes in name order: %8.1f ms, the statement before (C API): %8.1f ms\n",
                    elapsedMs(clock), before);
        // What the upgrade to the stored search form does to an existing file
        // (the index then follows).
        QSqlQuery refold(DM->ADOConexao.connection());
        DM->ADOConexao.transaction();
        clock.restart();
        refold.exec(QStringLiteral("UPDATE TBL_MEMBROS SET NOME = NOME"));
        std::printf("every name folded again by the triggers (the upgrade):  %8.1f ms\n", elapsedMs(clock));
        DM->ADOConexao.rollback();
    }
    const double base = baseline(DM->ADOConexao);
    std::printf("baseline: ordered statement, every row and column (C API): %8.1f ms\n", base);

    UserRights user;
    user.soConsulta = QStringLiteral("NAO");
    clock.restart();
    auto *window = new TForm_CPR(nullptr, user);
    window->show();
    QApplication::processEvents();
    const double opened = elapsedMs(clock);
    std::printf("open the register until the first member shows:        %8.1f ms  (%.2f x baseline)  [%s]\n",
                opened, opened / base, qPrintable(window->windowTitle()));

    auto *search = window->findChild<QLineEdit *>(QStringLiteral("Localiza"));
    window->findChild<QTabWidget *>(QStringLiteral("Outros"))->setCurrentIndex(3);
    // The word typed five times: the median of each time's slowest key, so
    // one hiccup of a busy machine does not make the figure.
    const auto typeAndTime = [&](const char *mode, const QString &word) {
        window->findChild<QRadioButton *>(QLatin1String(mode))->setChecked(true);
        std::vector<double> slowest;
        for (int run = 0; run < 5; ++run) {
            search->clear();
            QApplication::processEvents();
            double worst = 0;
            for (const QChar c : word) {
                clock.restart();
                QTest::sendKeyEvent(QTest::Click, search, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QApplication::processEvents();
                worst = std::max(worst, elapsedMs(clock));
            }
            slowest.push_back(worst);
        }
        std::sort(slowest.begin(), slowest.end());
        return slowest[slowest.size() / 2];
    };
    for (const auto &[modo, text] : {std::pair{CadastroMembros::ModoBusca::NomeNoInicio, "M"},
                                     std::pair{CadastroMembros::ModoBusca::NomeNoInicio, "MARIA"},
                                     std::pair{CadastroMembros::ModoBusca::NomeEmQualquerParte, "S"},
                                     std::pair{CadastroMembros::ModoBusca::NomeEmQualquerParte, "XYZW"}}) {
        const QString pattern =
            (modo == CadastroMembros::ModoBusca::NomeEmQualquerParte ? QStringLiteral("%") : QString())
            + QString::fromLatin1(text) + QStringLiteral("%");
        int rows = 0;
        const double before =
            stepBare(DM->ADOConexao, kWholeSearchBefore, {{QStringLiteral("wNome"), pattern}}, &rows);
        std::printf("baseline: whole search \"%s\" before (C API, %6d rows):  %8.1f ms\n", text, rows,
                    before);
        const CadastroMembros::Busca page =
            CadastroMembros::busca(modo, QString::fromLatin1(text), ResultadoDaBusca::TamanhoDaPagina);
        const double took = stepBare(DM->ADOConexao, page.sql, page.parametros, &rows);
        std::printf("          its first page now (C API, %3d rows):          %8.1f ms  (%.3f x)\n", rows,
                    took, took / before);
    }
    // The contains search as the register runs it (the way chosen by asking
    // the index of three letters, then the first page through QtSql),
    // beside its statement stepped bare through the C API: medians of five.
    {
        ResultadoDaBusca resultado(DM->ADOConexao);
        CadastroMembros::FinaisDosNomes finais;
        // A text of one or two letters first reads the last letters of every
        // name, once until the register changes.
        QElapsedTimer primeira;
        primeira.start();
        CadastroMembros::caminhoDaBusca(DM->ADOConexao, QStringLiteral("Q"), &finais);
        std::printf("contains a text of one or two letters, first time after a change (the names' endings "
                    "read): %6.1f ms\n",
                    elapsedMs(primeira));
        for (const char *text : {"XYZW", "CONCEIÇÃO", "JOSE SILVA SOUZA", "SILVA", "VITORIA", "XZ", "Q"}) {
            const QString texto = QString::fromUtf8(text);
            const double inRegister = bench::medianMs(
                [&] { resultado.busca(CadastroMembros::ModoBusca::NomeEmQualquerParte, texto); }, 5);
            const CadastroMembros::Caminho caminho =
                CadastroMembros::caminhoDaBusca(DM->ADOConexao, texto, &finais);
            const CadastroMembros::Busca page =
                CadastroMembros::busca(CadastroMembros::ModoBusca::NomeEmQualquerParte, texto,
                                       ResultadoDaBusca::TamanhoDaPagina, std::nullopt, caminho);
            int rows = 0;
            const double bare =
                bench::medianMs([&] { stepBare(DM->ADOConexao, page.sql, page.parametros, &rows); }, 5);
            std::printf("contains \"%s\" (%s, %3d rows): the register %6.1f ms, its statement bare (C API) "
                        "%6.1f ms\n",
                        text,
                        caminho == CadastroMembros::Caminho::PelosTrechos ? "index of three letters"
                            : caminho == CadastroMembros::Caminho::Nenhum ? "no name has it"
                                                                          : "name order",
                        rows, inRegister, bare);
        }
    }
    std::printf("search per keystroke, prefix \"MARIA\" (slowest key):     %8.1f ms\n",
                typeAndTime("rbBusca0", QStringLiteral("MARIA")));
    std::printf("search per keystroke, contains \"SILVA\" (slowest key):   %8.1f ms\n",
                typeAndTime("rbBusca1", QStringLiteral("SILVA")));
    std::printf("search per keystroke, contains \"XYZW\" (no member has it): %5.1f ms\n",
                typeAndTime("rbBusca1", QStringLiteral("XYZW")));
    std::printf("search per keystroke, code \"54321\" (slowest key):       %8.1f ms\n",
                typeAndTime("rbBusca2", QStringLiteral("54321")));

    // Scrolling to the end of the grid reads the next page; the tenth costs
    // what the first does.
    typeAndTime("rbBusca0", QStringLiteral("M"));
    auto *grid = window->findChild<QTableView *>(QStringLiteral("DBGrid1"));
    double worstPage = 0;
    for (int page = 2; page <= 10; ++page) {
        clock.restart();
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QApplication::processEvents();
        worstPage = std::max(worstPage, elapsedMs(clock));
    }
    std::printf("scroll to the grid's end, next page (slowest of 9, %d rows shown): %5.1f ms\n",
                grid->model()->rowCount(), worstPage);

    clock.restart();
    search->clear();
    QApplication::processEvents();
    std::printf("search text cleared in mode code (empty grid):          %8.1f ms\n", elapsedMs(clock));

    window->findChild<QTabWidget *>(QStringLiteral("Outros"))->setCurrentIndex(0);
    clock.restart();
    window->findChild<QToolButton *>(QStringLiteral("btnLast"))->click();
    QApplication::processEvents();
    std::printf("move to the last member:                                %8.1f ms  [%s]\n", elapsedMs(clock),
                qPrintable(window->windowTitle()));
    clock.restart();
    window->findChild<QToolButton *>(QStringLiteral("btnFirst"))->click();
    QApplication::processEvents();
    std::printf("move to the first member:                               %8.1f ms  [%s]\n", elapsedMs(clock),
                qPrintable(window->windowTitle()));
    std::printf("resident memory:                                        %8.1f MB\n",
                bench::residentKiB() / 1024.0);
    delete window;
    delete DM;
    return 0;
}
