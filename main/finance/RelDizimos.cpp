/*
 * Builds the layout definitions of the two tithe reports and prints them from the data module's
 * queries. Each print function closes its query, sets its keys, reopens it and hands it to
 * imprime, which lays the definition out over the rows with VALOR named to the row source. The
 * congregation report's period label is found by its name, lblPeriodo, after the definition is
 * built, so the name in the definition and the lookup must match.
 */
#include "RelDizimos.h"

#include "Dataset.h"
#include "DateText.h"
#include "ElementosDeRelatorio.h"
#include "LivroCaixa.h"

#include <DatasetRowSource.h>
#include <ReportLayout.h>

#include <QPainter>

namespace RelDizimos {
namespace {

using namespace report;
using namespace ElementosDeRelatorio;

ReportDocument imprime(const ReportDefinition &def, Dataset &query, const QDateTime &em)
{
    // The row source lives only for this call, so the layout is made before it returns.
    DatasetRowSource linhas(query, {QStringLiteral("VALOR")});
    return layoutReport(def, {&linhas, {}}, em);
}

// The tithe report's header picture, an offering box with a coin going in:
// drawn here rather than read from a file, so every print shows the same one.
QImage figuraDizimos()
{
    return desenho(64, [](QPainter &p) {
        p.setPen(QPen(QColor(0x00, 0x00, 0x80), 3));
        p.setBrush(QColor(0xDF, 0xEF, 0xFF));
        p.drawRoundedRect(QRectF(6, 30, 52, 30), 5, 5);
        // The slot lies on the box's top edge at y 30, 20 wide and centred on x 32, under the
        // coin.
        p.drawLine(QPointF(22, 30), QPointF(42, 30));
        p.setBrush(QColor(0xF0, 0xC0, 0x30));
        p.drawEllipse(QRectF(20, 4, 24, 24));
        // A stroke down the coin's middle, from 10 to 22, inside its span of 4 to 28.
        p.drawLine(QPointF(32, 10), QPointF(32, 22));
    });
}

} // namespace

ReportDefinition ppReportExtrato()
{
    ReportDefinition def = relatorio(QStringLiteral("Extrato de Dízimos do Membro"));
    const FontSpec legenda = fonte("Arial", 10, true);
    def.pageHeader.height = 24;
    // The headings at y 17, 5 tall, end at 22, and the rule at 22.5 sits just below them; the
    // amount heading ends at 110, like the amount field below (70 plus 40), so right-aligned
    // amounts line up under it.
    def.pageHeader.elements = {
        rotulo(def.name, QRectF(0, 1, 120, 7), fonte("Arial", 14)),
        campo(QStringLiteral("NOME"), QRectF(0, 9, 180, 6), fonte("Arial", 12, true), Qt::blue),
        rotulo(QStringLiteral("Data:"), QRectF(0, 17, 25, 5), legenda),
        rotulo(QStringLiteral("Forma:"), QRectF(30, 17, 40, 5), legenda),
        rotulo(QStringLiteral("Valor R$"), QRectF(75, 17, 35, 5), legenda, HAlign::Right),
        linha(0, 22.5, 110),
    };
    const FontSpec arial10 = fonte("Arial", 10);
    def.detail.height = 5.3;
    def.detail.elements = {
        campo(QStringLiteral("DATA"), QRectF(0, 0.6, 25, 4.5), arial10),
        campo(QStringLiteral("FORMA"), QRectF(30, 0.6, 40, 4.5), arial10),
        valor(QStringLiteral("VALOR"), QRectF(70, 0.6, 40, 4.5), arial10, Qt::black, kMoedaMenos),
    };
    // A footer band with no elements: only its height of 5 is kept.
    def.pageFooter.height = 5;
    return def;
}

ReportDefinition ppReportDizimosIgrejaPeriodo()
{
    ReportDefinition def = relatorio(QStringLiteral("RELATÓRIO DE DIZIMISTAS POR PERÍODO"));
    // Left without text here; the name lets porIgreja write the period into it.
    Element periodo = rotulo({}, QRectF(0, 9, 150, 5), fonte("Arial", 10));
    periodo.name = QStringLiteral("lblPeriodo");
    def.pageHeader.height = 17;
    // The picture's right edge, 184.3 plus 13, and the rule both end at 197.3, the width every
    // line of this report uses.
    def.pageHeader.elements = {rotulo(def.name, QRectF(0, 1, 180, 7), fonte("Arial", 14, true)), periodo,
                               figura(figuraDizimos(), QRectF(184.3, 1, 13, 13)), linha(0, 15.5, 197.3)};
    const FontSpec legenda = fonte("Arial", 9, true);
    const FontSpec arial10 = fonte("Arial", 10);
    // Each tithe takes two lines: the member's name at y 1, then date, form and amount at y 6,
    // closed by a rule at 11.5 inside the 12 high band.
    def.detail.height = 12;
    def.detail.elements = {
        rotulo(QStringLiteral("Membro:"), QRectF(0, 1, 20, 4.5), legenda),
        campo(QStringLiteral("NOME"), QRectF(21, 1, 170, 4.5), arial10),
        rotulo(QStringLiteral("Data:"), QRectF(0, 6, 12, 4.5), legenda),
        campo(QStringLiteral("DATA"), QRectF(13, 6, 25, 4.5), arial10),
        rotulo(QStringLiteral("Forma:"), QRectF(45, 6, 14, 4.5), legenda),
        campo(QStringLiteral("FORMA"), QRectF(60, 6, 50, 4.5), arial10),
        rotulo(QStringLiteral("Valor R$:"), QRectF(120, 6, 20, 4.5), legenda),
        valor(QStringLiteral("VALOR"), QRectF(140, 6, 57.3, 4.5), arial10, Qt::black),
        linha(0, 11.5, 197.3),
    };
    def.pageSummary.height = 8;
    // The total is of report scope, over every VALOR the report prints.
    def.pageSummary.elements = {
        rotulo(QStringLiteral("Total Geral do Período:"), QRectF(90, 2, 50, 5), fonte("Arial", 10, true)),
        soma(QStringLiteral("VALOR"), QRectF(140, 2, 57.3, 5), fonte("Arial", 10, true), Qt::black,
             SumScope::Report),
    };
    def.pageFooter.height = 7;
    const FontSpec arial8 = fonte("Arial", 8);
    def.pageFooter.elements = {
        variavel(SystemVariable::PrintDate, QRectF(0, 2, 60, 4), arial8),
        variavel(SystemVariable::PageOfPages, QRectF(137.3, 2, 60, 4), arial8, HAlign::Right)};
    return def;
}

ReportDocument extrato(Dataset &ADOQueryListaDizimista, qint64 idMembro, const QDateTime &em)
{
    // Closing first makes open() run the statement again for the new :PID.
    ADOQueryListaDizimista.close();
    ADOQueryListaDizimista.setParam(QStringLiteral("PID"), idMembro);
    ADOQueryListaDizimista.open();
    return imprime(ppReportExtrato(), ADOQueryListaDizimista, em);
}

ReportDocument porIgreja(Dataset &ADOQueryListaDizimistasGeral, const QVariant &igreja, const QDate &inicio,
                         const QDate &fim, const QDateTime &em)
{
    ADOQueryListaDizimistasGeral.close();
    LivroCaixa::definePeriodo(ADOQueryListaDizimistasGeral, inicio, fim);
    ADOQueryListaDizimistasGeral.setParam(QStringLiteral("wigreja"), igreja);
    ADOQueryListaDizimistasGeral.open();
    ReportDefinition def = ppReportDizimosIgrejaPeriodo();
    // The result of element() is dereferenced as found, so lblPeriodo must stay in
    // ppReportDizimosIgrejaPeriodo.
    def.element(QStringLiteral("lblPeriodo"))->text =
        QStringLiteral("Período de %1 à %2").arg(DateText::toBr(inicio), DateText::toBr(fim));
    return imprime(def, ADOQueryListaDizimistasGeral, em);
}

} // namespace RelDizimos
