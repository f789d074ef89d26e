// Membership cards over a generated church database.
//
//   bench_cards [members]      (default 1000)
//
// Every member is queued and has a generated JPEG photo (300 x 450 pixels,
// noisy, so decoding costs what a real photo costs). Prints the time to the
// first preview page and to the whole PDF, each beside the same cards made
// by outside means in the same run: the queue's statement stepped bare
// through SQLite's C API, and a PostScript page of cards (each photo decoded
// from its file and drawn in the card's box, the name, RG and CPF beside it)
// made a PDF by Ghostscript's pdfwrite, which decodes every photo and
// encodes it again as our writer does, into the same images (JPEG at the
// quality and chroma subsampling of Qt's PDF writer). Both figures run from
// the query on. Also the memory while every page is drawn in turn (it
// should stay flat: photos are decoded per page and cached by file within a
// bound). Medians of three runs.
// BENCH_KEEP_PDF=<path> keeps the PDF for a look.
#include "BenchSupport.h"
#include "CartaoMembro.h"
#include "FilaDeCrachas.h"
#include "uDM.h"
#include "VesmarFiles.h"

#include <PageRenderer.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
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

// A PostScript string: Latin-1, with ( ) and \\ escaped and the letters
// beyond ASCII as octal escapes.
QByteArray textoPs(const QString &texto)
{
    QByteArray ps = "(";
    for (const char c : texto.toLatin1()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\')
            ps += '\\';
        if (byte > 126)
            ps += QByteArray("\\") + QByteArray::number(byte, 8);
        else
            ps += c;
    }
    return ps + ')';
}

// The baseline: the first `quantos` queued members' rows stepped bare, their
// cards written as PostScript (two columns, `porPagina` cards a page, as
// many a page as ours), and Ghostscript's pdfwrite making the PDF. Qt's PDF
// writer stores a photo as a JPEG of IJG quality 94 with the colour halved
// both ways (4:2:0); pdfwrite is told to do the same (QFactor 0.12 is that
// quality's scale of the standard tables), where by default it would store
// the decoded pixels losslessly, twice the bytes of ours.
void cartoesDeFora(Database &db, const QString &fotos, int porPagina, int quantos, const QString &pdf)
{
    QByteArray ps =
        "%!PS\n"
        "<< /AutoFilterColorImages false /ColorImageFilter /DCTEncode /ColorImageDict "
        "<< /QFactor 0.12 /Blend 1 /HSamples [2 1 1 2] /VSamples [2 1 1 2] >> >> setdistillerparams\n"
        "/Courier findfont dup length dict begin {1 index /FID ne {def} {pop pop} ifelse} "
        "forall /Encoding ISOLatin1Encoding def currentdict end /CourierL1 exch definefont pop\n"
        "/CourierL1 findfont 8 scalefont setfont\n";
    const int linhas = (porPagina + 1) / 2;
    const double altura = 780.0 / linhas; // points of an A4 page, margins left
    int cartao = 0;
    bench::stepBare(db,
                    QStringLiteral("SELECT NOME, FOTO, RG, CPF, DATA_NASC FROM (%1) LIMIT %2")
                        .arg(FilaDeCrachas::statementQ())
                        .arg(quantos),
                    {}, [&](const QStringList &row) {
                        const int noPapel = cartao % porPagina;
                        const int coluna = noPapel % 2;
                        const int linha = noPapel / 2;
                        const double x = 30 + coluna * 280;
                        const double y = 800 - (linha + 1) * altura;
                        const double foto = altura - 10;
                        ps += QStringLiteral("gsave %1 %2 translate %3 %4 scale /DeviceRGB setcolorspace "
                                             "<< /ImageType 1 /Width 300 /Height 450 /BitsPerComponent 8 "
                                             "/Decode [0 1 0 1 0 1] /ImageMatrix [300 0 0 -450 0 450] "
                                             "/DataSource ")
                                  .arg(x)
                                  .arg(y)
                                  .arg(foto * 2 / 3)
                                  .arg(foto)
                                  .toLatin1()
                            + textoPs(fotos + row.at(1)) + " (r) file /DCTDecode filter >> image grestore\n";
                        for (int campo : {0, 2, 3, 4})
                            ps += QStringLiteral("%1 %2 moveto ")
                                      .arg(x + foto * 2 / 3 + 8)
                                      .arg(y + foto - 10 * (campo + 1))
                                      .toLatin1()
                                + textoPs(row.at(campo)) + " show\n";
                        if (++cartao % porPagina == 0)
                            ps += "showpage\n";
                    });
    if (cartao % porPagina != 0)
        ps += "showpage\n";
    QProcess gs;
    gs.start(QStringLiteral("gs"),
             {QStringLiteral("-q"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
              QStringLiteral("-dSAFER"), QStringLiteral("--permit-file-read=") + fotos,
              QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-dPassThroughJPEGImages=false"),
              QStringLiteral("-sOutputFile=") + pdf, QStringLiteral("-")});
    if (!gs.waitForStarted())
        qFatal("gs did not start");
    gs.write(ps);
    gs.closeWriteChannel();
    if (!gs.waitForFinished(-1) || gs.exitCode() != 0)
        qFatal("gs failed: %s", gs.readAllStandardError().constData());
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

    qint64 pixels = 0;
    TDM dm;
    if (!dm.isConnected())
        qFatal("%s", qPrintable(dm.connectionError()));
    const report::ReportDefinition layout = CartaoMembro::ppReport1();

    // What the user waits for before the preview shows: the query, the
    // layout of every card and the first page drawn at screen size.
    report::ReportDocument doc;
    const double firstPage = bench::medianMs(
                                 [&] {
                                     dm.Query_Crachas->close();
                                     doc = CartaoMembro::imprime(layout, *dm.Query_Crachas, fotos);
                                     report::PageRenderer renderer(doc);
                                     pixels += renderer.render(0, 96 / 25.4).width();
                                 },
                                 3)
        / 1000;
    // The outside cards' first page alone: one page's worth of members.
    const int porPagina = (members + doc.pageCount() - 1) / doc.pageCount();
    const double outsideFirst =
        bench::medianMs(
            [&] { cartoesDeFora(dm.Conexao, fotos, porPagina, porPagina, home.filePath("fora1.pdf")); }, 3)
        / 1000;

    const QString pdf = qEnvironmentVariable("BENCH_KEEP_PDF", home.filePath(QStringLiteral("cartoes.pdf")));
    // The whole PDF from the query on, as the outside cards are timed.
    const double wholePdf =
        bench::medianMs(
            [&] {
                dm.Query_Crachas->close();
                report::exportPdf(CartaoMembro::imprime(layout, *dm.Query_Crachas, fotos), pdf);
            },
            3)
        / 1000;
    const QString outsidePdf = home.filePath(QStringLiteral("fora.pdf"));
    const double outsideWhole =
        bench::medianMs([&] { cartoesDeFora(dm.Conexao, fotos, porPagina, members, outsidePdf); }, 3) / 1000;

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
    std::printf("  baseline: the same cards by the statement bare + PostScript + gs pdfwrite %7.3f s "
                "(%.1f MiB)\n",
                outsideWhole, QFileInfo(outsidePdf).size() / 1048576.0);
    std::printf("  first preview page (query + layout + draw) %7.3f s   %.2fx the outside cards' first page "
                "(%.3f s)   (goal < 0.5 s)\n",
                firstPage, firstPage / outsideFirst, outsideFirst);
    std::printf(
        "  whole PDF (query + layout + PDF)           %7.3f s   %.2fx the outside cards   (goal < 5 s)\n",
        wholePdf, wholePdf / outsideWhole);
    std::printf("  resident memory after drawing page %d / %d / %d: %ld / %ld / %ld MiB\n", marks[0],
                marks[1], marks[2], rss.value(0) / 1024, rss.value(1) / 1024, rss.value(2) / 1024);
    return 0;
}
