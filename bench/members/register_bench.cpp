// The member register over 100,000 generated members (names with accents,
// 5% without a birth date, a photo for one in ten). Each figure is printed
// beside its baseline, measured in the same run: the same statements the
// register runs, stepped bare through SQLite's C API (bench::stepBare, on the
// program's connection, so COLLATE PTBR is the collation the program
// registers). Opening is compared with its two statements (the codes in name
// order, the first member's row); a search with its statement; a keystroke
// with the slowest statement among the word's prefixes. A keystroke's figure
// is the slowest key of the word, the median of five typings (each after a
// change of a member's name, by the program or by another connection, for
// the first typing after a change); the others are medians of five runs.
//
//   QT_QPA_PLATFORM=offscreen bench_members_register [members]
#include "AppPaths.h"
#include "BenchSupport.h"
#include "FrmDM.h"
#include "IniFile.h"
#include "CadastroMembros.h"
#include "MembrosPorNome.h"
#include "ResultadoDaBusca.h"
#include "Transaction.h"
#include "U_CPR.h"
#include "VesmarFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <tuple>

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
    Transaction tx(db);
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
    tx.commit();
}

// The first page of a search as the register reads it, and the same
// statement bare: median milliseconds of each, and the rows.
struct PaginaMedida
{
    double registro = 0;
    double nua = 0;
    int linhas = 0;
    CadastroMembros::Caminho caminho = CadastroMembros::Caminho::PelaOrdemDosNomes;
};

PaginaMedida mede(ResultadoDaBusca &resultado, CadastroMembros::ModoBusca modo, const QString &texto)
{
    PaginaMedida medida;
    medida.registro = bench::medianMs([&] { resultado.busca(modo, texto); }, 5);
    if (modo == CadastroMembros::ModoBusca::NomeEmQualquerParte)
        medida.caminho = CadastroMembros::caminhoDaBusca(DM->ADOConexao, texto);
    const CadastroMembros::Busca page =
        CadastroMembros::busca(modo, texto, ResultadoDaBusca::TamanhoDaPagina, std::nullopt, medida.caminho);
    medida.nua = bench::medianMs(
        [&] {
            medida.linhas = bench::stepBare(DM->ADOConexao, page.sql, bench::parameters(page.parametros));
        },
        5);
    return medida;
}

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
    // The program started again, as a church's register of this size has
    // been: filled in one transaction, the index of three letters is in
    // many pieces, which Vesmar merges when it opens the file.
    delete DM;
    clock.restart();
    DM = new TDM;
    std::printf("the program opens the file again (the index of three letters merged): %.0f ms\n",
                elapsedMs(clock));

    {
        const bool same = codes(DM->ADOConexao, QStringLiteral("NOME COLLATE PTBR, ID"))
            == codes(DM->ADOConexao, QStringLiteral("NOME_BUSCA, NOME COLLATE PTBR, ID"));
        std::printf("the stored search form lists every member in Portuguese order: %s\n",
                    same ? "yes" : "NO");
        const QString porNome =
            QStringLiteral("SELECT ID FROM TBL_MEMBROS ORDER BY NOME_BUSCA, NOME COLLATE PTBR, ID");
        const double bare = bench::medianMs([&] { bench::stepBare(DM->ADOConexao, porNome); }, 5);
        MembrosPorNome list;
        const double carrega = bench::medianMs([&] { list.carrega(DM->ADOConexao); }, 5);
        std::printf("the register's codes in name order: %8.1f ms, the same statement bare (C API): %8.1f ms "
                    "(%.2f x)\n",
                    carrega, bare, carrega / bare);
        // What the upgrade to the stored search form does to an existing file
        // (the index then follows).
        QSqlQuery refold(DM->ADOConexao.connection());
        Transaction tx(DM->ADOConexao); // left without commit(): rolled back
        clock.restart();
        refold.exec(QStringLiteral("UPDATE TBL_MEMBROS SET NOME = NOME"));
        std::printf("every name folded again by the triggers (the upgrade):  %8.1f ms\n", elapsedMs(clock));
    }
    // Opening runs two statements: the codes in name order and the first
    // member's row.
    const double base = bench::medianMs(
        [&] {
            QString first;
            bench::stepBare(
                DM->ADOConexao,
                QStringLiteral("SELECT ID FROM TBL_MEMBROS ORDER BY NOME_BUSCA, NOME COLLATE PTBR, ID"), {},
                [&first](const QStringList &row) {
                    if (first.isEmpty())
                        first = row.at(0);
                });
            bench::stepBare(DM->ADOConexao, QStringLiteral("SELECT * FROM TBL_MEMBROS WHERE ID = :wID"),
                            bench::Parameters{{QStringLiteral("wID"), first.toLongLong()}});
        },
        5);
    std::printf("baseline: opening's two statements bare (C API):        %8.1f ms\n", base);
    UserRights user;
    user.soConsulta = QStringLiteral("NAO");
    clock.restart();
    auto *window = new TForm_CPR(nullptr, user);
    window->show();
    QApplication::processEvents();
    const double opened = elapsedMs(clock);
    std::printf("open the register until the first member shows:        %8.1f ms  (%.2f x its statements "
                "bare)  [%s]\n",
                opened, opened / base, qPrintable(window->windowTitle()));

    auto *search = window->findChild<QLineEdit *>(QStringLiteral("Localiza"));
    window->findChild<QTabWidget *>(QStringLiteral("Outros"))->setCurrentIndex(3);
    // The word typed five times: the median of each time's slowest key, so
    // one hiccup of a busy machine does not make the figure. `before` runs
    // before each typing, the clock stopped.
    const auto typeAndTime = [&](const char *mode, const QString &word,
                                 const std::function<void()> &before = {}) {
        window->findChild<QRadioButton *>(QLatin1String(mode))->setChecked(true);
        std::vector<double> slowest;
        for (int run = 0; run < 5; ++run) {
            search->clear();
            QApplication::processEvents();
            if (before)
                before();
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
    ResultadoDaBusca resultado(DM->ADOConexao);
    for (const auto &[modo, text] : {std::pair{CadastroMembros::ModoBusca::NomeNoInicio, "M"},
                                     std::pair{CadastroMembros::ModoBusca::NomeNoInicio, "MARIA"},
                                     std::pair{CadastroMembros::ModoBusca::Codigo, "54321"}}) {
        const PaginaMedida medida = mede(resultado, modo, QString::fromLatin1(text));
        std::printf("%s \"%s\" (%3d rows): the register %6.1f ms, its statement bare (C API) %6.1f ms\n",
                    modo == CadastroMembros::ModoBusca::Codigo ? "code" : "starts with", text, medida.linhas,
                    medida.registro, medida.nua);
    }
    // The contains search as the register runs it (the way chosen by asking
    // the index of three letters, then the first page through QtSql),
    // beside its statement stepped bare through the C API: medians of five.
    // Texts no name has, of every length (the goal: < 10 ms), the last of
    // letters every name has in threes; texts few names have; texts many
    // have, spread over the name order (SILVA) or all at its end (VITORIA).
    for (const char *text : {"Q", "XZ", "XYZ", "XYZW", "SILVA SILVA SILVA", "JOSE SILVA SOUZA", "SILVA SILVA",
                             "CONCEIÇÃO", "SILVA", "VITORIA"}) {
        const PaginaMedida medida =
            mede(resultado, CadastroMembros::ModoBusca::NomeEmQualquerParte, QString::fromUtf8(text));
        std::printf("contains \"%s\" (%s, %3d rows): the register %6.1f ms, its statement bare (C API) "
                    "%6.1f ms\n",
                    text,
                    medida.caminho == CadastroMembros::Caminho::PelosTrechos ? "index of three letters"
                        : medida.caminho == CadastroMembros::Caminho::Nenhum ? "no name has it"
                                                                             : "name order",
                    medida.linhas, medida.registro, medida.nua);
    }
    // A keystroke: the grid's new first page and its painting; beside it the
    // slowest bare statement among the word's prefixes.
    const auto slowestPrefix = [&](CadastroMembros::ModoBusca modo, const QString &word) {
        double slowest = 0;
        for (int n = 1; n <= word.size(); ++n)
            slowest = std::max(slowest, mede(resultado, modo, word.left(n)).nua);
        return slowest;
    };
    using Modo = CadastroMembros::ModoBusca;
    // VITORIA is the slowest text to find anywhere in the name: its
    // members all come at the end of the name order, read through.
    for (const auto &[botao, modo, palavra] : {std::tuple{"rbBusca0", Modo::NomeNoInicio, "MARIA"},
                                               std::tuple{"rbBusca1", Modo::NomeEmQualquerParte, "SILVA"},
                                               std::tuple{"rbBusca1", Modo::NomeEmQualquerParte, "XYZW"},
                                               std::tuple{"rbBusca1", Modo::NomeEmQualquerParte, "VITORIA"},
                                               std::tuple{"rbBusca2", Modo::Codigo, "54321"}}) {
        const QString word = QString::fromLatin1(palavra);
        const double key = typeAndTime(botao, word);
        std::printf(
            "search per keystroke, %s \"%s\" (slowest key): %6.1f ms, slowest statement bare %6.1f ms\n",
            modo == Modo::NomeNoInicio ? "starts with"
                : modo == Modo::Codigo ? "code"
                                       : "contains",
            palavra, key, slowestPrefix(modo, word));
    }

    // The first typing after a member's name changed, by the program (as
    // "&Gravar" stores it) or by another connection (another PC, the stock
    // sqlite3 shell): "XZ" is in no name and begins none of the index's
    // threes of letters, so each key asks whether some name ends with it.
    {
        QSqlDatabase outro = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outro"));
        outro.setDatabaseName(DM->ADOConexao.connection().databaseName());
        if (!outro.open())
            qFatal("another connection: %s", qPrintable(outro.lastError().text()));
        int mudancas = 0;
        const auto mudaUmNome = [&](const QSqlDatabase &conexao) {
            QSqlQuery update(conexao);
            update.prepare(QStringLiteral("UPDATE TBL_MEMBROS SET NOME = ? WHERE ID = 1"));
            update.addBindValue(++mudancas % 2 ? QStringLiteral("MARIA SILVA SOUZA")
                                               : QString::fromUtf8("JOÃO SILVA SOUZA"));
            if (!update.exec())
                qFatal("update: %s", qPrintable(update.lastError().text()));
        };
        const QString word = QStringLiteral("XZ");
        const double slowest = slowestPrefix(Modo::NomeEmQualquerParte, word);
        for (const auto &[quem, conexao] : {std::pair{"the program", DM->ADOConexao.connection()},
                                            std::pair{"another connection", outro}}) {
            const double key = typeAndTime("rbBusca1", word, [&, c = conexao] { mudaUmNome(c); });
            std::printf(
                "first typing after %s changed a name, contains \"XZ\" (slowest key): %6.1f ms, slowest "
                "statement bare %6.1f ms\n",
                quem, key, slowest);
        }
        outro.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("outro"));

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
