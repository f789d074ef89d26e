/*
 * Turns a ReportDefinition into a JSON object and back, and saves or loads it as a file. It also
 * gives two small lookups on the definition: a column's width and an element by name. Enums are
 * written as words through constexpr tables that nameOf and valueOf scan in both directions.
 * Writing an element stores only the members that differ from a fresh Element, and reading starts
 * from a fresh Element and fills in what is present, so both directions depend on the same
 * defaults. Malformed input throws ReportError; load parses the file first, then fromJson checks
 * the format marker and version before reading any field.
 */
#include "ReportDefinition.h"
#include "ReportError.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <array>
#include <utility>

namespace report {

// A positive set width wins. Otherwise the printable width, less the gaps between columns, is
// shared equally. Example: A4 portrait with 6.35 mm margins gives a printable width of 197.3; with
// 3 columns and spacing 5 that is (197.3 - 10) / 3 ≈ 62.43. A column count of zero or below counts
// as one, so the division never divides by zero.
double PageSetup::effectiveColumnWidth() const
{
    if (columnWidth > 0.0)
        return columnWidth;
    const int n = std::max(columns, 1);
    return (printableWidth() - columnSpacing * (n - 1)) / n;
}

// Searches the fixed bands in the order title, page header, column header, detail, summary, page
// summary, page footer, then each group's header and footer in group order. A name used on two
// bands resolves to the one earlier in that order. The returned pointer points into this
// definition's element lists, so adding or removing elements can leave it dangling.
Element *ReportDefinition::element(const QString &elementName)
{
    const auto find = [&](Band &band) -> Element * {
        for (Element &e : band.elements)
            if (e.name == elementName)
                return &e;
        return nullptr;
    };
    for (Band *band : {&title, &pageHeader, &columnHeader, &detail, &summary, &pageSummary, &pageFooter})
        if (Element *e = find(*band))
            return e;
    for (Group &g : groups)
        for (Band *band : {&g.header, &g.footer})
            if (Element *e = find(*band))
                return e;
    return nullptr;
}

// ---- JSON -------------------------------------------------------------------
// The file format is a plain JSON object; each element stores only what
// differs from a fresh Element, so files stay short and readable.
namespace {

// Pairs each enum value with the word stored in the file. valueOf rejects any word not in its
// table, so renaming an entry stops files that already use the old word from loading.
template<typename E, std::size_t N> using Names = std::array<std::pair<E, const char *>, N>;

constexpr Names<ElementKind, 9> kKinds{{{ElementKind::Label, "label"},
                                        {ElementKind::Field, "field"},
                                        {ElementKind::Sum, "sum"},
                                        {ElementKind::SystemVariable, "system"},
                                        {ElementKind::Image, "image"},
                                        {ElementKind::Line, "line"},
                                        {ElementKind::Shape, "shape"},
                                        {ElementKind::RichText, "richtext"},
                                        {ElementKind::Chart, "chart"}}};
constexpr Names<HAlign, 3> kHAligns{
    {{HAlign::Left, "left"}, {HAlign::Center, "center"}, {HAlign::Right, "right"}}};
constexpr Names<VAlign, 3> kVAligns{
    {{VAlign::Top, "top"}, {VAlign::Center, "center"}, {VAlign::Bottom, "bottom"}}};
constexpr Names<SumScope, 3> kScopes{
    {{SumScope::Report, "report"}, {SumScope::Group, "group"}, {SumScope::Page, "page"}}};
constexpr Names<SystemVariable, 4> kVariables{{{SystemVariable::PrintDateTime, "printDateTime"},
                                               {SystemVariable::PrintDate, "printDate"},
                                               {SystemVariable::PageNumber, "pageNumber"},
                                               {SystemVariable::PageOfPages, "pageOfPages"}}};
constexpr Names<ImageSource, 3> kImageSources{
    {{ImageSource::File, "file"}, {ImageSource::Field, "field"}, {ImageSource::Embedded, "embedded"}}};
constexpr Names<ImageFit, 3> kFits{
    {{ImageFit::Stretch, "stretch"}, {ImageFit::OwnSize, "ownSize"}, {ImageFit::KeepAspect, "keepAspect"}}};
constexpr Names<LineStyle, 2> kLineStyles{{{LineStyle::Solid, "solid"}, {LineStyle::Dotted, "dotted"}}};
constexpr Names<ShapeKind, 2> kShapes{
    {{ShapeKind::Rectangle, "rectangle"}, {ShapeKind::RoundedRectangle, "roundedRectangle"}}};
constexpr Names<Orientation, 2> kOrientations{
    {{Orientation::Portrait, "portrait"}, {Orientation::Landscape, "landscape"}}};

// Linear scan of the table. A value missing from the table is written as an empty string.
template<typename E, std::size_t N> QString nameOf(const Names<E, N> &names, E value)
{
    for (const auto &[v, n] : names)
        if (v == value)
            return QString::fromLatin1(n);
    return {};
}

// An absent key keeps the fallback, which callers pass as the default of a fresh object. A present
// key must match one of the names exactly, including case, or ReportError is thrown naming the key
// and the stored value. A non-string value such as a number gives an empty string from toString,
// so it is rejected too.
template<typename E, std::size_t N>
E valueOf(const Names<E, N> &names, const QJsonValue &json, E fallback, const char *what)
{
    if (json.isUndefined())
        return fallback;
    for (const auto &[v, n] : names)
        if (json.toString() == QLatin1String(n))
            return v;
    throw ReportError(QStringLiteral("Valor inválido para \"%1\" no layout do relatório: %2")
                          .arg(QLatin1String(what), json.toVariant().toString()));
}

// Opaque colours are written as #rrggbb and all others as #aarrggbb, so alpha is stored only when
// it is not full. QColor::fromString reads both forms back in colorOf.
QString colorName(const QColor &c)
{
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

// An absent key keeps the fallback. Any present value that QColor::fromString cannot parse,
// including a non-string, throws ReportError.
QColor colorOf(const QJsonValue &json, const QColor &fallback)
{
    if (json.isUndefined())
        return fallback;
    const QColor c = QColor::fromString(json.toString());
    if (!c.isValid())
        throw ReportError(QStringLiteral("Cor inválida no layout do relatório: %1").arg(json.toString()));
    return c;
}

// Encodes the image as PNG into memory and then as base64, so an embedded picture can travel
// inside the JSON text. elementFromJson reverses this and also reads it as PNG.
QString imageToBase64(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Family and size are always written. The style flags are written only when set, which matches
// fontFromJson, where an absent flag reads as false.
QJsonObject fontToJson(const FontSpec &f)
{
    QJsonObject o{{"family", f.family}, {"size", f.pointSize}};
    if (f.bold)
        o["bold"] = true;
    if (f.italic)
        o["italic"] = true;
    if (f.underline)
        o["underline"] = true;
    return o;
}

// An absent family or size keeps the FontSpec default, Arial at 10 points.
FontSpec fontFromJson(const QJsonObject &o)
{
    FontSpec f;
    f.family = o.value("family").toString(f.family);
    f.pointSize = o.value("size").toDouble(f.pointSize);
    f.bold = o.value("bold").toBool();
    f.italic = o.value("italic").toBool();
    f.underline = o.value("underline").toBool();
    return f;
}

QJsonArray rectToJson(const QRectF &r)
{
    return {r.left(), r.top(), r.width(), r.height()};
}

// Compares each member with a default-constructed Element d, and put writes a key only when that
// member differs, so a plain label holds little more than kind, rect and text. Strings, flags and
// the image are tested directly because their defaults are empty or false. Kind and rect are
// always written because elementFromJson refuses an element without a rect.
QJsonObject elementToJson(const Element &e)
{
    const Element d;
    QJsonObject o{{"kind", nameOf(kKinds, e.kind)}, {"rect", rectToJson(e.rect)}};
    const auto put = [&](const char *key, bool differs, const QJsonValue &value) {
        if (differs)
            o[QLatin1String(key)] = value;
    };
    put("name", !e.name.isEmpty(), e.name);
    put("text", !e.text.isEmpty(), e.text);
    put("field", !e.field.isEmpty(), e.field);
    put("source", !e.source.isEmpty(), e.source);
    put("format", !e.format.isEmpty(), e.format);
    put("blankWhenZero", e.blankWhenZero, true);
    // fontToJson runs even when put drops the result, because every argument is evaluated before
    // the call.
    put("font", !(e.font == d.font), fontToJson(e.font));
    put("color", e.color != d.color, colorName(e.color));
    put("hAlign", e.hAlign != d.hAlign, nameOf(kHAligns, e.hAlign));
    put("vAlign", e.vAlign != d.vAlign, nameOf(kVAligns, e.vAlign));
    put("wordWrap", e.wordWrap, true);
    put("scope", e.scope != d.scope, nameOf(kScopes, e.scope));
    put("group", e.group != d.group, e.group);
    put("variable", e.variable != d.variable, nameOf(kVariables, e.variable));
    put("imageSource", e.imageSource != d.imageSource, nameOf(kImageSources, e.imageSource));
    put("fit", e.fit != d.fit, nameOf(kFits, e.fit));
    put("image", !e.image.isNull(), imageToBase64(e.image));
    put("lineStyle", e.lineStyle != d.lineStyle, nameOf(kLineStyles, e.lineStyle));
    put("penWidth", e.penWidth != d.penWidth, e.penWidth);
    put("penColor", e.penColor != d.penColor, colorName(e.penColor));
    put("shape", e.shape != d.shape, nameOf(kShapes, e.shape));
    put("fillColor", e.fillColor != d.fillColor, colorName(e.fillColor));
    // Colours are written as an array in their order, since the layout picks a fill by detail row
    // index modulo the list's length.
    if (!e.alternateFills.isEmpty()) {
        QJsonArray fills;
        for (const QColor &c : e.alternateFills)
            fills.append(colorName(c));
        o["alternateFills"] = fills;
    }
    put("valueField", !e.valueField.isEmpty(), e.valueField);
    return o;
}

// Starts from a fresh Element, so every key that elementToJson left out takes its default back. A
// rect that is missing or does not hold exactly four entries throws; the entries are read as left,
// top, width and height in millimetres. The rect is checked first and the other keys are read in a
// fixed order, so when several keys are bad the first one in that order is the one reported.
Element elementFromJson(const QJsonObject &o)
{
    Element e;
    const QJsonArray rect = o.value("rect").toArray();
    if (rect.size() != 4)
        throw ReportError(QStringLiteral("Elemento sem posição no layout do relatório."));
    e.kind = valueOf(kKinds, o.value("kind"), e.kind, "kind");
    e.rect = QRectF(rect[0].toDouble(), rect[1].toDouble(), rect[2].toDouble(), rect[3].toDouble());
    e.name = o.value("name").toString();
    e.text = o.value("text").toString();
    e.field = o.value("field").toString();
    e.source = o.value("source").toString();
    e.format = o.value("format").toString();
    e.blankWhenZero = o.value("blankWhenZero").toBool();
    // A font value that is present but not an object reads as an empty object, which gives the
    // default font.
    if (o.contains("font"))
        e.font = fontFromJson(o.value("font").toObject());
    e.color = colorOf(o.value("color"), e.color);
    e.hAlign = valueOf(kHAligns, o.value("hAlign"), e.hAlign, "hAlign");
    e.vAlign = valueOf(kVAligns, o.value("vAlign"), e.vAlign, "vAlign");
    e.wordWrap = o.value("wordWrap").toBool();
    e.scope = valueOf(kScopes, o.value("scope"), e.scope, "scope");
    e.group = o.value("group").toInt(e.group);
    e.variable = valueOf(kVariables, o.value("variable"), e.variable, "variable");
    e.imageSource = valueOf(kImageSources, o.value("imageSource"), e.imageSource, "imageSource");
    e.fit = valueOf(kFits, o.value("fit"), e.fit, "fit");
    // Image data that is present but cannot be decoded throws. An absent key leaves the image
    // null, and the layout then draws no embedded picture.
    if (o.contains("image")
        && !e.image.loadFromData(QByteArray::fromBase64(o.value("image").toString().toLatin1()), "PNG"))
        throw ReportError(QStringLiteral("Imagem inválida no layout do relatório."));
    e.lineStyle = valueOf(kLineStyles, o.value("lineStyle"), e.lineStyle, "lineStyle");
    e.penWidth = o.value("penWidth").toDouble(e.penWidth);
    e.penColor = colorOf(o.value("penColor"), e.penColor);
    e.shape = valueOf(kShapes, o.value("shape"), e.shape, "shape");
    e.fillColor = colorOf(o.value("fillColor"), e.fillColor);
    // Each entry must parse as a colour or the load throws; the order of the entries is kept.
    for (const auto &c : o.value("alternateFills").toArray())
        e.alternateFills.append(colorOf(c, Qt::transparent));
    e.valueField = o.value("valueField").toString();
    return e;
}

// Height and elements are always written, even for an empty band.
QJsonObject bandToJson(const Band &band)
{
    QJsonArray elements;
    for (const Element &e : band.elements)
        elements.append(elementToJson(e));
    return {{"height", band.height}, {"elements", elements}};
}

// Accepts any value: a band that is missing or is not an object reads as height 0 with no
// elements, so bands absent from a file come back empty. Only a negative height throws. Elements
// are read in order, and the first bad one aborts the whole load.
Band bandFromJson(const QJsonValue &json)
{
    Band band;
    const QJsonObject o = json.toObject();
    band.height = o.value("height").toDouble();
    if (band.height < 0)
        throw ReportError(QStringLiteral("Altura de banda negativa no layout do relatório."));
    for (const auto &e : o.value("elements").toArray())
        band.elements.append(elementFromJson(e.toObject()));
    return band;
}

// Written into every saved file. fromJson rejects a larger number and reads an equal or smaller
// one; a missing version key reads as 0.
constexpr int kFormatVersion = 1;

} // namespace

// Unlike elements, the page set-up is written in full. Margins go as an array in left, top, right,
// bottom order, which fromJson reads back in the same order. Groups keep their list order,
// outermost first.
QJsonObject ReportDefinition::toJson() const
{
    const QJsonObject pageJson{
        {"paperWidth", page.paperWidth},
        {"paperHeight", page.paperHeight},
        {"orientation", nameOf(kOrientations, page.orientation)},
        {"margins", QJsonArray{page.marginLeft, page.marginTop, page.marginRight, page.marginBottom}},
        {"columns", page.columns},
        {"columnWidth", page.columnWidth},
        {"columnSpacing", page.columnSpacing}};
    QJsonArray groupsJson;
    for (const Group &g : groups)
        groupsJson.append(QJsonObject{{"field", g.field},
                                      {"keepTogether", g.keepTogether},
                                      {"header", bandToJson(g.header)},
                                      {"footer", bandToJson(g.footer)}});
    return {{"format", "vesmar-report"},
            {"version", kFormatVersion},
            {"name", name},
            {"page", pageJson},
            {"allowFileExport", allowFileExport},
            {"exportName", exportName},
            {"title", bandToJson(title)},
            {"pageHeader", bandToJson(pageHeader)},
            {"columnHeader", bandToJson(columnHeader)},
            {"groups", groupsJson},
            {"detail", bandToJson(detail)},
            {"summary", bandToJson(summary)},
            {"pageSummary", bandToJson(pageSummary)},
            {"pageFooter", bandToJson(pageFooter)}};
}

// Checks the format marker and version before reading anything else. Missing paper sizes and
// orientation keep PageSetup's defaults. Margins are replaced only when the array has exactly four
// entries, and a missing columnWidth or columnSpacing reads as 0, which means equal shares with no
// gap. The page checks at the end reject fewer than one column and zero or negative paper sizes.
ReportDefinition ReportDefinition::fromJson(const QJsonObject &json)
{
    if (json.value("format").toString() != QLatin1String("vesmar-report"))
        throw ReportError(QStringLiteral("O arquivo não contém um layout de relatório."));
    if (json.value("version").toInt() > kFormatVersion)
        throw ReportError(
            QStringLiteral("O layout do relatório foi gravado por uma versão mais nova do programa."));
    ReportDefinition def;
    def.name = json.value("name").toString();
    const QJsonObject p = json.value("page").toObject();
    def.page.paperWidth = p.value("paperWidth").toDouble(def.page.paperWidth);
    def.page.paperHeight = p.value("paperHeight").toDouble(def.page.paperHeight);
    def.page.orientation =
        valueOf(kOrientations, p.value("orientation"), def.page.orientation, "orientation");
    const QJsonArray margins = p.value("margins").toArray();
    if (margins.size() == 4) {
        def.page.marginLeft = margins[0].toDouble();
        def.page.marginTop = margins[1].toDouble();
        def.page.marginRight = margins[2].toDouble();
        def.page.marginBottom = margins[3].toDouble();
    }
    def.page.columns = p.value("columns").toInt(1);
    def.page.columnWidth = p.value("columnWidth").toDouble();
    def.page.columnSpacing = p.value("columnSpacing").toDouble();
    if (def.page.columns < 1 || def.page.paperWidth <= 0 || def.page.paperHeight <= 0)
        throw ReportError(QStringLiteral("Configuração de página inválida no layout do relatório."));
    def.allowFileExport = json.value("allowFileExport").toBool(false);
    def.exportName = json.value("exportName").toString();
    def.title = bandFromJson(json.value("title"));
    def.pageHeader = bandFromJson(json.value("pageHeader"));
    def.columnHeader = bandFromJson(json.value("columnHeader"));
    // Each group is built in Group's member order: field, header, footer, keepTogether. A missing
    // keepTogether reads as false, and a missing header or footer becomes an empty band.
    for (const auto &g : json.value("groups").toArray()) {
        const QJsonObject o = g.toObject();
        def.groups.append(Group{o.value("field").toString(), bandFromJson(o.value("header")),
                                bandFromJson(o.value("footer")), o.value("keepTogether").toBool()});
    }
    def.detail = bandFromJson(json.value("detail"));
    def.summary = bandFromJson(json.value("summary"));
    def.pageSummary = bandFromJson(json.value("pageSummary"));
    def.pageFooter = bandFromJson(json.value("pageFooter"));
    return def;
}

void ReportDefinition::save(const QString &path) const
{
    // QSaveFile: an interrupted save leaves the previous layout untouched.
    QSaveFile file(path);
    // Open, write and commit are chained, so the first step that fails skips the rest and the
    // message carries that step's errorString.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(toJson()).toJson(QJsonDocument::Indented)) < 0 || !file.commit())
        throw ReportError(QStringLiteral("Não foi possível gravar o layout do relatório em \"%1\": %2")
                              .arg(path, file.errorString()));
}

ReportDefinition ReportDefinition::load(const QString &path)
{
    // A file that cannot be opened, is not valid JSON, or holds something other than an object
    // throws with the path in the message. After that, all format and content checks happen in
    // fromJson.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Não foi possível abrir o layout do relatório \"%1\": %2")
                              .arg(path, file.errorString()));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (doc.isNull() || !doc.isObject())
        throw ReportError(QStringLiteral("O layout do relatório \"%1\" está corrompido: %2")
                              .arg(path, error.errorString()));
    return fromJson(doc.object());
}

} // namespace report
