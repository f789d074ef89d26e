#pragma once
// A report as data: page set-up, bands and the elements on them. Windows
// build one in code or load it from a file; the card designer edits the same
// object that prints. Positions and sizes are millimetres; font sizes points.
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>

namespace report {

enum class Orientation { Portrait, Landscape };

struct PageSetup
{
    double paperWidth = 210.0; // A4, given as portrait
    double paperHeight = 297.0;
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 6.35;
    double marginTop = 6.35;
    double marginRight = 6.35;
    double marginBottom = 6.35;
    int columns = 1; // column-flow bands fill down, then across
    double columnWidth = 0.0; // 0: the printable width shared equally
    double columnSpacing = 0.0;

    double pageWidth() const { return orientation == Orientation::Portrait ? paperWidth : paperHeight; }
    double pageHeight() const { return orientation == Orientation::Portrait ? paperHeight : paperWidth; }
    double printableWidth() const { return pageWidth() - marginLeft - marginRight; }
    double effectiveColumnWidth() const;
    bool operator==(const PageSetup &) const = default;
};

enum class ElementKind { Label, Field, Sum, SystemVariable, Image, Line, Shape, RichText, Chart };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
enum class SumScope { Report, Group, Page }; // Report and Page run up to the current row
enum class SystemVariable { PrintDateTime, PrintDate, PageNumber, PageOfPages };
enum class ImageSource { File, Field, Embedded };
enum class ImageFit { Stretch, OwnSize, KeepAspect }; // KeepAspect: as large as fits, centred
enum class LineStyle { Solid, Dotted };
enum class ShapeKind { Rectangle, RoundedRectangle };

struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &) const = default;
};

// How an element looks; the draw items it turns into carry the same.
struct Appearance
{
    FontSpec font;
    QColor color = Qt::black;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = false;
    LineStyle lineStyle = LineStyle::Solid;
    double penWidth = 0.26; // mm, a hairline that still shows in print
    QColor penColor = Qt::black;
    QColor fillColor = Qt::transparent;
    ShapeKind shape = ShapeKind::Rectangle;
};

// One element on a band. Which members matter depends on the kind:
//   Label           text
//   Field           field (of source), format, blankWhenZero
//   Sum             field, scope, group (index, for SumScope::Group), format, blankWhenZero
//   SystemVariable  variable, format (dates)
//   Image           imageSource, text (file path), field + text as prefix, image, fit
//   Line            lineStyle, penWidth, penColor; horizontal along the top edge
//                   unless the rectangle is narrower than it is tall
//   Shape           shape, penColor (transparent: no outline), fillColor,
//                   alternateFills (by detail row: a reprint starts with the first)
//   RichText        text (HTML)
//   Chart           field (category), valueField; one bar per category, summed
// Text kinds use font, color, hAlign, vAlign, wordWrap and are clipped to rect.
struct Element : Appearance
{
    ElementKind kind = ElementKind::Label;
    QString name;
    QRectF rect;
    QString text;
    QString field;
    QString source; // named row source; empty: the report's own rows
    QString format;
    bool blankWhenZero = false;
    SumScope scope = SumScope::Report;
    int group = 0;
    SystemVariable variable = SystemVariable::PrintDateTime;
    ImageSource imageSource = ImageSource::File;
    ImageFit fit = ImageFit::Stretch;
    QImage image;
    QList<QColor> alternateFills;
    QString valueField;
};

struct Band
{
    double height = 0.0;
    QList<Element> elements;
    bool isEmpty() const { return height <= 0.0 && elements.isEmpty(); }
};

// A group starts whenever the value of its field differs from the previous
// row's; rows are taken in the order they come.
struct Group
{
    QString field;
    Band header;
    Band footer;
    bool keepTogether = false;
};

struct ReportDefinition
{
    QString name; // shown as the preview's title
    PageSetup page;
    bool allowFileExport = false; // the preview offers "Exportar PDF" only when a report allows it
    QString exportName; // file name "Exportar PDF" proposes (no extension); empty: the report's name
    Band title; // first page, under the page header
    Band pageHeader; // every page
    Band columnHeader; // top of every column
    QList<Group> groups; // outermost first
    Band detail; // once per row
    Band summary; // right after the last row
    Band pageSummary; // once, at the foot of the last page
    Band pageFooter; // every page

    // The first element of that name on any band, for setting a label's text
    // or a picture before printing; nullptr when there is none.
    Element *element(const QString &elementName);

    QJsonObject toJson() const;
    // Throws ReportError with a Portuguese message on a malformed object.
    static ReportDefinition fromJson(const QJsonObject &json);
    void save(const QString &path) const; // throws ReportError
    static ReportDefinition load(const QString &path); // throws ReportError
};

} // namespace report
