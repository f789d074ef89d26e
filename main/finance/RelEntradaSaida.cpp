/*
 * Builds the layout definitions of the cash book's reports and prints each one from the query the
 * window passes in. Two shared builders make most of them: listaDeLancamentos for the lists with
 * both amount columns, lancamentosDoTipo for those with one. The print functions fill a
 * definition's named labels through defineRotulo, reopen the query over the period and
 * congregation with reabre, and lay the definition out over its rows with imprime, naming the
 * amount columns to the row source. Any key a statement needs beyond period and congregation is
 * set before reabre runs it.
 */
#include "RelEntradaSaida.h"

#include "Dataset.h"
#include "DateText.h"
#include "ElementosDeRelatorio.h"
#include "LivroCaixa.h"

#include <DatasetRowSource.h>
#include <ReportLayout.h>

namespace RelEntradaSaida {
namespace {

using namespace report;
using namespace ElementosDeRelatorio;

const QColor kLaranja(0xFF, 0x66, 0x00);
// The amount columns of an entry, handed to the row source of every entry report.
const QStringList kValoresDoLancamento{QStringLiteral("DEBITO"), QStringLiteral("CREDITO")};

// Columns of the entry lists: date, description, type, debit, credit.
struct Colunas
{
    // X positions and a width on a 197.3 wide line: debit spans 139 to 167 and credit 169.3 to
    // 197.3, so the credit column ends at the right margin; valor is the width of each amount
    // column.
    static constexpr double data = 0, descricao = 22, tipo = 120, debito = 139, credito = 169.3, valor = 28;
};

// The first and the one-category report: a header with the columns of an
// entry, a line per entry, the sums of both amounts after the last.
ReportDefinition listaDeLancamentos(const QString &titulo, double alturaCabecalho,
                                    const Element &aoLadoDoTitulo)
{
    ReportDefinition def = relatorio(titulo);
    const FontSpec legenda = fonte("Arial", 9, true);
    // Headings sit 6.5 above the header's foot: a header of 19.579 puts them at 13.079, with the
    // rule 1.5 above the foot at 18.079.
    const double y = alturaCabecalho - 6.5;
    def.pageHeader.height = alturaCabecalho;
    def.pageHeader.elements = {
        rotulo(titulo, QRectF(0, 1, 110, 7), fonte("Arial", 14, true)),
        aoLadoDoTitulo,
        rotulo(QStringLiteral("DATA"), QRectF(Colunas::data, y, 20, 4.5), legenda),
        rotulo(QStringLiteral("DESCRIÇÃO"), QRectF(Colunas::descricao, y, 90, 4.5), legenda),
        rotulo(QStringLiteral("TIPO"), QRectF(Colunas::tipo, y, 18, 4.5), legenda),
        rotulo(QStringLiteral("DÉBITO"), QRectF(Colunas::debito, y, Colunas::valor, 4.5), legenda,
               HAlign::Right),
        rotulo(QStringLiteral("CRÉDITO"), QRectF(Colunas::credito, y, Colunas::valor, 4.5), legenda,
               HAlign::Right),
        linha(0, alturaCabecalho - 1.5, 197.3),
    };
    const FontSpec arial9 = fonte("Arial", 9);
    def.detail.height = 5.556;
    // The detail fields share the headings' x positions; the description field, 97 wide, ends at
    // 119, just before TIPO at 120.
    def.detail.elements = {
        campo(QStringLiteral("DATA"), QRectF(Colunas::data, 0.8, 20, 4.2), arial9),
        campo(QStringLiteral("DESCRICAO"), QRectF(Colunas::descricao, 0.8, 97, 4.2), arial9),
        campo(QStringLiteral("TIPO"), QRectF(Colunas::tipo, 0.8, 18, 4.2), arial9),
        valor(QStringLiteral("DEBITO"), QRectF(Colunas::debito, 0.8, Colunas::valor, 4.2), arial9, Qt::black),
        valor(QStringLiteral("CREDITO"), QRectF(Colunas::credito, 0.8, Colunas::valor, 4.2), arial9,
              Qt::black),
    };
    // An empty footer band; only its height is kept.
    def.pageFooter.height = 2.381;
    const FontSpec total = fonte("Arial", 10, true);
    def.summary.height = 4.763;
    // Each sum is widened by 10 to the left only, so its right edge stays on its column's while
    // larger totals still fit: the debit total spans 129 to 167.
    def.summary.elements = {
        soma(QStringLiteral("DEBITO"), QRectF(Colunas::debito - 10, 0.3, Colunas::valor + 10, 4.4), total,
             kLaranja, SumScope::Report),
        soma(QStringLiteral("CREDITO"), QRectF(Colunas::credito - 10, 0.3, Colunas::valor + 10, 4.4), total,
             Qt::blue, SumScope::Report),
    };
    return def;
}

// The credit and the debit reports: one amount column, its sum once at the
// foot of the last page.
ReportDefinition lancamentosDoTipo(const QString &titulo, double alturaCabecalho,
                                   const QList<Element> &aDireita, double alturaDetalhe,
                                   const QString &campoValor, const QString &legendaValor, QColor cor)
{
    ReportDefinition def = relatorio(titulo);
    const FontSpec arial12 = fonte("Arial", 12);
    // Headings sit 6 above the header's foot: 18.521 for the credits report puts them at 12.521.
    const double y = alturaCabecalho - 6;
    def.pageHeader.height = alturaCabecalho;
    def.pageHeader.elements = {
        rotulo(titulo, QRectF(0, 1, 125, 8), fonte("Arial", 18)),
        rotulo(QStringLiteral("Data:"), QRectF(0, y, 22, 5.5), arial12),
        rotulo(QStringLiteral("Descrição:"), QRectF(24, y, 80, 5.5), arial12),
        rotulo(QStringLiteral("Categoria:"), QRectF(112, y, 45, 5.5), arial12),
        rotulo(legendaValor, QRectF(160, y, 37.3, 5.5), arial12, HAlign::Right),
    };
    // The caller's labels are added after the fixed headings, not in place of them.
    def.pageHeader.elements += aDireita;
    const FontSpec arial10 = fonte("Arial", 10);
    def.detail.height = alturaDetalhe;
    def.detail.elements = {
        campo(QStringLiteral("DATA"), QRectF(0, 0.5, 22, 4.3), arial10),
        campo(QStringLiteral("DESCRICAO"), QRectF(24, 0.5, 86, 4.3), arial10),
        campo(QStringLiteral("CATEGORIA"), QRectF(112, 0.5, 47, 4.3), arial10),
        valor(campoValor, QRectF(160, 0.5, 37.3, 4.3), arial10, cor),
    };
    // The sum field starts at 140, 20 left of the amount column's 160, with the same right edge at
    // 197.3.
    def.pageSummary.height = 6.879;
    def.pageSummary.elements = {
        soma(campoValor, QRectF(140, 1, 57.3, 5.5), fonte("Arial", 12, true), cor, SumScope::Report)};
    return def;
}

Element periodoALinha(const char *nome, QRectF rect, const FontSpec &font)
{
    // Right-aligned and without text; the name is what defineRotulo later looks up, whether the
    // label is to hold a period or a congregation's name.
    Element e = rotulo({}, rect, font, HAlign::Right);
    e.name = QString::fromLatin1(nome);
    return e;
}

void defineRotulo(ReportDefinition &def, const char *nome, const QString &texto)
{
    // The element is dereferenced as found, so `nome` must be a name the definition holds.
    def.element(QString::fromLatin1(nome))->text = texto;
}

// Reopens `query` over the period, the congregation and any further keys.
void reabre(Dataset &query, const Periodo &periodo, const QVariant &igreja)
{
    // Closing comes first so the parameters take effect when open() runs the statement again;
    // categoriaEspecifica and lancamentosDoTipo set their own keys before calling this.
    query.close();
    LivroCaixa::definePeriodo(query, periodo.inicio, periodo.fim);
    query.setParam(QStringLiteral("widigreja"), igreja);
    query.open();
}

Impresso imprime(const ReportDefinition &def, Dataset &query, const QStringList &valores, const QDateTime &em)
{
    // The row source is local, so the layout is made before this returns; `valores` names the
    // amount columns given to it.
    DatasetRowSource linhas(query, valores);
    return layoutReport(def, {&linhas, {}}, em);
}

Impresso lancamentosDoTipo(Dataset &query, const QString &tipo, const ReportDefinition &def,
                           const Periodo &periodo, const QVariant &igreja, const QDateTime &em)
{
    // The query's statement is replaced by sqlPorTipo and stays so afterwards; debitos and
    // graficoDebitos may be given the same query.
    query.setSql(LivroCaixa::sqlPorTipo());
    query.setParam(QStringLiteral("wtipo"), tipo);
    reabre(query, periodo, igreja);
    return imprime(def, query, kValoresDoLancamento, em);
}

} // namespace

QString Periodo::texto() const
{
    // The period text of the credit, debit and general reports, both dates through DateText::toBr.
    return QStringLiteral("Período de: %1 à %2").arg(DateText::toBr(inicio), DateText::toBr(fim));
}

ReportDefinition ppReportEntradaSaida()
{
    // The label beside the title receives the congregation's name in entradaSaida.
    Element igreja = periodoALinha("ppIgrejaConsultas", QRectF(100, 1.5, 97.3, 6), fonte("Arial", 12, true));
    return listaDeLancamentos(QStringLiteral("Relatório Débito/Crédito por Igreja"), 19.579, igreja);
}

ReportDefinition ppReport_CategoriaEspecifica()
{
    // Beside the title prints the CATEGORIA field of the rows, not a fixed label, so the header
    // shows the category the rows belong to.
    return listaDeLancamentos(
        QStringLiteral("Relatório por Categoria"), 17.992,
        campo(QStringLiteral("CATEGORIA"), QRectF(80, 1.8, 117.3, 6), fonte("Arial", 12, true)));
}

ReportDefinition ppReport_PorCategoria()
{
    ReportDefinition def = relatorio(QStringLiteral("Relatório por Categoria"));
    const FontSpec legenda = fonte("Times New Roman", 11, true, true);
    def.title.height = 15.61;
    // The title band holds the title and the column headings; the page header below is only a 2.91
    // high gap.
    def.title.elements = {
        rotulo(def.name, QRectF(0, 0.5, 130, 9), fonte("Times New Roman", 20, true, true)),
        rotulo(QStringLiteral("Data:"), QRectF(0, 10, 22, 5), legenda),
        rotulo(QStringLiteral("Descrição:"), QRectF(24, 10, 80, 5), legenda),
        rotulo(QStringLiteral("Débito:"), QRectF(137, 10, 30, 5), legenda, HAlign::Right),
        rotulo(QStringLiteral("Crédito:"), QRectF(167.3, 10, 30, 5), legenda, HAlign::Right),
    };
    def.pageHeader.height = 2.91;

    // Rows are grouped on CATEGORIA: a header with the category's name, then its entries, then a
    // footer with that group's debit and credit sums in red and blue.
    Group categoria;
    categoria.field = QStringLiteral("CATEGORIA");
    categoria.header.height = 6.35;
    categoria.header.elements = {
        campo(QStringLiteral("CATEGORIA"), QRectF(0, 1, 130, 5), fonte("Tahoma", 10, true))};
    const FontSpec somas = fonte("Times New Roman", 9, true);
    categoria.footer.height = 7.938;
    categoria.footer.elements = {
        soma(QStringLiteral("DEBITO"), QRectF(137, 1.5, 30, 4.5), somas, Qt::red, SumScope::Group),
        soma(QStringLiteral("CREDITO"), QRectF(167.3, 1.5, 30, 4.5), somas, Qt::blue, SumScope::Group),
    };
    def.groups = {categoria};

    const FontSpec tahoma8 = fonte("Tahoma", 8);
    // Debit and credit fields share the x positions of the headings and the group sums, 137 and
    // 167.3, each 30 wide.
    def.detail.height = 5.292;
    def.detail.elements = {
        campo(QStringLiteral("DATA"), QRectF(0, 0.8, 22, 4), tahoma8),
        campo(QStringLiteral("DESCRICAO"), QRectF(24, 0.8, 110, 4), tahoma8),
        valor(QStringLiteral("DEBITO"), QRectF(137, 0.8, 30, 4), tahoma8, Qt::red),
        valor(QStringLiteral("CREDITO"), QRectF(167.3, 0.8, 30, 4), tahoma8, Qt::blue),
    };

    const FontSpec rodape = fonte("Times New Roman", 9);
    def.pageFooter.height = 7.938;
    // Printed date and time at the left; page of pages ending at 197.3 on the right.
    def.pageFooter.elements = {
        variavel(SystemVariable::PrintDateTime, QRectF(0, 2, 80, 4.5), rodape),
        variavel(SystemVariable::PageOfPages, QRectF(137.3, 2, 60, 4.5), rodape, HAlign::Right),
    };
    return def;
}

ReportDefinition ppReport_ImprimeCreditos()
{
    return lancamentosDoTipo(QStringLiteral("Relatório de créditos por período"), 18.521,
                             {periodoALinha("ppLabelPeriodo", QRectF(127.3, 3, 70, 5), fonte("Arial", 10))},
                             5.027, QStringLiteral("CREDITO"), QStringLiteral("Crédito:"), Qt::blue);
}

ReportDefinition ppReport_ImprimeDebitos()
{
    const FontSpec arial8 = fonte("Arial", 8);
    ReportDefinition def =
        lancamentosDoTipo(QStringLiteral("Relatório de Débitos por período"), 18.785,
                          {periodoALinha("ppIgreja", QRectF(127.3, 1, 70, 4), arial8),
                           periodoALinha("ppLabelPeriodoDebito", QRectF(127.3, 5, 70, 4), arial8)},
                          5.292, QStringLiteral("DEBITO"), QStringLiteral("Débito:"), Qt::red);
    def.pageFooter.height = 6.35;
    return def;
}

ReportDefinition ppReportGraficoSaidas()
{
    ReportDefinition def = relatorio(QStringLiteral("Gráfico de Débitos no Período"));
    def.pageHeader.height = 10.583;
    def.pageHeader.elements = {
        rotulo(def.name, QRectF(0, 1.5, 197.3, 7.5), fonte("Arial", 16), HAlign::Center)};
    // One bar per category, its debits summed over the period.
    Element grafico = campo(QStringLiteral("CATEGORIA"), QRectF(5, 5, 187.3, 130.494), fonte("Arial", 8));
    // A field element turned into a chart: CATEGORIA labels the bars and DEBITO gives their size,
    // in kValor format and filled red.
    grafico.kind = ElementKind::Chart;
    grafico.valueField = QStringLiteral("DEBITO");
    grafico.format = kValor;
    grafico.fillColor = Qt::red;
    // The summary band of 140.494 is the chart's 130.494 height plus its offset of 5 at the top
    // and 5 left free below.
    def.summary.height = 140.494;
    def.summary.elements = {grafico};
    def.pageFooter.height = 0.794;
    return def;
}

ReportDefinition ppReportEntradaSaidaGeral()
{
    ReportDefinition def = relatorio(QStringLiteral("Relatório de Entradas e Saídas por Período"));
    def.pageHeader.height = 13.229;
    def.pageHeader.elements = {
        rotulo(def.name, QRectF(0, 0.5, 150, 6), fonte("Arial", 12, true)),
        periodoALinha("ppLabelPeriodoGeral", QRectF(0, 6.8, 150, 4), fonte("Arial", 8)),
        linha(0, 12, 197.3),
    };
    // periodoALinha makes the label right-aligned; this report puts it at the left, under the
    // title.
    def.element(QStringLiteral("ppLabelPeriodoGeral"))->hAlign = HAlign::Left;

    Group igreja;
    // Grouped by congregation name; the group footer sums SALDO over the group's rows, under a
    // short rule.
    igreja.field = QStringLiteral("MINISTERIO");
    igreja.keepTogether = true;
    igreja.header.height = 5.821;
    igreja.header.elements = {
        campo(QStringLiteral("MINISTERIO"), QRectF(0, 0.5, 150, 5.3), fonte("Arial", 12, true))};
    igreja.footer.height = 6.879;
    igreja.footer.elements = {
        linha(142, 0.5, 45),
        soma(QStringLiteral("SALDO"), QRectF(132, 1.5, 55, 4.5), fonte("Arial", 10), Qt::black,
             SumScope::Group, kMoedaMenos),
    };
    def.groups = {igreja};

    const FontSpec legenda = fonte("Arial", 8, true);
    const FontSpec arial10 = fonte("Arial", 10);
    def.detail.height = 24.342;
    const struct
    {
        const char *rotulo;
        const char *campo;
        double y;
    } linhas[] = {{"Total Débito:", "TOTAL_DEBITO", 2},
                  {"Total Crédito:", "TOTAL_CREDITO", 9},
                  {"Saldo:", "SALDO", 16}};
    for (const auto &l : linhas) {
        def.detail.elements.append(
            rotulo(QString::fromUtf8(l.rotulo), QRectF(95, l.y + 0.8, 40, 4), legenda, HAlign::Right));
        Element v =
            valor(QString::fromLatin1(l.campo), QRectF(137, l.y, 50, 4.8), arial10, Qt::black, kMoeda);
        // A zero total prints as blank rather than as a zero amount.
        v.blankWhenZero = true;
        def.detail.elements.append(v);
    }

    // The grand totals print once, under the last congregation.
    const FontSpec total = fonte("Arial", 12, true);
    const struct
    {
        const char *rotulo;
        const char *campo;
        QColor cor;
        double y;
    } totais[] = {{"Total Geral Débito:", "TOTAL_DEBITO", Qt::red, 1.5},
                  {"Total Geral Crédito:", "TOTAL_CREDITO", Qt::blue, 8.5},
                  {"Saldo (LIQUÍDO) Geral:", "SALDO", Qt::black, 15.5}};
    def.pageSummary.height = 22.225;
    for (const auto &t : totais) {
        def.pageSummary.elements.append(
            rotulo(QString::fromUtf8(t.rotulo), QRectF(85, t.y + 1.2, 50, 4), legenda, HAlign::Right));
        def.pageSummary.elements.append(soma(QString::fromLatin1(t.campo), QRectF(137, t.y, 60, 5.5), total,
                                             t.cor, SumScope::Report, kMoeda));
    }
    return def;
}

Impresso entradaSaida(Dataset &Query_EntradaSaida, const QString &igreja, const QDateTime &em)
{
    ReportDefinition def = ppReportEntradaSaida();
    // Nothing is reopened: the query is printed with whatever parameters and rows it was left
    // with.
    defineRotulo(def, "ppIgrejaConsultas", igreja);
    return imprime(def, Query_EntradaSaida, kValoresDoLancamento, em);
}

Impresso porCategoria(Dataset &Query_EntradaSaidaCategorias, const Periodo &periodo, const QVariant &igreja,
                      const QDateTime &em)
{
    reabre(Query_EntradaSaidaCategorias, periodo, igreja);
    return imprime(ppReport_PorCategoria(), Query_EntradaSaidaCategorias, kValoresDoLancamento, em);
}

Impresso categoriaEspecifica(Dataset &Query_EspecificarCategoria, const Periodo &periodo,
                             const QVariant &igreja, const QVariant &categoria, const QDateTime &em)
{
    // The category key is set before reabre reopens the query, so the new run uses it.
    Query_EspecificarCategoria.setParam(QStringLiteral("wcategoria"), categoria);
    reabre(Query_EspecificarCategoria, periodo, igreja);
    return imprime(ppReport_CategoriaEspecifica(), Query_EspecificarCategoria, kValoresDoLancamento, em);
}

Impresso creditos(Dataset &Query_EntradaSaidaCreditos, const Periodo &periodo, const QVariant &igreja,
                  const QDateTime &em)
{
    ReportDefinition def = ppReport_ImprimeCreditos();
    defineRotulo(def, "ppLabelPeriodo", periodo.texto());
    // Only the period label is filled; the congregation is used only as a key of the query.
    return lancamentosDoTipo(Query_EntradaSaidaCreditos, LivroCaixa::kCredito, def, periodo, igreja, em);
}

Impresso debitos(Dataset &Query_EntradaSaidaDebitos, const Periodo &periodo, const QVariant &igreja,
                 const QString &nomeIgreja, const QDateTime &em)
{
    ReportDefinition def = ppReport_ImprimeDebitos();
    defineRotulo(def, "ppLabelPeriodoDebito", periodo.texto());
    // The debit report also names the congregation, in the label above the period.
    defineRotulo(def, "ppIgreja", nomeIgreja);
    return lancamentosDoTipo(Query_EntradaSaidaDebitos, LivroCaixa::kDebito, def, periodo, igreja, em);
}

Impresso graficoDebitos(Dataset &Query_EntradaSaidaDebitos, const Periodo &periodo, const QVariant &igreja,
                        const QDateTime &em)
{
    // The same statement and keys as debitos, over the chart layout, with no labels to fill.
    return lancamentosDoTipo(Query_EntradaSaidaDebitos, LivroCaixa::kDebito, ppReportGraficoSaidas(), periodo,
                             igreja, em);
}

Impresso geral(Dataset &Query_EntradaSaidaGeral, const Periodo &periodo, const QDateTime &em)
{
    ReportDefinition def = ppReportEntradaSaidaGeral();
    defineRotulo(def, "ppLabelPeriodoGeral", periodo.texto());
    // This query takes the period only; no congregation key is set, and the groups split the rows
    // by congregation.
    Query_EntradaSaidaGeral.close();
    LivroCaixa::definePeriodo(Query_EntradaSaidaGeral, periodo.inicio, periodo.fim);
    Query_EntradaSaidaGeral.open();
    // The three total columns are the amounts here, the same ones the detail rows, the group
    // footer and the summary sum.
    return imprime(def, Query_EntradaSaidaGeral,
                   {QStringLiteral("TOTAL_CREDITO"), QStringLiteral("TOTAL_DEBITO"), QStringLiteral("SALDO")},
                   em);
}

} // namespace RelEntradaSaida
