// The member queries window's searches, counts and general list over a
// generated church database.
//
//   bench_queries [members]      (default 100000)
//
// Members are spread over five congregations, ten groups and six forms of
// address, born between 1930 and 2015, 90% of them active. Each search is
// timed as the window runs it (statement set, rows held by the data layer)
// beside the same statement with the same values stepped bare through
// SQLite's C API (bench::stepBare, on the program's connection, so COLLATE
// PTBR is the Portuguese order the program registers), in the same run;
// the grids read a page at a time (all groups of a congregation, the
// neighbourhood, the general list in each order) by their first page.
// Figures are medians. The general list is written to PDF in each order; in
// the first, the report and the same rows made a PDF by outside programs
// (the bare statement's rows as text lines through enscript and ps2pdf, on
// as many pages, the pipeline's start-up told apart) take turns, as the
// PDF's same-run baseline.
#include "BenchSupport.h"
#include "ConsultasMembros.h"
#include "FrmDM.h"
#include "LinhasPorPagina.h"
#include "RelConsultas.h"
#include "Transaction.h"
#include "VesmarFiles.h"

#include <PageRenderer.h>
#include <SqliteHandle.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using ConsultasMembros::Busca;
using ConsultasMembros::Pagina;

constexpr int kIgrejas = 5;
constexpr int kGrupos = 10;
constexpr int kTratamentos = 6;
constexpr int kRuns = 7; // of each search
const char *const kBairros[] = {"CENTRO",         "SÃO JOSÉ",  "Jardim São Paulo", "VILA NOVA",
                                "Boa Vista",      "CONCEIÇÃO", "Santa Inês",       "LAGOA",
                                "Alto da Glória", "PRAIA"};
const char *const kEstados[] = {"CASADO", "SOLTEIRO", "VIÚVO", "DIVORCIADO"};

QVariant dataAleatoria(QRandomGenerator &random, int anoInicial, int anoFinal, int chanceDeFaltar)
{
    if (int(random.bounded(100)) < chanceDeFaltar)
        return {};
    const QDate inicio(anoInicial, 1, 1);
    return inicio.addDays(random.bounded(int(inicio.daysTo(QDate(anoFinal, 12, 31))))).toString(Qt::ISODate);
}

void createChurch(const QString &home, int members)
{
    bench::installChurch(home, [&](Database &db) {
        Dataset insert(&db);
        Transaction tx(db);
        const auto nomes = [&](const char *sql, int quantos, const char *prefixo) {
            insert.setSql(QString::fromLatin1(sql));
            for (int i = 1; i <= quantos; ++i) {
                insert.setParam("ID", 100 + i);
                insert.setParam("NOME", QString::fromUtf8(prefixo) + QString::number(i));
                insert.execSQL();
            }
        };
        nomes("INSERT INTO TBL_MINISTERIOS (ID, MINISTERIO) VALUES (:ID, :NOME)", kIgrejas, "CONGREGAÇÃO ");
        nomes("INSERT INTO TBL_GRUPOS (ID, NOME_GRUPO) VALUES (:ID, :NOME)", kGrupos, "GRUPO ");
        nomes("INSERT INTO TBL_TRATAMENTOS (ID, TRATAMENTO) VALUES (:ID, :NOME)", kTratamentos, "IRMÃO ");
        insert.setSql(
            "INSERT INTO TBL_MEMBROS (NOME, ENDERECO, BAIRRO, CIDADE, TELEFONE1, CELULAR, ATIVO, GRUPO, "
            "MINISTERIO, TRATAMENTO, ESTADO_CIVIL, DATA_NASC, DATA_BATISMO, DATA_ADMISSAO, "
            "DATA_CASAMENTO) VALUES (:NOME, :END, :BAIRRO, 'SÃO PAULO', :TEL, :CEL, :ATIVO, :GRUPO, "
            ":IGREJA, :TRAT, :EC, :NASC, :BAT, :ADM, :CAS)");
        QRandomGenerator random(16);
        for (int i = 0; i < members; ++i) {
            insert.setParam(
                "NOME", QString("MEMBRO %1 DA CONCEIÇÃO").arg(random.bounded(1000000), 7, 10, QChar('0')));
            insert.setParam("END", QString("RUA %1").arg(random.bounded(5000)));
            insert.setParam("BAIRRO", QString::fromUtf8(kBairros[random.bounded(10)]));
            insert.setParam("TEL", QString("11 3%1").arg(random.bounded(10000000), 7, 10, QChar('0')));
            insert.setParam("CEL", QString("11 9%1").arg(random.bounded(100000000), 8, 10, QChar('0')));
            insert.setParam("ATIVO", random.bounded(10) < 9 ? 1 : 0);
            insert.setParam("GRUPO", 101 + random.bounded(kGrupos));
            insert.setParam("IGREJA", 101 + random.bounded(kIgrejas));
            insert.setParam("TRAT", 101 + random.bounded(kTratamentos));
            insert.setParam("EC", QString::fromUtf8(kEstados[random.bounded(4)]));
            insert.setParam("NASC", dataAleatoria(random, 1930, 2015, 5));
            insert.setParam("BAT", dataAleatoria(random, 1950, 2025, 40));
            insert.setParam("ADM", dataAleatoria(random, 1960, 2025, 20));
            insert.setParam("CAS", dataAleatoria(random, 1950, 2025, 50));
            insert.execSQL();
        }
        tx.commit();
    });
}

QString plan(sqlite3 *db, const Busca &busca)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = "EXPLAIN QUERY PLAN " + busca.sql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    QStringList steps;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        steps.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3))));
    sqlite3_finalize(stmt);
    return steps.join(QStringLiteral("; "));
}

// Seconds of processor time the process has used: on a busy machine it
// moves far less than the wall clock.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The general list's rows as text lines, one member a line in the list's
// columns: what the outside programs make a PDF of.
QStringList linhasDaLista(Database &db, const Busca &busca)
{
    QStringList linhas;
    bench::stepBare(db, busca.sql, busca.parametros,
                    [&linhas](const QStringList &row) { linhas.append(row.join(QStringLiteral("  "))); });
    return linhas;
}

// The report beside the same rows made a PDF by enscript and ps2pdf on as
// many pages, run in turns so that a change in the machine's load falls on
// both; the pipeline's start-up, timed over one line, is told apart.
void compareWithOutside(Database &db, const Busca &busca, const QString &pdf, const QString &outsidePdf)
{
    std::vector<double> ours, outside;
    int pages = 0;
    bench::OutsidePdfTime fora;
    for (int turn = 0; turn < 3; ++turn) {
        QElapsedTimer timer;
        timer.start();
        const report::ReportDocument doc = RelConsultas::imprime(Pagina::Geral, db, busca);
        report::exportPdf(doc, pdf);
        ours.push_back(bench::elapsedMs(timer));
        pages = doc.pageCount();
        timer.restart();
        fora.pages = bench::outsidePdf(linhasDaLista(db, busca), outsidePdf, pages, true);
        outside.push_back(bench::elapsedMs(timer));
    }
    fora.ms = bench::median(outside);
    fora.measureStartUp(outsidePdf, true, 3);
    std::printf("      in turns, 3 runs each, from the statement on: the report %.0f ms; the same rows by "
                "enscript | ps2pdf %s\n"
                "      %s\n",
                bench::median(ours), qPrintable(fora.describe(pages)),
                qPrintable(fora.compare(bench::median(ours))));
}

} // namespace

int main(int argc, char **argv)
{
    VesmarFiles::configurePlatform();
    bench::preferOffscreen();
    QApplication app(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir home;
    createChurch(home.path(), members);
    TDM dm;
    QSqlQuery(dm.ADOConexao.connection()).exec("ANALYZE");
    sqlite3 *bare = sqliteHandle(dm.ADOConexao.connection());

    const struct
    {
        const char *nome;
        Busca busca;
    } buscas[] = {
        {"groups: all of a congregation", ConsultasMembros::grupos(true, {}, 101)},
        {"groups: one group", ConsultasMembros::grupos(false, 103, 101)},
        {"birthdays of March", ConsultasMembros::aniversariantes(3, 101)},
        {"active by form of address", ConsultasMembros::parametrizado(true, 102, 101)},
        {"baptism month", *ConsultasMembros::porDatas(0, 5)},
        {"admission month", *ConsultasMembros::porDatas(1, 5)},
        {"wedding month", *ConsultasMembros::porDatas(2, 5)},
        {"neighbourhood \"são\"", ConsultasMembros::porBairro(QStringLiteral("são"))},
        {"count by form of address", {dm.Query_Conta_Tratamentos->sql(), {}}},
        {"count by marital status", {dm.Query_ContaEstadoCivil->sql(), {}}},
    };
    std::printf("member queries, %d members, %d congregations, %d groups\n", members, kIgrejas, kGrupos);
    std::printf("  %-32s %10s %10s %7s %8s\n", "search", "window ms", "bare ms", "ratio", "rows");
    Dataset lista(&dm.ADOConexao);
    bool differ = false;
    for (const auto &b : buscas) {
        int linhas = 0;
        const double janela = bench::medianMs(
            [&] {
                ConsultasMembros::executa(lista, b.busca);
                linhas = lista.recordCount();
            },
            kRuns);
        int linhasNuas = 0;
        const double nua = bench::medianMs(
            [&] { linhasNuas = bench::stepBare(dm.ADOConexao, b.busca.sql, b.busca.parametros); }, kRuns);
        differ = differ || linhas != linhasNuas;
        std::printf("  %-32s %10.1f %10.1f %6.1fx %8d%s\n", b.nome, janela, nua, janela / nua, linhas,
                    linhas == linhasNuas ? "" : "  (row counts differ!)");
    }
    std::printf("  goal: every search and count < 150 ms\n");
    for (const char *nome :
         {"birthdays of March", "baptism month", "neighbourhood \"são\"", "groups: one group"})
        for (const auto &b : buscas)
            if (qstrcmp(b.nome, nome) == 0)
                std::printf("  plan, %s: %s\n", nome, qPrintable(plan(bare, b.busca)));
    lista.close();

    // The grids that reach a congregation's, or the church's, whole
    // membership read a page at a time: the window's first page (and count,
    // where the page shows one), beside the page statement (and the count
    // statement) stepped bare.
    std::printf("  %-32s %10s %10s %7s %8s\n", "paged grid: first page (+ count)", "window ms", "bare ms",
                "ratio", "count");
    const struct
    {
        const char *nome;
        ListaOrdenada grade;
        bool contada;
    } grades[] = {
        {"groups: all of a congregation", ConsultasMembros::gradeDosGrupos(true, {}, 101), true},
        {"neighbourhood \"são\"", ConsultasMembros::gradeDoBairro(QStringLiteral("são")), true},
        {"general by name", *ConsultasMembros::gradeGeral(0), false},
        {"general by birth date", *ConsultasMembros::gradeGeral(1), false},
        {"general by address", *ConsultasMembros::gradeGeral(2), false},
        {"general by home phone", *ConsultasMembros::gradeGeral(3), false},
        {"general by admission", *ConsultasMembros::gradeGeral(4), false},
    };
    for (const auto &[nome, grade, contada] : grades) {
        LinhasPorPagina linhas(dm.ADOConexao, 100);
        qint64 contadas = 0;
        const double janela = bench::medianMs(
            [&] {
                linhas.le(grade);
                if (contada)
                    contadas = contaAsLinhas(dm.ADOConexao, grade);
            },
            kRuns);
        int contadasNuas = 0;
        int linhasNuas = 0;
        const double nua = bench::medianMs(
            [&] {
                const ComandoSql pagina = grade.pagina(100);
                linhasNuas = bench::stepBare(dm.ADOConexao, pagina.sql, bench::parameters(pagina.parametros));
                if (!contada)
                    return;
                const ComandoSql contagem = grade.contagem();
                bench::stepBare(dm.ADOConexao, contagem.sql, bench::parameters(contagem.parametros),
                                [&](const QStringList &row) { contadasNuas = row.at(0).toInt(); });
            },
            kRuns);
        differ = differ || contadas != contadasNuas || linhas.rowCount() != linhasNuas;
        std::printf("  %-32s %10.1f %10.1f %6.1fx %8s  (first page %d rows; goal < 150 ms)\n", nome, janela,
                    nua, janela / nua, contada ? qPrintable(QString::number(contadas)) : "-",
                    linhas.rowCount());
        // How the members are reached and ordered (the joins are by key).
        QStringList passos = plan(bare, Busca{grade.pagina(100).sql, {}}).split(QStringLiteral("; "));
        passos.removeIf([](const QString &passo) { return passo.contains(QLatin1String("LEFT-JOIN")); });
        std::printf("    plan: %s\n", qPrintable(passos.join(QStringLiteral("; "))));
    }

    // The report reads its rows from the statement as it lays them out: the
    // first progress is told before the statement runs, the first row
    // comes once the database has sorted the list.
    std::printf("  general list to PDF (goal < 15 s each; CPU s beside the wall-clock ms):\n");
    const QString pdf = qEnvironmentVariable("BENCH_KEEP_PDF", home.filePath("Geral.pdf"));
    for (int ordem = 0; ordem < 5; ++ordem) {
        const Busca busca = *ConsultasMembros::geral(ordem);
        QElapsedTimer timer;
        timer.start();
        double primeiraLinha = 0;
        bench::stepBare(dm.ADOConexao, busca.sql, busca.parametros, [&](const QStringList &) {
            if (primeiraLinha == 0)
                primeiraLinha = bench::elapsedMs(timer);
        });
        timer.restart();
        const report::ReportDocument doc = RelConsultas::imprime(Pagina::Geral, dm.ADOConexao, busca);
        const double layout = bench::elapsedMs(timer);
        const double cpu = cpuSeconds();
        report::exportPdf(doc, pdf);
        const double cpuPdf = cpuSeconds() - cpu;
        const double total = bench::elapsedMs(timer);
        std::printf("    order %d: %8.0f ms total (rows read and laid out %.0f, PDF %.0f = %.1f CPU s), %d "
                    "pages; the statement bare gives its first row after %.0f ms\n",
                    ordem, total, layout, total - layout, cpuPdf, doc.pageCount(), primeiraLinha);
        if (ordem == 0)
            compareWithOutside(dm.ADOConexao, busca, pdf, home.filePath("Fora.pdf"));
    }
    // A missed goal is a figure to read, not a failed run; rows that differ
    // from the bare statement's are.
    return differ ? 1 : 0;
}
