// The member register over 100,000 generated members (names with accents,
// 5% without a birth date, a photo for one in ten). Prints each figure
// beside the baseline: the register's ordered statement stepped through
// every row with SQLite's C API on the same connection.
//
//   QT_QPA_PLATFORM=offscreen bench_members_register [members]
#include "AppPaths.h"
#include "BenchSupport.h"
#include "FrmDM.h"
#include "IniFile.h"
#include "CadastroMembros.h"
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
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sqlite3.h>

#include <cstdio>

namespace {

const char *const kFirst[] = {"JOSÉ", "JOÃO", "MARIA", "ANA", "ANTÔNIO", "FRANCISCA", "LUÍS", "CONCEIÇÃO", "PAULO",
                              "LÚCIA", "CARLOS", "MÁRCIA", "PEDRO", "ÂNGELA", "SEBASTIÃO", "RAIMUNDA", "ÉLCIO",
                              "BEATRIZ", "INÊS", "GONÇALO", "TERESA", "VITÓRIA", "CAIO", "OTÁVIO"};
const char *const kLast[] = {"SILVA", "SANTOS", "OLIVEIRA", "SOUZA", "LIMA", "PEREIRA", "FERREIRA", "COSTA",
                             "RODRIGUES", "ALMEIDA", "NASCIMENTO", "ARAÚJO", "MELO", "BARBOSA", "CONCEIÇÃO",
                             "GONÇALVES", "ROCHA", "DIAS", "MONTEIRO", "ASSUNÇÃO", "BRANDÃO", "FALCÃO"};

using bench::elapsedMs;

void generate(Database &db, int members, const QString &photos)
{
    QImage picture(120, 190, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(photos + QStringLiteral("/foto.jpg"));
    QSqlQuery insert(db.connection());
    db.transaction();
    insert.prepare(QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, TELEFONE1, "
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
        insert.addBindValue(QStringLiteral("(11) 3%1").arg(random.bounded(10000000), 7, 10, QLatin1Char('0')));
        insert.addBindValue(QStringLiteral("(11) 9%1").arg(random.bounded(100000000), 8, 10, QLatin1Char('0')));
        insert.addBindValue(random.bounded(20) == 0 ? QVariant()
                                                    : QVariant(QDate(1930, 1, 1).addDays(random.bounded(30000))
                                                                   .toString(Qt::ISODate)));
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
    sqlite3_prepare_v2(handle, "SELECT * FROM TBL_MEMBROS ORDER BY NOME COLLATE PTBR", -1, &statement, nullptr);
    long bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            bytes += sqlite3_column_bytes(statement, i);
    sqlite3_finalize(statement);
    return elapsedMs(clock);
}

// One search statement of the register through the C API, every row stepped.
double bareSearch(Database &db, CadastroMembros::ModoBusca modo, const QString &text, int *rows)
{
    const CadastroMembros::Busca busca = CadastroMembros::busca(modo, text);
    auto *handle = *static_cast<sqlite3 **>(db.connection().driver()->handle().data());
    QString sql = busca.sql;
    sql.replace(QLatin1Char(':') + busca.parametro, QStringLiteral("?"));
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &statement, nullptr);
    const QByteArray value = busca.valor.toString().toUtf8();
    sqlite3_bind_text(statement, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    *rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        ++*rows;
    sqlite3_finalize(statement);
    return elapsedMs(clock);
}

} // namespace

int main(int argc, char **argv)
{
    VesmarFiles::configurePlatform();
    QApplication app(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir home;
    AppPaths::setHome(home.path());
    const QString dbPath = home.filePath(QStringLiteral("igreja.db"));
    const QString photos = home.filePath(QStringLiteral("fotos"));
    QDir().mkpath(photos);
    bench::createChurchDatabase(dbPath);
    bench::useChurchDatabase(dbPath);
    IniFile(AppPaths::settingsFile())
        .writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho_fotos"),
                     photos + QLatin1Char('/'));
    DM = new TDM;
    QElapsedTimer clock;
    clock.start();
    generate(DM->ADOConexao, members, photos);
    std::printf("generated %d members in %.0f ms\n", members, elapsedMs(clock));

    const bool withIndex = qEnvironmentVariableIsSet("BENCH_PTBR_INDEX");
    if (withIndex) {
        QSqlQuery index(DM->ADOConexao.connection());
        index.exec(QStringLiteral("CREATE INDEX TBL_MEMBROS_NOME_PTBR ON TBL_MEMBROS (NOME COLLATE PTBR)"));
        std::printf("with an index on NOME COLLATE PTBR\n");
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
    std::printf("open the register until the first member shows:        %8.1f ms  (%.2f x baseline)  [%s]\n", opened,
                opened / base, qPrintable(window->windowTitle()));

    auto *search = window->findChild<QLineEdit *>(QStringLiteral("Localiza"));
    window->findChild<QTabWidget *>(QStringLiteral("Outros"))->setCurrentIndex(3);
    const auto typeAndTime = [&](const char *mode, const QString &word) {
        window->findChild<QRadioButton *>(QLatin1String(mode))->setChecked(true);
        search->clear();
        double worst = 0;
        for (const QChar c : word) {
            clock.restart();
            QTest::sendKeyEvent(QTest::Click, search, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QApplication::processEvents();
            worst = std::max(worst, elapsedMs(clock));
        }
        return worst;
    };
    for (const auto &[modo, text] : {std::pair{CadastroMembros::ModoBusca::NomeNoInicio, "M"},
                                     std::pair{CadastroMembros::ModoBusca::NomeNoInicio, "MARIA"},
                                     std::pair{CadastroMembros::ModoBusca::NomeEmQualquerParte, "S"}}) {
        int rows = 0;
        const double took = bareSearch(DM->ADOConexao, modo, QString::fromLatin1(text), &rows);
        std::printf("baseline: search statement \"%s\" (C API, %6d rows):     %8.1f ms\n", text, rows, took);
    }
    std::printf("search per keystroke, prefix \"MARIA\" (slowest key):     %8.1f ms\n", typeAndTime("rbBusca0", QStringLiteral("MARIA")));
    std::printf("search per keystroke, contains \"SILVA\" (slowest key):   %8.1f ms\n", typeAndTime("rbBusca1", QStringLiteral("SILVA")));
    std::printf("search per keystroke, code \"54321\" (slowest key):       %8.1f ms\n", typeAndTime("rbBusca2", QStringLiteral("54321")));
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
