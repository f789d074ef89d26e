#include "RelListaTelefonica.h"

#include "FrmDM.h"

#include <DatasetRowSource.h>
#include <ReportLayout.h>
#include <ReportPreview.h>

namespace RelListaTelefonica {
namespace {

using namespace report;

Element text(ElementKind kind, const QString &textOrField, double left, double top, double width, double height,
             const FontSpec &font)
{
    Element e;
    e.kind = kind;
    (kind == ElementKind::Label ? e.text : e.field) = textOrField;
    e.rect = QRectF(left, top, width, height);
    e.font = font;
    return e;
}

} // namespace

ReportDefinition ppReportListaTelefonica()
{
    const FontSpec arial6{QStringLiteral("Arial"), 6};
    ReportDefinition def;
    def.name = QStringLiteral("Lista Telefônica da Igreja");
    def.allowFileExport = true;
    def.page.columns = 2;
    def.page.columnWidth = 98.65;

    def.pageHeader.height = 13.229;
    def.pageHeader.elements = {
        text(ElementKind::Label, QStringLiteral("Lista Telefônica da Igreja"), 1.595, 1.3, 120, 8,
             {QStringLiteral("Times New Roman"), 16}),
        text(ElementKind::Label, QStringLiteral("Emissão:"), 69.321, 3.2, 40, 2.8, arial6),
    };
    Element printed = text(ElementKind::SystemVariable, {}, 69.321, 6.0, 40, 2.8, arial6);
    printed.variable = SystemVariable::PrintDateTime;
    def.pageHeader.elements.append(printed);

    def.columnHeader.height = 3.969;
    def.columnHeader.elements = {
        text(ElementKind::Label, QStringLiteral("Nome:"), 1.588, 0.4, 40, 2.8, arial6),
        text(ElementKind::Label, QStringLiteral("Tel. Res.:"), 43.656, 0.4, 17, 2.8, arial6),
        text(ElementKind::Label, QStringLiteral("Tel. Com.:"), 61.648, 0.4, 17, 2.8, arial6),
        text(ElementKind::Label, QStringLiteral("Celular:"), 79.111, 0.4, 17, 2.8, arial6),
    };
    Element rule;
    rule.kind = ElementKind::Line;
    rule.rect = QRectF(1.058, 3.5, 91.281, 0);
    def.columnHeader.elements.append(rule);

    // The stripe's colour goes by the row's place in the list, so every
    // print starts on a white row.
    Element ppShape_Zebrado;
    ppShape_Zebrado.kind = ElementKind::Shape;
    ppShape_Zebrado.name = QStringLiteral("ppShape_Zebrado");
    ppShape_Zebrado.rect = QRectF(1.628, 0.529, 94.843, 4.071);
    ppShape_Zebrado.penColor = Qt::white;
    ppShape_Zebrado.alternateFills = {QColor(Qt::white), QColor(0xC0, 0xC0, 0xC0)};
    def.detail.height = 5.027;
    def.detail.elements = {ppShape_Zebrado};
    const struct { const char *field; double left; double width; } columns[] = {
        {"NOME", 1.778, 38.059}, {"TELEFONE1", 43.691, 16.404}, {"TELEFONE2", 61.465, 16.404},
        {"CELULAR", 79.151, 16.404}};
    for (const auto &c : columns) {
        Element e = text(ElementKind::Field, QString::fromLatin1(c.field), c.left, 0.529, c.width, 4.071, arial6);
        e.vAlign = VAlign::Center;
        def.detail.elements.append(e);
    }
    def.pageFooter.height = 3.969;
    return def;
}

ReportDocument imprime(Dataset &Query_ListaTelefonica, const QDateTime &printedAt)
{
    Query_ListaTelefonica.close();
    DatasetRowSource ppDBPipelineListaTelefonica(Query_ListaTelefonica);
    return layoutReport(ppReportListaTelefonica(), {&ppDBPipelineListaTelefonica, {}}, printedAt);
}

void ListaTelefonica1Click(QWidget *owner)
{
    previewReport(imprime(*DM->Query_ListaTelefonica), owner);
}

} // namespace RelListaTelefonica
