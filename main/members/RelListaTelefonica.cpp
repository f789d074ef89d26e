/*
 * Builds the two-column phone-list layout and lays it out over the phone-list query. The page
 * header holds the title, taken from the definition's name, and the print time. The column header
 * repeats four captions over a rule. Each detail row is a striped shape under four vertically
 * centred fields in Arial 6. imprime closes the query before it is read, and ListaTelefonica1Click
 * gives the preview a function that builds the document.
 */
#include "RelListaTelefonica.h"

#include "ElementosDeRelatorio.h"
#include "FrmDM.h"

#include <DatasetRowSource.h>
#include <ReportLayout.h>
#include <ReportPreview.h>

namespace RelListaTelefonica {

using namespace report;
using namespace ElementosDeRelatorio;

ReportDefinition ppReportListaTelefonica()
{
    const FontSpec arial6 = fonte("Arial", 6);
    ReportDefinition def = relatorio(QStringLiteral("Lista Telefônica da Igreja"));
    // Two columns of 98.65 mm each. Each row ends inside its column: the stripe reaches 1.628 +
    // 94.843 = 96.471 mm, and the CELULAR field reaches 79.151 + 16.404 = 95.555 mm.
    def.page.columns = 2;
    def.page.columnWidth = 98.65;

    def.pageHeader.height = 13.229;
    def.pageHeader.elements = {
        rotulo(def.name, QRectF(1.595, 1.3, 120, 8), fonte("Times New Roman", 16)),
        rotulo(QStringLiteral("Emissão:"), QRectF(69.321, 3.2, 40, 2.8), arial6),
        variavel(SystemVariable::PrintDateTime, QRectF(69.321, 6.0, 40, 2.8), arial6),
    };

    def.columnHeader.height = 3.969;
    def.columnHeader.elements = {
        rotulo(QStringLiteral("Nome:"), QRectF(1.588, 0.4, 40, 2.8), arial6),
        rotulo(QStringLiteral("Tel. Res.:"), QRectF(43.656, 0.4, 17, 2.8), arial6),
        rotulo(QStringLiteral("Tel. Com.:"), QRectF(61.648, 0.4, 17, 2.8), arial6),
        rotulo(QStringLiteral("Celular:"), QRectF(79.111, 0.4, 17, 2.8), arial6),
        linha(1.058, 3.5, 91.281),
    };

    // The stripe's colour goes by the row's place in the list, so every
    // print starts on a white row.
    Element ppShape_Zebrado;
    ppShape_Zebrado.kind = ElementKind::Shape;
    ppShape_Zebrado.name = QStringLiteral("ppShape_Zebrado");
    ppShape_Zebrado.rect = QRectF(1.628, 0.529, 94.843, 4.071);
    ppShape_Zebrado.penColor = Qt::white;
    ppShape_Zebrado.alternateFills = {QColor(Qt::white), QColor(0xC0, 0xC0, 0xC0)};
    // The stripe ends at 0.529 + 4.071 = 4.6 mm, which leaves about 0.43 mm of white between rows
    // in the 5.027 band.
    def.detail.height = 5.027;
    def.detail.elements = {ppShape_Zebrado};
    const struct
    {
        const char *field;
        double left;
        double width;
    } columns[] = {{"NOME", 1.778, 38.059},
                   {"TELEFONE1", 43.691, 16.404},
                   {"TELEFONE2", 61.465, 16.404},
                   {"CELULAR", 79.151, 16.404}};
    for (const auto &c : columns) {
        Element e = campo(QString::fromLatin1(c.field), QRectF(c.left, 0.529, c.width, 4.071), arial6);
        e.vAlign = VAlign::Center;
        def.detail.elements.append(e);
    }
    // The footer has no elements; it only keeps that height blank at the foot of each page.
    def.pageFooter.height = 3.969;
    return def;
}

ReportDocument imprime(Dataset &Query_ListaTelefonica, const QDateTime &printedAt)
{
    // Closed first so that its rows are read anew through the row source, not reused from an
    // earlier print.
    Query_ListaTelefonica.close();
    DatasetRowSource ppDBPipelineListaTelefonica(Query_ListaTelefonica);
    return layoutReport(ppReportListaTelefonica(), {&ppDBPipelineListaTelefonica, {}}, printedAt);
}

void ListaTelefonica1Click(QWidget *owner)
{
    // The preview gets a builder over the data module's query rather than a finished document.
    previewReport([] { return imprime(*DM->Query_ListaTelefonica); }, QStringLiteral("Lista Telefônica"),
                  owner);
}

} // namespace RelListaTelefonica
