// Phone list over a generated church database.
//
//   bench_report_phone_list [members]      (default 10000)
//
// BENCH_KEEP_PDF=<path> keeps the PDF for a look.
// Prints the time to the first preview page and to the whole PDF, with
// pages per second, each beside baselines measured in the same run, medians
// of three runs: the report's statement stepped bare through SQLite's C API
// (on the program's connection, so COLLATE PTBR is the Portuguese order the
// program registers), and the same rows made a PDF by outside programs (the
// bare statement's rows as text lines, through enscript and ps2pdf, on as
// many pages as ours; the pipeline's start-up, timed over one line, is told
// apart). Also the memory used while the preview shows every page in turn.
#include "BenchSupport.h"
#include "FrmDM.h"
#include "RelListaTelefonica.h"
#include "Transaction.h"
#include "VesmarFiles.h"

#include <PageRenderer.h>
#include <ReportPreview.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// The church in `home`, its database made the way the installation makes
// one, with `members` active members of generated Brazilian names and phones.
void createChurch(const QString &home, int members)
{
    static const char *first[] = {"João",      "Maria",     "José",  "Ana",      "Antônio",
                                  "Francisca", "Álvaro",    "Érica", "Luís",     "Conceição",
                                  "Inês",      "Sebastião", "Lúcia", "Raimundo", "Cláudia"};
    static const char *last[] = {"Silva",     "Santos",    "Oliveira",  "Souza",   "Araújo",
                                 "Simões",    "Conceição", "Gonçalves", "Pereira", "Lima",
                                 "Magalhães", "Fernandes", "Brandão"};
    bench::installChurch(home, [&](Database &db) {
        Dataset insert(&db);
        insert.setSql("INSERT INTO TBL_MEMBROS (NOME, TELEFONE1, TELEFONE2, CELULAR, ATIVO) "
                      "VALUES (:NOME, :TEL1, :TEL2, :CEL, 1)");
        QRandomGenerator random(42);
        const auto phone = [&random](int digits) {
            return QString("%1-%2")
                .arg(random.bounded(digits == 8 ? 2000 : 90000, digits == 8 ? 9999 : 99999))
                .arg(random.bounded(1000, 9999));
        };
        const auto pick = [&random](const auto &names) {
            return QString::fromUtf8(names[random.bounded(int(std::size(names)))]);
        };
        Transaction tx(db);
        for (int i = 0; i < members; ++i) {
            insert.setParam("NOME", pick(first) + ' ' + pick(last) + ' ' + pick(last));
            insert.setParam("TEL1", phone(8));
            insert.setParam("TEL2", i % 3 ? phone(8) : QString());
            insert.setParam("CEL", phone(9));
            insert.execSQL();
        }
        tx.commit();
    });
}

} // namespace

int main(int argc, char **argv)
{
    VesmarFiles::configurePlatform();
    bench::preferOffscreen();
    QApplication app(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 10000;

    QTemporaryDir home;
    createChurch(home.path(), members);
    TDM dm;
    Dataset &query = *dm.Query_ListaTelefonica;

    constexpr int kRuns = 3;
    const double queryMs = bench::medianMs([&] { bench::stepBare(dm.ADOConexao, query.sql()); }, kRuns);

    // First page: query, layout, and the page drawn as the preview draws it.
    std::unique_ptr<report::ReportPreview> shown;
    QImage firstPage;
    const double firstPageMs = bench::medianMs(
        [&] {
            query.close();
            shown = std::make_unique<report::ReportPreview>(RelListaTelefonica::imprime(query));
            shown->setZoom(1.0);
            firstPage = report::PageRenderer(shown->document()).render(0, shown->logicalDpiX() / 25.4);
        },
        kRuns);
    report::ReportPreview &preview = *shown;
    const int pages = preview.document().pageCount();

    // The same rows to PDF by outside programs, on as many pages: name and
    // phones in columns.
    const QString outsidePdf = home.filePath("Outside.pdf");
    bench::OutsidePdfTime outside;
    outside.ms = bench::medianMs(
        [&] {
            QStringList lines;
            bench::stepBare(dm.ADOConexao, query.sql(), {}, [&lines](const QStringList &row) {
                lines.append(QStringLiteral("%1 %2 %3 %4")
                                 .arg(row.at(0).left(40), -40)
                                 .arg(row.at(1), -12)
                                 .arg(row.at(2), -12)
                                 .arg(row.at(3), -12));
            });
            outside.pages = bench::outsidePdf(lines, outsidePdf, pages);
        },
        kRuns);
    outside.measureStartUp(home.filePath("StartUp.pdf"), false, kRuns);

    // Whole PDF, from the query on.
    const QString pdf = qEnvironmentVariable("BENCH_KEEP_PDF", home.filePath("Report.pdf"));
    const double pdfMs = bench::medianMs(
        [&] {
            query.close();
            report::exportPdf(RelListaTelefonica::imprime(query), pdf);
        },
        kRuns);

    // Memory while the preview shows every page in turn.
    report::PageRenderer renderer(preview.document());
    const long before = bench::residentKiB();
    long peak = before;
    for (int p = 0; p < pages; ++p) {
        preview.setCurrentPage(p);
        const QImage shown = renderer.render(p, preview.logicalDpiX() / 25.4);
        peak = std::max(peak, bench::residentKiB());
    }

    std::printf("phone list, %d members, %d pages (%s), medians of %d runs\n", members, pages,
                firstPage.isNull() ? "no page" : "A4", kRuns);
    std::printf("  baseline: the statement bare (C API)          %8.1f ms\n", queryMs);
    std::printf("  baseline: its rows to PDF by enscript | ps2pdf %s  (%lld KiB)\n",
                qPrintable(outside.describe(pages)), QFileInfo(outsidePdf).size() / 1024);
    std::printf("  first preview page       %8.1f ms  (%.1fx the bare statement; goal < 300 ms)\n",
                firstPageMs, firstPageMs / queryMs);
    std::printf("  whole PDF                %8.1f ms  (%s; %.0f pages/s; %lld KiB; goal < 3000 ms)\n", pdfMs,
                qPrintable(outside.compare(pdfMs)), pages / (pdfMs / 1000.0), QFileInfo(pdf).size() / 1024);
    std::printf("  resident memory showing all %d pages: %ld KiB before, %ld KiB peak (+%ld KiB)\n", pages,
                before, peak, peak - before);
    return 0;
}
