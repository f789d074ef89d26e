/*
 * Lays out the transfer letter as one detail band, with FundoDaCarta's drawing as background,
 * labels, member fields read from the selected row, signature lines and blanks to fill.
 * ppReport_Carta01 builds the layout with an empty photo frame and a bare office line. imprime
 * fills those two elements by name, then lays the report out over the member query.
 */
#include "RelCartaMudanca.h"

#include "FundoDaCarta.h"

#include <DatasetRowSource.h>
#include <ElementosDeRelatorio.h>
#include <ReportLayout.h>

namespace RelCartaMudanca {
namespace {

using namespace ElementosDeRelatorio;
// A picture frame, filled by name before printing.
Element moldura(const char *nome, QRectF rect, const QImage &imagem = {})
{
    Element e = figura(imagem, rect);
    // The name is what def.element() looks up in imprime, so it must match "ppImage2" or "ppFundo"
    // exactly as written.
    e.name = QLatin1String(nome);
    return e;
}

QRectF linhaDeTexto(double left, double top, double width, double pontos = 12)
{
    // The height grows with the font: 12 points gives 5.4 mm and 18 points 8.1 mm.
    return {left, top, width, pontos * 0.45}; // a line of that size, in mm
}

} // namespace

QString cargo(const QString &tratamento)
{
    // An empty form of address leaves only the caption, which is what the unfilled layout shows.
    return QStringLiteral("CARGO QUE EXERCE(IA): ") + tratamento;
}

ReportDefinition ppReport_Carta01()
{
    const FontSpec arial12 = fonte("Arial", 12);
    const FontSpec arial12Negrito = fonte("Arial", 12, true);
    const FontSpec arial14 = fonte("Arial", 14);

    ReportDefinition def = relatorio(QStringLiteral("Carta Mudança/Recomendação"));
    def.exportName = QStringLiteral("Report");
    // Room for the background: its 278.9 mm frame starts at 0.5 mm and so ends at 279.4 mm.
    def.detail.height = 279.4;

    // The letter paper prints at its own size, whatever its frame.
    Element fundo = moldura("ppImageFundo", QRectF(3.7, 0.5, 187.9, 278.9), FundoDaCarta::desenha());
    // Printed at its own size, the 710 x 1054 pixel picture at 96 dpi covers 187.9 x 278.9 mm, the
    // frame given here.
    fundo.fit = report::ImageFit::OwnSize;
    // Starts with the bare caption and is named, so imprime can replace its text with the member's
    // form of address.
    Element ppLabel12 = rotulo(cargo({}), linhaDeTexto(42.9, 138.4, 148.0), arial12);
    ppLabel12.name = QStringLiteral("ppLabel12");

    def.detail.elements = {
        fundo,
        rotulo(QStringLiteral("Carta"), linhaDeTexto(38.6, 8.7, 60.0, 18), fonte("Arial", 18)),
        rotulo(QStringLiteral("(  ) Mudança"), linhaDeTexto(50.3, 35.2, 80.0, 14), arial14),
        rotulo(QStringLiteral("(  ) Recomendação"), linhaDeTexto(50.3, 44.7, 80.0, 14), arial14),
        moldura("ppImage2", QRectF(157.2, 8.7, 24.9, 35.2)),
        rotulo(QStringLiteral("Apresentamos à Igreja"), linhaDeTexto(41.8, 62.2, 120.0), arial12),
        campo(QStringLiteral("NOME"), linhaDeTexto(41.8, 70.6, 149.0), arial12Negrito),
        rotulo(QStringLiteral("“para que o(a) recebais no Senhor, como usam fazer os santos”"),
               linhaDeTexto(68.5, 79.1, 128.0), arial12),
        rotulo(QStringLiteral("Rm 16:2"), linhaDeTexto(172.8, 87.6, 20.0, 10), fonte("Arial", 10)),

        rotulo(QStringLiteral("Nome:"), linhaDeTexto(41.8, 104.2, 14.0), arial12),
        campo(QStringLiteral("NOME"), linhaDeTexto(56.0, 104.2, 113.0), arial12Negrito),
        rotulo(QStringLiteral("Sexo:"), linhaDeTexto(171.0, 104.2, 13.0), arial12),
        campo(QStringLiteral("SEXO"), linhaDeTexto(184.0, 104.2, 7.6), arial12),

        rotulo(QStringLiteral("Estado Civil:"), linhaDeTexto(41.8, 114.8, 27.0), arial12),
        campo(QStringLiteral("ESTADO_CIVIL"), linhaDeTexto(69.0, 114.8, 42.0), arial12Negrito),
        rotulo(QStringLiteral("Natural de:"), linhaDeTexto(113.0, 114.8, 24.0), arial12),
        campo(QStringLiteral("CAMPO4"), linhaDeTexto(137.0, 114.8, 58.0), arial12Negrito),

        rotulo(QStringLiteral("Data de Batismo:"), linhaDeTexto(41.8, 126.7, 35.0), arial12),
        campo(QStringLiteral("DATA_BATISMO"), linhaDeTexto(77.0, 126.7, 40.0), arial12Negrito),

        ppLabel12,

        linha(78.1, 167.0, 69.1),
        rotulo(QStringLiteral("Assinatura do Secretário"), linhaDeTexto(78.1, 168.5, 69.1), arial12,
               HAlign::Center),
        linha(78.1, 204.3, 69.1),
        rotulo(QStringLiteral("Assinatura do Pastor"), linhaDeTexto(78.1, 205.8, 69.1), arial12,
               HAlign::Center),

        rotulo(QStringLiteral("Igreja:___________________________________"), linhaDeTexto(38.6, 247.4, 100.0),
               arial12),
        rotulo(QStringLiteral("Data: ___/___/_______"), linhaDeTexto(140.0, 247.4, 52.0), arial12),
        rotulo(QStringLiteral("Endereço:_____________________________________________________"),
               linhaDeTexto(38.6, 258.25, 153.0), arial12),
        rotulo(QStringLiteral("Cidade: _____________________    Estado:  ________  CEP: ___________"),
               linhaDeTexto(38.6, 269.1, 153.0), arial12),
    };
    return def;
}

report::ReportDocument imprime(Dataset &Query_SelecionaMembro, const QImage &foto, const QString &tratamento)
{
    ReportDefinition def = ppReport_Carta01();
    // Both elements are looked up by the names ppReport_Carta01 gave them, and their pointers are
    // used without a null check.
    def.element(QStringLiteral("ppImage2"))->image = foto;
    def.element(QStringLiteral("ppLabel12"))->text = cargo(tratamento);
    // A local source over the open query; layoutReport returns before it goes out of scope, so the
    // rows are read while it lives.
    report::DatasetRowSource ppDBPipeline_Carta(Query_SelecionaMembro);
    return report::layoutReport(def, {&ppDBPipeline_Carta, {}});
}

} // namespace RelCartaMudanca
