/*
 * Builds the church's payment receipt. `confere` turns the typed amount into a `Money` and its
 * words. `ppReport_Recibo` lays out a header with the logo and the church's fields, and a detail
 * band with empty named labels. `imprime` fills those labels from a `Recibo` and lays the report
 * out over the church query. The header fields read from the source named `kIgreja`, which
 * `imprime` binds to a row source over the query. The element names given in the layout must match
 * the ones `defineTexto` looks up.
 */
#include "RelRecibo.h"

#include "Dataset.h"
#include "ElementosDeRelatorio.h"
#include "MoneyInput.h"
#include "ValorPorExtenso.h"

#include <DatasetRowSource.h>
#include <ReportLayout.h>

namespace RelRecibo {
namespace {

using namespace report;
using namespace ElementosDeRelatorio;

// The key that ties the header's church fields to the row source `imprime` registers. The `source`
// set in `daIgreja` and the key in `imprime`'s source map must be the same string.
const QString kIgreja = QStringLiteral("ppDBPipelineDadosIgreja");

// A data field from the church source in Arial 12. Callers change the font afterwards where
// another size is wanted, as `assinante` does.
Element daIgreja(const char *nomeDoCampo, QRectF rect, HAlign alinhamento = HAlign::Left)
{
    Element e = campo(QString::fromLatin1(nomeDoCampo), rect, fonte("Arial", 12), Qt::black, alinhamento);
    e.source = kIgreja;
    return e;
}

// The name is what `def.element` searches by, so the labels that `imprime` fills must be built
// through this.
Element nomeado(const char *nome, Element e)
{
    e.name = QString::fromLatin1(nome);
    return e;
}

// The text is HTML, and its fonts come from the span styles inside it, since no font is set on the
// element.
Element textoRico(const QString &html, QRectF rect)
{
    Element e;
    e.kind = ElementKind::RichText;
    e.text = html;
    e.rect = rect;
    return e;
}

// `nome` must name an element of `def`, because the lookup result is dereferenced without a check.
void defineTexto(ReportDefinition &def, const char *nome, const QString &texto)
{
    def.element(QString::fromLatin1(nome))->text = texto;
}

} // namespace

// The trimmed text is parsed first, and the words are derived from the parsed `Money`, never from
// the typed text, so `valor` and `extenso` always agree. Either failing step leaves its reason in
// `erro` and returns nothing. `favorecido` and `referente` pass through unchecked.
std::optional<Recibo> confere(const QString &favorecido, const QString &valor, const QString &referente,
                              QString *erro)
{
    const std::optional<Money> quantia = MoneyInput::parse(valor.trimmed(), erro);
    if (!quantia)
        return std::nullopt;
    const std::optional<QString> extenso = ValorPorExtenso(*quantia, erro);
    if (!extenso)
        return std::nullopt;
    return Recibo{favorecido, *quantia, *extenso, referente};
}

// The header carries the logo at the left, the church name and address centred beside it, the
// CNPJ, and at the right the title and print date. The detail band holds the fixed wording, the
// four labels `imprime` fills, a signature line with the president pastor's name under it, and a
// cut line near its bottom.
ReportDefinition ppReport_Recibo()
{
    ReportDefinition def = relatorio(QStringLiteral("Recibo"));
    Element logo;
    logo.kind = ElementKind::Image;
    logo.name = QStringLiteral("ppImageLogo");
    logo.imageSource = ImageSource::File;
    logo.fit = ImageFit::Stretch;
    logo.rect = QRectF(3.7, 1.3, 20.3, 23.3);
    def.pageHeader.height = 25.4;
    def.pageHeader.elements = {
        logo,
        daIgreja("NOME_IGREJA", QRectF(28.0, 1.8, 128.1, 5.5), HAlign::Center),
        daIgreja("ENDERECO", QRectF(28.0, 8.5, 128.1, 5.5), HAlign::Center),
        rotulo(QStringLiteral("CNPJ:"), QRectF(28.0, 15.1, 13, 5.5), fonte("Arial", 12)),
        daIgreja("CNPJ", QRectF(41.3, 15.1, 80, 5.5)),
        rotulo(QStringLiteral("Recibo"), QRectF(156.7, 4.0, 30, 8), fonte("Arial", 18), HAlign::Center),
        variavel(SystemVariable::PrintDate, QRectF(146.7, 16.1, 40, 6.5), fonte("Arial", 14), HAlign::Center),
    };

    const FontSpec arial14 = fonte("Arial", 14);
    Element assinante = daIgreja("PASTOR_PRESIDENTE", QRectF(3.7, 70.4, 64.9, 4), HAlign::Center);
    assinante.font = fonte("Arial", 8);
    // The dotted line at 78.6 sits just above the band's 81.8 height and marks where the receipt
    // is cut off.
    Element corte = linha(2.6, 78.6, 192.9);
    corte.lineStyle = LineStyle::Dotted;
    def.detail.height = 81.8;
    def.detail.elements = {
        textoRico(
            QStringLiteral("<span style=\"font-family:'Times New Roman'; font-size:12pt\">Recebi, da Igreja "
                           "supracitada, a&nbsp; importância líquida de</span>"),
            QRectF(2.6, 7.4, 95.0, 6)),
        nomeado("lblValor", rotulo({}, QRectF(98.7, 6.9, 96.8, 6.5), fonte("Arial", 14, true))),
        nomeado("lblExtenso", rotulo({}, QRectF(2.6, 14.8, 192.9, 12), fonte("Arial", 12))),
        textoRico(QStringLiteral(
                      "<span style=\"font-family:'Times New Roman'; font-size:12pt\">pelo que assino o "
                      "presente recibo.</span><span style=\"font-size:18pt\"> </span>"
                      "<span style=\"font-family:'Times New Roman'; font-size:12pt\">Referente a:</span>"),
                  QRectF(2.6, 28.6, 192.9, 8)),
        nomeado("lblReferente", rotulo({}, QRectF(2.6, 36.5, 192.9, 7), arial14)),
        rotulo(QStringLiteral("Favorecido:"), QRectF(2.6, 46.0, 60, 6.5), arial14),
        nomeado("lblFavorecido", rotulo({}, QRectF(2.6, 52.7, 192.9, 6.5), arial14)),
        linha(3.7, 66.9, 64.9),
        assinante,
        corte,
    };
    // The amount in words can outrun one line, so this label wraps inside its 12-high frame; the
    // others are single lines.
    def.element(QStringLiteral("lblExtenso"))->wordWrap = true;
    def.pageFooter.height = 8.2;
    return def;
}

ReportDocument imprime(Dataset &ADOQueryDadosIgreja, const Recibo &recibo, const QString &logo,
                       const QDateTime &em)
{
    ReportDefinition def = ppReport_Recibo();
    defineTexto(def, "lblFavorecido", recibo.favorecido);
    // The amount is shown with two decimals after the currency sign. The words go on the next
    // label in parentheses.
    defineTexto(def, "lblValor", QStringLiteral("R$ ") + recibo.valor.toString(2));
    defineTexto(def, "lblExtenso", QStringLiteral("(%1)").arg(recibo.extenso));
    defineTexto(def, "lblReferente", recibo.referente);
    // For an element whose `imageSource` is `File`, the text is taken as the picture's path.
    defineTexto(def, "ppImageLogo", logo);
    ADOQueryDadosIgreja.close();
    DatasetRowSource ppDBPipelineDadosIgreja(ADOQueryDadosIgreja);
    // No main data source is passed, only the church source under `kIgreja`. The row source is a
    // local, so it serves only while `layoutReport` runs, and the returned document is complete by
    // then.
    return layoutReport(def, {nullptr, {{kIgreja, &ppDBPipelineDadosIgreja}}}, em);
}

} // namespace RelRecibo
