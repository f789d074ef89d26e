// The cash book over a generated church database.
//
//   bench_finance_cash_book [entries]      (default 100000)
//
// Entries are spread over ten years, five congregations and ten categories.
// Each figure is the median of several runs, printed beside its baseline
// measured in the same run: the same statement stepped bare through
// SQLite's C API (bench::stepBare, on the program's connection), and for the
// report's PDF the same rows made a PDF by outside programs (enscript and
// ps2pdf, on as many pages as ours; the pipeline's start-up, timed over one
// line, is told apart: it is most of a one-page report's time).
#include "BenchSupport.h"
#include "DateText.h"
#include "FrmDM.h"
#include "LivroCaixa.h"
#include "RelEntradaSaida.h"
#include "Transaction.h"
#include "VesmarFiles.h"

#include <PageRenderer.h>

#include <QApplication>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kIgrejas = 5;
constexpr int kCategorias = 10;
constexpr int kRuns = 9; // of each figure but the report's
const QDate kPrimeiroDia(2017, 1, 1);
const QDate kUltimoDia(2026, 12, 31);

void createChurch(const QString &home, int entries)
{
    bench::installChurch(home, [&](Database &db) {
        Dataset insert(&db);
        Transaction tx(db);
        insert.setSql("INSERT INTO TBL_MINISTERIOS (ID, MINISTERIO) VALUES (:ID, :NOME)");
        for (int i = 2; i <= kIgrejas; ++i) {
            insert.setParam("ID", i);
            insert.setParam("NOME", QString("CONGREGAÇÃO %1").arg(i));
            insert.execSQL();
        }
        insert.setSql("INSERT INTO TBL_CATEGORIAS (ID, CATEGORIA, TIPO) VALUES (:ID, :NOME, :TIPO)");
        for (int i = 1; i <= kCategorias; ++i) {
            insert.setParam("ID", 100 + i);
            insert.setParam("NOME", QString("CATEGORIA %1").arg(i));
            insert.setParam("TIPO", i % 2 ? LivroCaixa::kDebito : LivroCaixa::kCredito);
            insert.execSQL();
        }
        insert.setSql("INSERT INTO TBL_ENTRADA_SAIDA (DATA, DESCRICAO, TIPO, IDCATEGORIA, IDIGREJA, DEBITO, "
                      "CREDITO) VALUES (:D, :DESCR, :T, :C, :I, :DEB, :CRED)");
        QRandomGenerator random(14);
        const int days = int(kPrimeiroDia.daysTo(kUltimoDia)) + 1;
        for (int i = 0; i < entries; ++i) {
            const int categoria = random.bounded(1, kCategorias + 1);
            const bool debito = categoria % 2;
            const Money valor = Money::fromCents(random.bounded(100, 500000));
            insert.setParam("D", kPrimeiroDia.addDays(random.bounded(days)).toString(Qt::ISODate));
            insert.setParam("DESCR", QString("LANÇAMENTO %1").arg(i));
            insert.setParam("T", debito ? LivroCaixa::kDebito : LivroCaixa::kCredito);
            insert.setParam("C", 100 + categoria);
            insert.setParam("I", random.bounded(1, kIgrejas + 1));
            insert.setParam("DEB", debito ? valor : Money());
            insert.setParam("CRED", debito ? Money() : valor);
            insert.execSQL();
        }
        tx.commit();
    });
}

// SQLite's plan for a statement, its parameters given as fixed literals.
QString plan(Database &db, QString sql, const QHash<QString, QString> &literals)
{
    for (auto it = literals.begin(); it != literals.end(); ++it)
        sql.replace(':' + it.key(), it.value());
    QSqlQuery explain(db.connection());
    if (!explain.exec("EXPLAIN QUERY PLAN " + sql))
        return explain.lastError().text();
    QStringList steps;
    while (explain.next())
        steps.append(explain.value(3).toString());
    return steps.join("; ");
}

} // namespace

int main(int argc, char **argv)
{
    VesmarFiles::configurePlatform();
    bench::preferOffscreen();
    QApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir home;
    createChurch(home.path(), entries);
    TDM dm;

    // A month's search with its balance, as "Buscar" runs it.
    const QDate inicioMes(2026, 3, 1);
    const QDate fimMes(2026, 3, 31);
    Dataset &lista = *dm.Query_EntradaSaida;
    Money saldo;
    int linhas = 0;
    const double buscaMs = bench::medianMs(
        [&] {
            lista.close();
            lista.setSql(LivroCaixa::sqlBusca());
            LivroCaixa::definePeriodo(lista, inicioMes, fimMes);
            lista.setParam("widigreja", 1);
            lista.open();
            saldo = LivroCaixa::saldo(lista);
            linhas = lista.recordCount();
        },
        kRuns);
    const bench::Parameters doMes = {{QStringLiteral("wdataini"), DateText::toIso(inicioMes)},
                                     {QStringLiteral("wdatafim"), DateText::toIso(fimMes) + QLatin1Char('~')},
                                     {QStringLiteral("widigreja"), 1}};
    const double buscaNuaMs =
        bench::medianMs([&] { bench::stepBare(dm.ADOConexao, LivroCaixa::sqlBusca(), doMes); }, kRuns);
    // The balance the window shows, checked against the file's own sum.
    Dataset agregado(&dm.ADOConexao);
    agregado.setSql("SELECT SUM(CREDITO) - SUM(DEBITO) AS SALDO FROM TBL_ENTRADA_SAIDA "
                    "WHERE IDIGREJA = :widigreja AND DATA >= :wdataini AND DATA <= :wdatafim");
    for (const auto &[nome, valor] : doMes)
        agregado.setParam(nome, valor);
    agregado.open();
    const Money saldoAgregado = agregado.asMoney("SALDO");

    // The general report over a year, to PDF.
    const RelEntradaSaida::Periodo ano{QDate(2025, 1, 1), QDate(2025, 12, 31)};
    const QString pdf = qEnvironmentVariable("BENCH_KEEP_PDF", home.filePath("Geral.pdf"));
    int paginas = 0;
    const double geralMs = bench::medianMs(
        [&] {
            const RelEntradaSaida::Impresso impresso =
                RelEntradaSaida::geral(*dm.Query_EntradaSaidaGeral, ano);
            report::exportPdf(impresso, pdf);
            paginas = impresso.pageCount();
        },
        5);
    Dataset &geral = *dm.Query_EntradaSaidaGeral;
    const bench::Parameters doAno = {
        {QStringLiteral("wdataini"), DateText::toIso(ano.inicio)},
        {QStringLiteral("wdatafim"), DateText::toIso(ano.fim) + QLatin1Char('~')}};
    const QString foraPdf = home.filePath("Fora.pdf");
    bench::OutsidePdfTime fora;
    fora.ms = bench::medianMs(
        [&] {
            QStringList linhas;
            bench::stepBare(dm.ADOConexao, geral.sql(), doAno, [&linhas](const QStringList &row) {
                linhas.append(row.join(QStringLiteral("  ")));
            });
            fora.pages = bench::outsidePdf(linhas, foraPdf, paginas);
        },
        5);
    fora.measureStartUp(home.filePath("Partida.pdf"), false, 5);

    std::printf("cash book, %d entries over ten years, %d congregations\n", entries, kIgrejas);
    std::printf("  month's search + balance   %8.2f ms  (%d rows, %s; %.1fx the statement bare %.2f ms; the "
                "file's own sum gives %s; goal < 100 ms)\n",
                buscaMs, linhas, qPrintable(LivroCaixa::textoSaldo(saldo)), buscaMs / buscaNuaMs, buscaNuaMs,
                qPrintable(saldoAgregado.toString()));
    std::printf("  general report, a year, PDF %7.2f ms  (goal < 2000 ms)\n"
                "    beside its statement bare + enscript | ps2pdf: %s\n"
                "    %s\n",
                geralMs, qPrintable(fora.describe(paginas)), qPrintable(fora.compare(geralMs)));
    std::printf(
        "  plans: search: %s\n         general: %s\n",
        qPrintable(plan(dm.ADOConexao, LivroCaixa::sqlBusca(),
                        {{"wdataini", "'2026-03-01'"}, {"wdatafim", "'2026-03-31~'"}, {"widigreja", "1"}})),
        qPrintable(
            plan(dm.ADOConexao, geral.sql(), {{"wdataini", "'2025-01-01'"}, {"wdatafim", "'2025-12-31~'"}})));
    return saldo == saldoAgregado ? 0 : 1;
}
