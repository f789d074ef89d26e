// Saving and loading report layouts.
#include "ReportDefinition.h"
#include "ReportError.h"
#include "ReportFixtures.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;

namespace {

// A layout using every kind of element and every band.
ReportDefinition everything()
{
    // The page, export and band settings differ from their defaults, so a save that drops a
    // setting shows up when the loaded copy is compared.
    ReportDefinition def;
    def.name = "Todos os elementos";
    def.page.orientation = Orientation::Landscape;
    def.page.columns = 2;
    def.page.columnSpacing = 3;
    def.allowFileExport = true;
    def.title = {12, {fixtures::label("Título")}};
    def.pageHeader.height = 8;
    def.columnHeader.height = 4;
    // The group is built from GRUPO, a band of height 6 holding the GRUPO field, a band of height
    // 5 holding a group-scope sum of VALUE, and a flag.
    Group group{
        "GRUPO", {6, {fixtures::field("GRUPO")}}, {5, {fixtures::sum("VALOR", SumScope::Group)}}, true};
    def.groups = {group};

    Element picture;
    picture.kind = ElementKind::Image;
    picture.name = "ImageFoto";
    picture.imageSource = ImageSource::Field;
    picture.field = "FOTO";
    picture.text = "/fotos/";
    picture.fit = ImageFit::OwnSize;
    // The embedded copy keeps the name ImageFoto and the text "/fotos/", so both image sources are
    // saved with the same other settings.
    Element embedded = picture;
    embedded.imageSource = ImageSource::Embedded;
    embedded.image = QImage(4, 3, QImage::Format_ARGB32);
    embedded.image.fill(Qt::red);
    Element line;
    line.kind = ElementKind::Line;
    line.lineStyle = LineStyle::Dotted;
    line.rect = {0, 5, 100, 0};
    Element shape;
    shape.kind = ElementKind::Shape;
    shape.shape = ShapeKind::RoundedRectangle;
    shape.penColor = Qt::transparent;
    // Two alternating fills, white and grey, are saved as colours.
    shape.alternateFills = {Qt::white, QColor(192, 192, 192)};
    Element money = fixtures::field("VALOR");
    // This format shows negative amounts in parentheses instead of with a minus sign.
    money.format = "$#,0.00;($#,0.00)";
    money.blankWhenZero = true;
    money.hAlign = HAlign::Right;
    money.vAlign = VAlign::Center;
    money.font = {"Times New Roman", 9, true, true, false};
    money.color = QColor(0xFF, 0x66, 0x00);
    def.detail = {5, {picture, embedded, line, shape, money}};

    Element rich;
    rich.kind = ElementKind::RichText;
    rich.text = "<b>Recebi</b> a importância";
    rich.wordWrap = true;
    Element chart;
    chart.kind = ElementKind::Chart;
    chart.field = "CATEGORIA";
    chart.valueField = "DEBITO";
    def.summary = {30, {rich, chart}};
    def.pageSummary = {7, {fixtures::sum("VALOR", SumScope::Report)}};
    Element pages;
    pages.kind = ElementKind::SystemVariable;
    pages.variable = SystemVariable::PageOfPages;
    def.pageFooter = {6, {pages}};
    return def;
}

TEST(ReportDefinitionFile, SavedLayoutLoadsBackUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.json");
    const ReportDefinition def = everything();
    def.save(path);
    const ReportDefinition loaded = ReportDefinition::load(path);
    // Serialising both definitions and comparing the bytes checks every setting toJson writes. The
    // page settings are compared again through operator==.
    EXPECT_EQ(QJsonDocument(loaded.toJson()).toJson(), QJsonDocument(def.toJson()).toJson());
    EXPECT_EQ(loaded.page, def.page);
    ReportDefinition copy = loaded;
    // element() looks the name up on a non-const copy. Two elements are named ImageFoto, and both
    // carry "/fotos/".
    const Element *picture = copy.element("ImageFoto");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->text, "/fotos/");
    // Detail element 1 is the embedded picture, so its pixels must come back red after the save.
    EXPECT_EQ(copy.detail.elements.at(1).image.pixelColor(0, 0), QColor(Qt::red));
}

TEST(ReportDefinitionFile, DamagedOrForeignFilesAreRefusedWithAReason)
{
    QTemporaryDir dir;
    // Each case pairs file content with words the error message must contain. The cases cover
    // broken JSON, a foreign format, a newer version, an unknown element kind and an element
    // without a rect.
    const struct
    {
        const char *content;
        const char *reason;
    } cases[] = {
        {"{ not json", "corrompido"},
        {"{\"format\": \"something else\"}", "não contém um layout"},
        {"{\"format\": \"vesmar-report\", \"version\": 99}", "versão mais nova"},
        {"{\"format\": \"vesmar-report\", \"version\": 1, \"detail\": {\"height\": 5, \"elements\": "
         "[{\"kind\": \"hologram\", \"rect\": [0,0,1,1]}]}}",
         "Valor inválido"},
        {"{\"format\": \"vesmar-report\", \"version\": 1, \"detail\": {\"height\": 5, \"elements\": "
         "[{\"kind\": \"label\"}]}}",
         "sem posição"},
    };
    for (const auto &c : cases) {
        // Every case rewrites the same bad.json, truncating whatever the previous case left there.
        const QString path = dir.filePath("bad.json");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        try {
            ReportDefinition::load(path);
            ADD_FAILURE() << "accepted: " << c.content;
        } catch (const ReportError &error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.reason))) << error.what();
        }
    }
    // A missing file throws, and so does a save into folders that do not exist, because this save
    // does not create them.
    EXPECT_THROW(ReportDefinition::load(dir.filePath("missing.json")), ReportError);
    EXPECT_THROW(everything().save(dir.filePath("no/such/folder/layout.json")), ReportError);
}

} // namespace
