// Output of laid-out pages: the PDF file, the preview's search and repeatable
// rendering.
#include "PageRenderer.h"
#include "ReportFixtures.h"
#include "ReportLayout.h"
#include "ReportError.h"
#include "ReportPreview.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;
using namespace fixtures;

namespace {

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

TEST(ReportOutput, PdfExportToAnUnwritablePlaceFailsWithoutLeavingAFile)
{
    MemoryRowSource rows;
    const ReportDocument doc = layoutReport(striped(), {&rows, {}});
    QTemporaryDir dir;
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

    EXPECT_TRUE(preview.findNext("membro 120"));
    EXPECT_EQ(preview.currentPage(), 2);
    const auto found = findText(preview.document(), "Membro 120");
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
    const ReportDocument second = layoutReport(striped(), {&rows, {}});
    PageRenderer a(first), b(second);
    const QImage image = a.render(0, 4.0);
    EXPECT_EQ(image, a.render(0, 4.0));
    EXPECT_EQ(image, b.render(0, 4.0));
    // First stripe white, second grey (sampled left of the text).
    const auto pixel = [&](double xMm, double yMm) { return image.pixelColor(int(xMm * 4), int(yMm * 4)); };
    EXPECT_EQ(pixel(6.35 + 80, 6.35 + 12 + 2.5), QColor(Qt::white));
    EXPECT_EQ(pixel(6.35 + 80, 6.35 + 12 + 5 + 2.5), QColor(Qt::lightGray));
}

} // namespace
