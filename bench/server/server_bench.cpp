// The church database on a PostgreSQL server beside the embedded file, in
// the same run: one generated church (100,000 members, 100,000 cash-book
// entries by default) made as a file and moved onto a private server on
// 127.0.0.1 by the same copy vesmar-setup --copiar-para-servidor makes, then
// the work of the member register (opening it, a search per keystroke, the
// grid's next page) and of the cash book (a month's search with its
// balance) through the program's own code on each back end, each beside its
// statement run bare through the back end's C library (SQLite's C API,
// libpq) on the same connection, and beside one round trip to the server
// (a statement that reads nothing). Medians of eleven; goal: the server
// within twice the file. Where the statement alone, bare on the server,
// already takes more than that, the run says so: what is left to the
// program is to stay near its bare statement.
//
//   bench_server [members] [entries]
#include "BenchSupport.h"
#include "CadastroMembros.h"
#include "FrmDM.h"
#include "LivroCaixa.h"
#include "MembrosPorNome.h"
#include "PostgresServer.h"
#include "ResultadoDaBusca.h"
#include "ServerCopy.h"
#include "VesmarFiles.h"

#include <Dataset.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Runs = 11;

void run(Database &db, const QString &sql)
{
    QSqlQuery query(db.connection());
    if (!query.exec(sql))
        qFatal("%s\n%s", qPrintable(query.lastError().text()), qPrintable(sql));
}

// Names with accents, spread by multiplying the member's number: the same
// church at every run. Congregations 1 to 5; entries over ten years, ten
// categories (odd ones debits).
void generate(Database &db, int members, int entries)
{
    run(db,
        QStringLiteral("INSERT INTO TBL_MINISTERIOS (ID, MINISTERIO) VALUES (2, 'CONGREGAÇÃO 2'), "
                       "(3, 'CONGREGAÇÃO 3'), (4, 'CONGREGAÇÃO 4'), (5, 'CONGREGAÇÃO 5')"));
    run(db,
        QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 10) "
                       "INSERT INTO TBL_CATEGORIAS (ID, CATEGORIA, TIPO) SELECT 100 + k, 'CATEGORIA ' || k, "
                       "CASE k % 2 WHEN 1 THEN 'DEBITO' ELSE 'CREDITO' END FROM n"));
    run(db,
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
            "primeiro(k, nome) AS (VALUES (0, 'JOSÉ'), (1, 'JOÃO'), (2, 'MARIA'), (3, 'ANA'), (4, "
            "'ANTÔNIO'), "
            "(5, 'FRANCISCA'), (6, 'LUÍS'), (7, 'CONCEIÇÃO'), (8, 'PAULO'), (9, 'LÚCIA'), (10, 'CARLOS'), "
            "(11, 'MÁRCIA'), (12, 'PEDRO'), (13, 'ÂNGELA'), (14, 'SEBASTIÃO'), (15, 'RAIMUNDA'), "
            "(16, 'ÉLCIO'), (17, 'BEATRIZ'), (18, 'INÊS'), (19, 'GONÇALO'), (20, 'TERESA'), "
            "(21, 'VITÓRIA'), (22, 'CAIO'), (23, 'OTÁVIO')), "
            "ultimo(k, nome) AS (VALUES (0, 'SILVA'), (1, 'SANTOS'), (2, 'OLIVEIRA'), (3, 'SOUZA'), "
            "(4, 'LIMA'), (5, 'PEREIRA'), (6, 'FERREIRA'), (7, 'COSTA'), (8, 'RODRIGUES'), (9, 'ALMEIDA'), "
            "(10, 'NASCIMENTO'), (11, 'ARAÚJO'), (12, 'MELO'), (13, 'BARBOSA'), (14, 'CONCEIÇÃO'), "
            "(15, 'GONÇALVES'), (16, 'ROCHA'), (17, 'DIAS'), (18, 'MONTEIRO'), (19, 'ASSUNÇÃO'), "
            "(20, 'BRANDÃO'), (21, 'FALCÃO')) "
            "INSERT INTO TBL_MEMBROS (ID, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CELULAR, DATA_NASC, ATIVO, "
            "MINISTERIO) "
            "SELECT i, p.nome || ' ' || u.nome || ' ' || v.nome, 'RUA DAS FLORES, ' || (i % 2000), 'CENTRO', "
            "'SÃO PAULO', 'SP', '(11) 9' || (10000000 + (i * 7919) % 90000000), "
            "date('1930-01-01', '+' || ((i * 104729) % 30000) || ' days'), 1, 1 + i % 5 "
            "FROM n JOIN primeiro p ON p.k = (i * 31) % 24 JOIN ultimo u ON u.k = (i * 17 / 24) % 22 "
            "JOIN ultimo v ON v.k = (i * 13 / 7) % 22")
            .arg(members));
    run(db,
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO TBL_ENTRADA_SAIDA (DATA, DESCRICAO, TIPO, IDCATEGORIA, IDIGREJA, DEBITO, "
            "CREDITO) "
            "SELECT date('2017-01-01', '+' || ((i * 7919) % 3652) || ' days'), 'LANÇAMENTO ' || i, "
            "CASE (i % 10) % 2 WHEN 0 THEN 'DEBITO' ELSE 'CREDITO' END, 101 + i % 10, "
            "1 + (i * 13) % 5, "
            "CASE (i % 10) % 2 WHEN 0 THEN 100 * (100 + (i * 104729) % 500000) ELSE 0 END, "
            "CASE (i % 10) % 2 WHEN 0 THEN 0 ELSE 100 * (100 + (i * 104729) % 500000) END FROM n")
            .arg(entries));
}

QString serverSchema()
{
    QFile file(QStringLiteral(VESMAR_RESOURCES_DIR "/postgresql/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("postgresql/schema.sql not found");
    return QString::fromUtf8(file.readAll());
}

// One piece of work of a window, through the program's code, and the same
// statement bare. Each is made ready untimed (a search whose next page is
// measured reads its first page there) and gives the work to time.
struct Figure
{
    const char *what;
    std::function<std::function<void()>(Database &)> program;
    std::function<std::function<int()>(Database &)> bare; // the work gives the rows
};

// The page of a register search after `depois` (the first page without),
// as its statement.
int searchBare(Database &db, CadastroMembros::ModoBusca modo, const QString &texto,
               const std::optional<CadastroMembros::FimDaPagina> &depois = {})
{
    const CadastroMembros::Caminho caminho = modo == CadastroMembros::ModoBusca::NomeEmQualquerParte
        ? CadastroMembros::caminhoDaBusca(db, texto)
        : CadastroMembros::Caminho::PelaOrdemDosNomes;
    const CadastroMembros::Busca busca =
        CadastroMembros::busca(modo, texto, ResultadoDaBusca::TamanhoDaPagina, depois, caminho);
    return bench::stepBare(db, busca.sql, bench::parameters(busca.parametros));
}

// Where the first page of the prefix search `texto` ends, for the next one.
CadastroMembros::FimDaPagina endOfFirstPage(Database &db, const QString &texto)
{
    const CadastroMembros::Busca busca = CadastroMembros::busca(CadastroMembros::ModoBusca::NomeNoInicio,
                                                                texto, ResultadoDaBusca::TamanhoDaPagina);
    Dataset page(&db);
    page.setSql(busca.sql);
    for (auto it = busca.parametros.cbegin(); it != busca.parametros.cend(); ++it)
        page.setParam(it.key(), it.value());
    page.open();
    page.last();
    return {page.value(QStringLiteral("NOME_BUSCA")), page.value(QStringLiteral("NOME")),
            page.value(QStringLiteral("ID")).toLongLong()};
}

void setMonth(Dataset &lista)
{
    lista.setSql(LivroCaixa::sqlBusca());
    LivroCaixa::definePeriodo(lista, QDate(2026, 3, 1), QDate(2026, 3, 31));
    lista.setParam(QStringLiteral("widigreja"), 1);
}

// A search of the register's grid as a keystroke runs it.
Figure keystroke(const char *what, CadastroMembros::ModoBusca modo, const QString &texto)
{
    return {what,
            [=](Database &db) { return [&db, modo, texto] { ResultadoDaBusca(db).busca(modo, texto); }; },
            [=](Database &db) { return [&db, modo, texto] { return searchBare(db, modo, texto); }; }};
}

std::vector<Figure> figures()
{
    using CadastroMembros::ModoBusca;
    const QString m = QStringLiteral("M");
    return {
        {"open the register (every code in name order)",
         [](Database &db) {
             return [&db] {
                 MembrosPorNome list;
                 list.carrega(db);
             };
         },
         [](Database &db) {
             return [&db] {
                 return bench::stepBare(
                     db,
                     QStringLiteral("SELECT ID FROM TBL_MEMBROS ORDER BY NOME_BUSCA, NOME COLLATE PTBR, ID"));
             };
         }},
        keystroke("keystroke, names starting \"MARIA\"", ModoBusca::NomeNoInicio, QStringLiteral("MARIA")),
        keystroke("keystroke, names holding \"SILVA\"", ModoBusca::NomeEmQualquerParte,
                  QStringLiteral("SILVA")),
        keystroke("keystroke, names holding \"XYZW\" (none)", ModoBusca::NomeEmQualquerParte,
                  QStringLiteral("XYZW")),
        {"the grid's next page, names starting \"M\"",
         [m](Database &db) {
             auto resultado = std::make_shared<ResultadoDaBusca>(db);
             resultado->busca(ModoBusca::NomeNoInicio, m);
             return [resultado] { resultado->fetchMore({}); };
         },
         [m](Database &db) {
             const CadastroMembros::FimDaPagina end = endOfFirstPage(db, m);
             return [&db, m, end] { return searchBare(db, ModoBusca::NomeNoInicio, m, end); };
         }},
        {"cash book, a month's search with its balance",
         [](Database &db) {
             return [&db] {
                 Dataset lista(&db);
                 setMonth(lista);
                 lista.open();
                 LivroCaixa::saldo(lista);
             };
         },
         [](Database &db) {
             Dataset lista(&db);
             setMonth(lista);
             const QHash<QString, QVariant> values{
                 {QStringLiteral("wdataini"), lista.param(QStringLiteral("wdataini"))},
                 {QStringLiteral("wdatafim"), lista.param(QStringLiteral("wdatafim"))},
                 {QStringLiteral("widigreja"), 1}};
             return [&db, values] {
                 return bench::stepBare(db, LivroCaixa::sqlBusca(), bench::parameters(values));
             };
         }},
    };
}

// The median time of the work `ready` gives, made ready afresh for each
// run; a negative figure when it fails (printed as such, so one statement
// that fails does not hide the others).
template<typename Work>
double timed(const std::function<Work(Database &)> &ready, Database &db, QString *failure)
{
    std::vector<double> times;
    try {
        for (int run = 0; run < Runs; ++run) {
            const Work work = ready(db);
            QElapsedTimer clock;
            clock.start();
            work();
            times.push_back(bench::elapsedMs(clock));
        }
    } catch (const std::exception &e) {
        *failure = QString::fromUtf8(e.what());
        return -1;
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char **argv)
{
    VesmarFiles::configurePlatform();
    bench::preferOffscreen();
    QApplication app(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int entries = argc > 2 ? std::atoi(argv[2]) : 100000;

    QTemporaryDir home;
    QElapsedTimer clock;
    clock.start();
    const QString file =
        bench::installChurch(home.path(), [&](Database &db) { generate(db, members, entries); });
    std::printf("generated a church file of %d members and %d cash-book entries in %.0f ms\n", members,
                entries, bench::elapsedMs(clock));

    QString connection;
    PostgresServer::setSharedBuffers("128MB");
    try {
        connection = PostgresServer::shared().createDatabase();
    } catch (const std::exception &e) {
        qFatal("%s", e.what());
    }
    clock.restart();
    QString error;
    if (!ServerCopy::copyFile(file, churchDatabaseFormat(), connection, serverSchema(), &error))
        qFatal("%s", qPrintable(error));
    std::printf("copied onto the server, every row and sum checked, in %.0f ms\n\n", bench::elapsedMs(clock));

    Database onFile(QStringLiteral("arquivo"), churchDatabaseFormat());
    Database onServer(QStringLiteral("servidor"), churchDatabaseFormat());
    if (!onFile.open(file) || !onServer.openServer(connection))
        qFatal("%s%s", qPrintable(onFile.lastError()), qPrintable(onServer.lastError()));

    QString noFailure;
    const double roundTrip = timed<std::function<void()>>(
        [](Database &db) {
            return std::function<void()>([&db] { bench::stepBare(db, QStringLiteral("SELECT 1")); });
        },
        onServer, &noFailure);
    std::printf("one round trip to the server (SELECT 1 bare): %.3f ms\n\n", roundTrip);
    std::printf("%-46s %22s %22s %8s\n", qPrintable(QStringLiteral("median of %1, ms").arg(Runs)),
                "file: program / bare", "server: program / bare", "server/file");
    bool withinGoal = true;
    for (const Figure &figure : figures()) {
        double program[2] = {0, 0};
        double bare[2] = {0, 0};
        int rows[2] = {0, 0};
        QString failure;
        Database *backends[2] = {&onFile, &onServer};
        for (int b = 0; b < 2; ++b) {
            program[b] = timed(figure.program, *backends[b], &failure);
            if (program[b] < 0) // its statement bare would stop the run
                continue;
            const auto counting = [&](Database &db) {
                const std::function<int()> work = figure.bare(db);
                return std::function<void()>([&rows, b, work] { rows[b] = work(); });
            };
            bare[b] = timed<std::function<void()>>(counting, *backends[b], &failure);
        }
        const double ratio = program[1] / program[0];
        const bool ok = program[1] >= 0 && ratio <= 2;
        withinGoal = withinGoal && ok;
        std::printf("%-46s %10.2f / %9.2f %10.2f / %9.2f %7.2fx%s  (%d rows)\n", figure.what, program[0],
                    bare[0], program[1], bare[1], ratio, ok ? "" : " !", rows[0]);
        if (!ok && program[1] >= 0)
            std::printf(
                "    the statement alone, bare on the server, takes %.2fx the file's program; the server's "
                "program takes %.2fx its bare statement\n",
                bare[1] / program[0], program[1] / bare[1]);
        if (!failure.isEmpty())
            std::printf("    failed: %s\n", qPrintable(failure));
        if (rows[0] != rows[1])
            std::printf("    the server's statement gave %d rows, the file's %d\n", rows[1], rows[0]);
    }
    std::printf("\ngoal, the server within 2x the file: %s\n", withinGoal ? "met" : "NOT met");
    return withinGoal ? 0 : 1;
}
