/*
 * Builds the member-sheet layout and lays it out over the selected member's query. ppReport_Ficha
 * puts the logo and photo frames, the congregation and form-of-address fields and a rule in the
 * page header. It then turns each pair of the linhas() table into a caption element and a value
 * element in the detail band, all in Arial 12. imprime builds that layout, fills the two frames it
 * finds by the names moldura gave them, and hands the query to a row source.
 */
#include "RelFichaMembro.h"

#include <AppPaths.h>
#include <DatasetRowSource.h>
#include <ElementosDeRelatorio.h>
#include <ReportLayout.h>

#include <QImageReader>

namespace RelFichaMembro {
namespace {

using namespace ElementosDeRelatorio;

// Height of every caption and value box, header fields included.
constexpr double kAltura = 5.2; // a 12-point line

// An empty picture frame, filled by name before printing.
Element moldura(const char *nome, QRectF rect)
{
    // A null picture gives an empty frame; the name lets imprime find the element later through
    // def.element.
    Element e = figura(QImage(), rect);
    e.name = QLatin1String(nome);
    return e;
}

// One caption and the value after it on a line of the sheet.
struct Par
{
    // Caption text in UTF-8, and the left edge of the caption's box; that box runs up to xValor.
    const char *rotulo;
    double x;
    // The member field printed from xValor, largura wide; only the "Nome:" pair sets negrito.
    const char *campo;
    double xValor;
    double largura;
    bool negrito = false;
};

// One printed line of the detail band: its top offset and its pairs from left to right.
struct Linha
{
    double top;
    QList<Par> pares;
};

// Each value starts 2.5 mm after its caption; the captions of the lines
// with three pairs share the columns at 66 and 128 mm where they fit.
const QList<Linha> &linhas()
{
    // Built on the first call and returned by reference afterwards. For example, the first line's
    // caption box spans 17.0 − 2.1 = 14.9 mm.
    static const QList<Linha> todas = {
        {2.1, {{"Nome:", 2.1, "NOME", 17.0, 175.0, true}}},
        {8.5,
         {{"Endereço:", 2.1, "ENDERECO", 24.0, 92.0},
          {"Nº:", 118.0, "NUMERO", 126.5, 17.0},
          {"Comp.:", 145.0, "COMPLEMENTO", 161.0, 36.3}}},
        {15.6,
         {{"Bairro:", 2.1, "BAIRRO", 17.0, 63.0},
          {"Cidade:", 82.0, "CIDADE", 99.0, 70.0},
          {"UF:", 172.0, "ESTADO", 181.5, 15.8}}},
        {23.0,
         {{"Tel. Res.:", 2.1, "TELEFONE1", 22.0, 42.0},
          {"Tel. Com.:", 66.0, "TELEFONE2", 87.5, 38.5},
          {"Celular:", 128.0, "CELULAR", 145.0, 52.3}}},
        {29.9, {{"Email:", 2.1, "EMAIL", 16.5, 109.5}, {"RG", 128.0, "RG", 137.0, 60.3}}},
        {37.0,
         {{"Data Nasc.:", 2.1, "DATA_NASC", 26.5, 37.5},
          {"Estado Civil:", 66.0, "ESTADO_CIVIL", 92.0, 34.0},
          {"CPF:", 128.0, "CPF", 140.0, 57.3}}},
        {44.5,
         {{"Data Admissão:", 2.1, "DATA_ADMISSAO", 34.0, 23.0},
          {"Data Batismo:", 59.0, "DATA_BATISMO", 88.0, 23.0},
          {"Data Batismo Espírito Santo:", 113.0, "CAMPO7", 169.5, 27.8}}},
        {52.0,
         {{"Igreja de Batismo:", 2.1, "CAMPO1", 38.5, 72.5},
          {"Cidade de Batismo:", 113.0, "CAMPO2", 152.5, 44.8}}},
        {58.9, {{"Nome do Pai:", 2.1, "NOME_PAI", 30.0, 167.0}}},
        {65.7, {{"Nome da Mãe:", 2.1, "NOME_MAE", 32.5, 164.8}}},
        {72.8, {{"Data de Desligamento:", 2.1, "DATA_DESATIVADO", 47.5, 40.0}}},
    };
    return todas;
}

} // namespace

ReportDefinition ppReport_Ficha(Folha folha)
{
    const FontSpec arial12 = fonte("Arial", 12);
    const FontSpec arial12Negrito = fonte("Arial", 12, true);

    ReportDefinition def = relatorio(QStringLiteral("Ficha de Membro"));
    def.exportName = QStringLiteral("Vesmar");
    if (folha == Folha::Meia) {
        // A5 turned: as wide as A4 standing, and tall enough for one sheet.
        def.page.paperWidth = 148.0;
        def.page.paperHeight = 210.0;
        def.page.orientation = report::Orientation::Landscape;
    }

    // The rule at 43.9 sits just inside the 45.2 header, below the photo frame, which ends at 3.4
    // + 39.2 = 42.6.
    def.pageHeader.height = 45.2;
    def.pageHeader.elements = {
        moldura("ppImageLogo", QRectF(2.1, 3.4, 22.8, 26.2)),
        rotulo(QStringLiteral("Igreja pertencente:"), QRectF(34.7, 8.7, 120.0, kAltura), arial12),
        campo(QStringLiteral("MINISTERIO"), QRectF(34.7, 15.1, 120.0, kAltura), arial12Negrito),
        rotulo(QStringLiteral("Tratamento do Membro:"), QRectF(34.7, 24.9, 120.0, kAltura), arial12),
        campo(QStringLiteral("TRATAMENTO"), QRectF(34.7, 31.0, 120.0, kAltura), arial12Negrito),
        moldura("ppImageFoto", QRectF(161.1, 3.4, 30.6, 39.2)),
        linha(2.1, 43.9, 190.8),
    };

    // The last line starts at 72.8 and ends at 72.8 + 5.2 = 78.0, inside the 83.6 band.
    def.detail.height = 83.6;
    for (const Linha &l : linhas())
        for (const Par &p : l.pares) {
            // Captions carry accented letters ("Endereço:", "Nº:"), hence fromUtf8; field names
            // are plain ASCII and go through QLatin1String.
            const QString rotuloTexto = QString::fromUtf8(p.rotulo);
            // The caption box fills the gap up to its value; for example, "Endereço:" gets 24.0 −
            // 2.1 = 21.9 mm.
            def.detail.elements.append(
                rotulo(rotuloTexto, QRectF(p.x, l.top, p.xValor - p.x, kAltura), arial12));
            def.detail.elements.append(campo(QLatin1String(p.campo),
                                             QRectF(p.xValor, l.top, p.largura, kAltura),
                                             p.negrito ? arial12Negrito : arial12));
        }
    return def;
}

QImage carregaLogo()
{
    return QImageReader(AppPaths::dataFile(QStringLiteral("logo.bmp"))).read();
}

report::ReportDocument imprime(Dataset &Query_SelecionaMembro, const QImage &logo, const QImage &foto,
                               Folha folha)
{
    ReportDefinition def = ppReport_Ficha(folha);
    // Both frames must keep the names set in ppReport_Ficha. A null picture simply leaves its
    // frame empty.
    def.element(QStringLiteral("ppImageLogo"))->image = logo;
    def.element(QStringLiteral("ppImageFoto"))->image = foto;
    // The query is used as the caller left it; it is not reopened or moved here.
    report::DatasetRowSource ppDBPipeline_Ficha(Query_SelecionaMembro);
    return report::layoutReport(def, {&ppDBPipeline_Ficha, {}});
}

} // namespace RelFichaMembro
