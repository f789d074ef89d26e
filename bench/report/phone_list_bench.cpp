// Phone list over a generated church database.
//
//   bench_report_phone_list [members]      (default 10000)
//
// BENCH_KEEP_PDF=<path> keeps the PDF for a look.
// Prints the time to the first preview page and to the whole PDF, with
// pages per second, each as a ratio to the plain query measured in the same
// run (the floor any report over those rows must pay), and the memory used
// while the preview shows every page in turn.
#include "BenchSupport.h"
#include "FrmDM.h"
#include "RelListaTelefonica.h"
#include "VesmarFiles.h"

#include <PageRenderer.h>
#include <ReportPreview.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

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
        db.transaction();
        for (int i = 0; i < members; ++i) {
            insert.setParam("NOME", pick(first) + ' ' + pick(last) + ' ' + pick(last));
            insert.setParam("TEL1", phone(8));
            insert.setParam("TEL2", i % 3 ? phone(8) : QString());
            insert.setParam("CEL", phone(9));
            insert.execSQL();
        }
        db.commit();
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

    QElapsedTimer timer;
    // Baseline: the query alone, closed and opened as the report does it.
    query.close();
    timer.start();
    query.open();
    const double queryMs = bench::elapsedMs(timer);

    // First page: query, layout, and the page drawn as the preview draws it.
    timer.start();
    report::ReportPreview preview(RelListaTelefonica::imprime(query));
    preview.setZoom(1.0);
    const QImage firstPage = report::PageRenderer(preview.document()).render(0, preview.logicalDpiX() / 25.4);
    const double firstPageMs = bench::elapsedMs(timer);
    const int pages = preview.document().pageCount();

    // Whole PDF, from the query on.
    const QString pdf = qEnvironmentVariable("BENCH_KEEP_PDF", home.filePath("Report.pdf"));
    timer.start();
    report::exportPdf(RelListaTelefonica::imprime(query), pdf);
    const double pdfMs = bench::elapsedMs(timer);

    // Memory while the preview shows every page in turn.
    report::PageRenderer renderer(preview.document());
    const long before = bench::residentKiB();
    long peak = before;
    for (int p = 0; p < pages; ++p) {
        preview.setCurrentPage(p);
        const QImage shown = renderer.render(p, preview.logicalDpiX() / 25.4);
        peak = std::max(peak, bench::residentKiB());
    }

    std::printf("phone list, %d members, %d pages (%s)\n", members, pages,
                firstPage.isNull() ? "no page" : "A4");
    std::printf("  query alone (baseline)   %8.1f ms\n", queryMs);
    std::printf("  first preview page       %8.1f ms  (%.1fx the query; goal < 300 ms)\n", firstPageMs,
                firstPageMs / queryMs);
    std::printf(
        "  whole PDF                %8.1f ms  (%.1fx the query; %.0f pages/s; %lld KiB; goal < 3000 ms)\n",
        pdfMs, pdfMs / queryMs, pages / (pdfMs / 1000.0), QFileInfo(pdf).size() / 1024);
    std::printf("  resident memory showing all %d pages: %ld KiB before, %ld KiB peak (+%ld KiB)\n", pages,
                before, peak, peak - before);
    return 0;
}
