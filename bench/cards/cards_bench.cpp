// Membership cards over a generated church database.
//
//   bench_cards [members]      (default 1000)
//
// Every member is queued and has a generated JPEG photo (300 x 450 pixels,
// noisy, so decoding costs what a real photo costs). Prints the time to the
// first preview page and to the whole PDF, each beside the baseline of
// decoding all the photos once, measured in the same run, and the memory
// while every page is drawn in turn (it should stay flat: photos are decoded
// per page and cached by file within a bound).
// BENCH_KEEP_PDF=<path> keeps the PDF for a look.
#include "BenchSupport.h"
#include "CartaoMembro.h"
#include "uDM.h"
#include "VesmarFiles.h"

#include <PageRenderer.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QStringList makePhotos(const QString &folder, int count)
{
    QRandomGenerator random(7);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QImage photo(300, 450, QImage::Format_RGB32);
        const QRgb base = qRgb(random.bounded(80, 200), random.bounded(80, 200), random.bounded(80, 200));
        for (int y = 0; y < photo.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                const int n = int(random.bounded(40)) - 20;
                line[x] = qRgb(qBound(0, qRed(base) + n, 255), qBound(0, qGreen(base) + n, 255),
                               qBound(0, qBlue(base) + n, 255));
            }
        }
        const QString name = QStringLiteral("membro%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (!photo.save(folder + name, "JPG", 85))
            qFatal("could not write a photo");
        names.append(name);
    }
    return names;
}

void createChurch(const QString &home, const QStringList &photos)
{
    bench::installChurch(home, [&](Database &db) {
        Dataset run(&db);
        run.setSql(QStringLiteral("INSERT INTO TBL_TRATAMENTOS (ID, TRATAMENTO) VALUES (1, 'IRMÃO')"));
        run.execSQL();
        Dataset member(&db);
        member.setSql(QStringLiteral(
            "INSERT INTO TBL_MEMBROS (ID, NOME, TRATAMENTO, MINISTERIO, FOTO, DATA_NASC, RG, CPF, CAMPO15) "
            "VALUES (:ID, :NOME, 1, 1, :FOTO, '1975-06-15', '12.345.678-9', '123.456.789-00', "
            "'2027-12-31')"));
        Dataset queue(&db);
        queue.setSql(
            QStringLiteral("INSERT INTO TBL_CRACHAS (ID, NOME, TRATAMENTO) VALUES (:ID, :NOME, 'IRMÃO')"));
        for (int i = 0; i < photos.size(); ++i) {
            const QString nome = QStringLiteral("MEMBRO NÚMERO %1 DA SILVA").arg(i + 1);
            member.setParam(QStringLiteral("ID"), i + 1);
            member.setParam(QStringLiteral("NOME"), nome);
            member.setParam(QStringLiteral("FOTO"), photos.at(i));
            member.execSQL();
            queue.setParam(QStringLiteral("ID"), i + 1);
            queue.setParam(QStringLiteral("NOME"), nome);
            queue.execSQL();
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    VesmarFiles::configurePlatform();
    QApplication app(argc, argv);
    const int members = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1000;
    QTemporaryDir home;
    const QString fotos = home.filePath(QStringLiteral("fotos")) + u'/';
    QDir().mkpath(fotos);
    const QStringList photos = makePhotos(fotos, members);
    createChurch(home.path(), photos);

    // Baseline: decoding every photo once.
    QElapsedTimer timer;
    timer.start();
    qint64 pixels = 0;
    for (const QString &name : photos)
        pixels += QImage(fotos + name).width();
    const double decode = timer.nsecsElapsed() / 1e9;

    TDM dm;
    if (!dm.isConnected())
        qFatal("%s", qPrintable(dm.connectionError()));
    const report::ReportDefinition layout = CartaoMembro::ppReport1();

    // What the user waits for before the preview shows: the query, the
    // layout of every card and the first page drawn at screen size.
    timer.restart();
    dm.Query_Crachas->close();
    const report::ReportDocument doc = CartaoMembro::imprime(layout, *dm.Query_Crachas, fotos);
    {
        report::PageRenderer renderer(doc);
        const QImage first = renderer.render(0, 96 / 25.4);
        pixels += first.width();
    }
    const double firstPage = timer.nsecsElapsed() / 1e9;

    const QString pdf = qEnvironmentVariable("BENCH_KEEP_PDF", home.filePath(QStringLiteral("cartoes.pdf")));
    timer.restart();
    report::exportPdf(doc, pdf);
    const double wholePdf = timer.nsecsElapsed() / 1e9;

    // Memory while every page is drawn in turn, as paging through the preview.
    report::PageRenderer renderer(doc);
    QList<long> rss;
    const int pages = doc.pageCount();
    const QList<int> marks{std::min(pages, 10), std::min(pages, pages / 2), pages};
    for (int p = 0; p < pages; ++p) {
        pixels += renderer.render(p, 96 / 25.4).width();
        if (marks.contains(p + 1))
            rss.append(bench::residentKiB());
    }

    std::printf("cards: %d members, %d pages, PDF %.1f MiB (checksum %lld)\n", members, pages,
                QFileInfo(pdf).size() / 1048576.0, static_cast<long long>(pixels));
    std::printf("  baseline: decoding the %d photos once      %7.3f s\n", members, decode);
    std::printf("  first preview page (query + layout + draw) %7.3f s   %.2fx baseline   (goal < 0.5 s)\n",
                firstPage, firstPage / decode);
    std::printf("  whole PDF                                  %7.3f s   %.2fx baseline   (goal < 5 s)\n",
                wholePdf, wholePdf / decode);
    std::printf("  resident memory after drawing page %d / %d / %d: %ld / %ld / %ld MiB\n", marks[0],
                marks[1], marks[2], rss.value(0) / 1024, rss.value(1) / 1024, rss.value(2) / 1024);
    return 0;
}
