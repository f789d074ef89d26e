// Output of laid-out pages: the PDF file, the preview's search and repeatable
// rendering.
#include "PageRenderer.h"
#include "ReportFixtures.h"
#include "ReportLayout.h"
#include "ReportError.h"
#include "ReportPreview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;
using namespace fixtures;

namespace {

// Builds a report with a 12 mm page header and 5 mm detail rows. Each row draws a shape whose fill
// alternates between white and light grey, with the NAME field over it; the accented strings check
// that such text reaches the PDF.
ReportDefinition striped()
{
    ReportDefinition def;
    def.name = "Relatório de Teste";
    def.pageHeader.height = 12;
    Element title = label("Relação de Membros", {1.6, 0, 120, 8});
    title.font = {"Times New Roman", 16};
    def.pageHeader.elements = {title};
    def.detail.height = 5;
    Element stripe;
    stripe.kind = ElementKind::Shape;
    stripe.rect = {1.6, 0.5, 94.8, 4.1};
    stripe.penColor = Qt::white;
    stripe.alternateFills = {Qt::white, QColor(Qt::lightGray)};
    Element name = field("NAME", {1.8, 0, 60, 5});
    name.font = {"Arial", 6};
    name.vAlign = VAlign::Center;
    def.detail.elements = {stripe, name};
    return def;
}

// Runs pdftotext with "-" as output, so the text comes back on standard output, and waits up to 30
// s. If the wait fails, the test is marked failed but whatever was read, possibly nothing, is
// still returned, so the callers' contains checks fail too.
QString pdfText(const QString &path)
{
    QProcess process;
    process.start("pdftotext", {"-layout", path, "-"});
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(ReportOutput, PdfCarriesHeaderAndNamesWithAccents)
{
    MemoryRowSource rows({{{"NAME", "João da Conceição"}}, {{"NAME", "Érica Simões"}}});
    const ReportDocument doc = layoutReport(striped(), {&rows, {}});
    QTemporaryDir dir;
    const QString path = dir.filePath("Report.pdf");
    exportPdf(doc, path);
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains("Relação de Membros")) << text.toStdString();
    EXPECT_TRUE(text.contains("João da Conceição")) << text.toStdString();
    EXPECT_TRUE(text.contains("Érica Simões")) << text.toStdString();
}

TEST(ReportOutput, PdfOfAPageRangeHoldsThosePagesOnly)
{
    // At 54 rows to a page under the header, 150 rows fill pages of 54, 54 and 42 rows, which the
    // assertion pins to three pages.
    auto rows = numberedRows(150, "Membro ");
    const ReportDocument doc = layoutReport(striped(), {&rows, {}});
    ASSERT_EQ(doc.pageCount(), 3);
    QTemporaryDir dir;
    // The range counts pages from zero: the expectations find row 54, the first of the second
    // page, and row 149 on the last, but not row 0.
    exportPdf(doc, dir.filePath("printed.pdf"), 1, 2);
    const QString text = pdfText(dir.filePath("printed.pdf"));
    EXPECT_FALSE(text.contains("Membro 0\n"));
    EXPECT_TRUE(text.contains("Membro 54")) << "first row of page 2";
    EXPECT_TRUE(text.contains("Membro 149"));
    // pdftotext ends each page with a form feed, so two form feeds mean exactly two pages were
    // written.
    EXPECT_EQ(text.count(QChar('\f')), 2) << "two pages";
}

TEST(ReportOutput, PicturesNamedByAFieldAreReadWhenDrawnAndAMissingOneLeavesTheFrameEmpty)
{
    QTemporaryDir dir;
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("foto1.png")));
    ReportDefinition def;
    def.detail.height = 30;
    Element photo;
    photo.kind = ElementKind::Image;
    photo.imageSource = ImageSource::Field;
    photo.field = "FOTO";
    photo.text = dir.path() + "/"; // the photo folder, used as a raw prefix
    photo.rect = {10, 5, 20, 20};
    def.detail.elements = {photo};
    // The third row's empty name is skipped by the layout altogether, while the missing file still
    // gets an item; hence two items on the page.
    MemoryRowSource rows({{{"FOTO", "foto1.png"}}, {{"FOTO", "missing.png"}}, {{"FOTO", ""}}});
    const ReportDocument doc = layoutReport(def, {&rows, {}});
    ASSERT_EQ(doc.pages.at(0).items.size(), 2) << "no picture for an empty name";
    // The item's text is the folder prefix joined to the field value at layout time; the picture
    // itself is read only when the page is drawn.
    EXPECT_EQ(doc.pages.at(0).items.at(0).text, dir.filePath("foto1.png"));

    PageRenderer renderer(doc);
    // Scale 2.0 gives two pixels per millimetre, which the lambda mirrors: pixel(26.35, 21.35)
    // samples pixel (52, 42), the centre of the first 20 mm frame (x 10..30, y 5..25) shifted by
    // the 6.35 added to both axes.
    const QImage page = renderer.render(0, 2.0);
    const auto pixel = [&](double xMm, double yMm) { return page.pixelColor(int(xMm * 2), int(yMm * 2)); };
    EXPECT_EQ(pixel(6.35 + 20, 6.35 + 15), QColor(Qt::red));
    // The same point one 30 mm detail row lower lies in the frame for missing.png, which stays
    // white.
    EXPECT_EQ(pixel(6.35 + 20, 6.35 + 30 + 15), QColor(Qt::white));
}

TEST(ReportOutput, PdfExportToAnUnwritablePlaceFailsWithoutLeavingAFile)
{
    MemoryRowSource rows;
    const ReportDocument doc = layoutReport(striped(), {&rows, {}});
    QTemporaryDir dir;
    // The subfolder inside the temporary directory is never created, so the file cannot be opened
    // for writing.
    const QString path = dir.filePath("missing-folder/Report.pdf");
    EXPECT_THROW(exportPdf(doc, path), ReportError);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ReportOutput, SearchFromThePromptFindsATextOnPageThree)
{
    // 54 rows to a page under the 12 mm header: row 120 is on the third page.
    auto rows = numberedRows(150, "Membro ");
    ReportPreview preview(layoutReport(striped(), {&rows, {}}));
    auto *search = preview.findChild<QLineEdit *>("edtLocalizar");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->text(), "<Texto a localizar>");
    EXPECT_FALSE(preview.findNext(search->text())) << "the prompt itself is not searched for";
    EXPECT_EQ(preview.findChild<QAction *>("actExportarPdf"), nullptr) << "this report does not allow files";

    // The lower-case query still matches, so the search ignores case. The expected page index is
    // 2, the third page, because 120 / 54 rounds down to 2.
    EXPECT_TRUE(preview.findNext("membro 120"));
    EXPECT_EQ(preview.currentPage(), 2);
    const auto found = findText(preview.document(), "Membro 120");
    // The highlight must be exactly the rectangle of the laid-out item that findText locates for
    // the same text.
    EXPECT_EQ(preview.highlight(), found->item.rect);

    // Searching again goes on to the next match and round to the start.
    EXPECT_TRUE(preview.findNext("Relação"));
    EXPECT_EQ(preview.currentPage(), 0);
    EXPECT_FALSE(preview.findNext("Ninguém"));
}

TEST(ReportOutput, ZebraIsTheSameOnEveryRender)
{
    auto rows = numberedRows(12);
    const ReportDocument first = layoutReport(striped(), {&rows, {}});
    // These are two separate layouts of the same rows, so equal images also show that the stripe
    // colours do not depend on state kept in one document or renderer.
    const ReportDocument second = layoutReport(striped(), {&rows, {}});
    PageRenderer a(first), b(second);
    const QImage image = a.render(0, 4.0);
    EXPECT_EQ(image, a.render(0, 4.0));
    EXPECT_EQ(image, b.render(0, 4.0));
    // First stripe white, second grey (sampled left of the text).
    const auto pixel = [&](double xMm, double yMm) { return image.pixelColor(int(xMm * 4), int(yMm * 4)); };
    // At scale 4 the sample sits 80 mm across, which is inside the stripe's 1.6..96.4 mm span and
    // past the 60 mm name field. It is 2.5 mm into the first detail row, which starts after the 12
    // mm header; the next sample is 5 mm lower, in the second row.
    EXPECT_EQ(pixel(6.35 + 80, 6.35 + 12 + 2.5), QColor(Qt::white));
    EXPECT_EQ(pixel(6.35 + 80, 6.35 + 12 + 5 + 2.5), QColor(Qt::lightGray));
}

} // namespace

// "Exportar PDF" proposes the user's documents folder and the report's own
// file name, and says where the file went.
TEST(ReportOutput, ExportProposesTheDocumentsFolderWithTheReportsNameAndSaysWhereItSaved)
{
    // The test process has a home folder of its own (test_environment.cpp).
    QDir home = QDir::home();
    // The proposed path is compared with the Documents location that QStandardPaths reports; the
    // folder is made here and removed at the end.
    ASSERT_TRUE(home.mkpath("Documents"));

    auto rows = numberedRows(3);
    ReportDefinition def = striped();
    def.name = "Relação de Membros";
    // The export name wins over the report name. Its ':' and '/' each become '-', giving "Lista-
    // membros-ativos.pdf".
    def.exportName = "Lista: membros/ativos";
    ReportPreview preview(layoutReport(def, {&rows, {}}));
    EXPECT_EQ(QFileInfo(preview.proposedExportPath()).fileName(), "Lista- membros-ativos.pdf");
    EXPECT_EQ(QFileInfo(preview.proposedExportPath()).absolutePath(),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

    const QString path = home.filePath("saida.pdf");
    // exportTo writes straight to the given path with no dialog. A label in the preview must then
    // name that path.
    ASSERT_TRUE(preview.exportTo(path));
    EXPECT_TRUE(QFile::exists(path));
    bool told = false;
    for (QLabel *label : preview.findChildren<QLabel *>())
        told = told || label->text().contains(path);
    EXPECT_TRUE(told) << "the preview says where the PDF was saved";

    ReportDocument unnamed;
    // With no name at all the file falls back to "Relatório.pdf". A trailing dot and blank are
    // dropped, so "Caixa. " becomes "Caixa.pdf".
    EXPECT_EQ(exportFileName(unnamed), "Relatório.pdf");
    unnamed.name = "Caixa. ";
    EXPECT_EQ(exportFileName(unnamed), "Caixa.pdf");
    QFile::remove(path);
    home.rmdir("Documents");
}
