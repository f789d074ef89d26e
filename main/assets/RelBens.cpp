/*
 * Builds the three asset lists of the assets register and runs them over a query. Each layout has
 * a page header with the church logo, a title and column labels, plus one detail band per asset
 * row. NUMERO is right-aligned in every layout; the two filtered lists also add LOCAL and a rule
 * under the header. A run closes its query, gives it the statement from BensPatrimoniais and its
 * keys, then hands the layout and the rows to layoutReport. The logo must be loaded first through
 * carregaLogo, which throws rather than print a list without it.
 */
#include "RelBens.h"

#include "AppPaths.h"
#include "BensPatrimoniais.h"
#include "Dataset.h"
#include "ElementosDeRelatorio.h"

#include <DatasetRowSource.h>
#include <ReportLayout.h>

#include <QFileInfo>
#include <QImageReader>

#include <stdexcept>

namespace RelBens {
namespace {

using namespace report;

using namespace ElementosDeRelatorio;

// Every text of these lists is Arial; bold is used only for the congregation name in the header of
// the list by congregation.
FontSpec arial(double pontos, bool negrito = false)
{
    return fonte("Arial", pontos, negrito);
}

// The church logo, stretched over the header's top-left corner.
Element logotipo(const QImage &logo, double largura, double altura)
{
    Element e = figura(logo, QRectF(0, 0, largura, altura));
    e.name = QStringLiteral("ppImageLogo");
    return e;
}

// A rule across the page.
Element regua(double top)
{
    // The rule spans from the left edge to 197.3, which is also the right edge the LOCAL column
    // runs to.
    return linha(0, top, 197.3);
}

// The two filtered lists: number, description and place of each asset.
struct Colunas
{
    double numero; // right edge of the number column, from its left
    double numeroLargura;
    double descricao;
    double descricaoLargura;
    // Left edge of LOCAL; its width is what remains up to 197.3 (150.5 leaves 46.8).
    double local;
};

// Detail bands are 5.0 high, with each field 4.2 high, set 0.5 below the band's top.
void detalheComLocal(ReportDefinition &def, const Colunas &c)
{
    const FontSpec arial10 = arial(10);
    def.detail.height = 5.0;
    def.detail.elements = {
        campo(QStringLiteral("NUMERO"), QRectF(c.numero, 0.5, c.numeroLargura, 4.2), arial10, Qt::black,
              HAlign::Right),
        campo(QStringLiteral("DESCRICAO"), QRectF(c.descricao, 0.5, c.descricaoLargura, 4.2), arial10),
        campo(QStringLiteral("LOCAL"), QRectF(c.local, 0.5, 197.3 - c.local, 4.2), arial10),
    };
}

// `em` goes to layoutReport together with the layout; the rows are read through a DatasetRowSource
// over `dados`.
ReportDocument imprime(const ReportDefinition &def, Dataset &dados, const QDateTime &em)
{
    DatasetRowSource linhas(dados);
    return layoutReport(def, {&linhas, {}}, em);
}

} // namespace

QImage carregaLogo()
{
    // The logo file named in the data folder, through AppPaths::dataFile.
    return carregaLogo(AppPaths::dataFile(QStringLiteral("logo.bmp")));
}

QImage carregaLogo(const QString &arquivo)
{
    QImageReader leitor(arquivo);
    QImage logo = leitor.read();
    // A null image means the read failed; the message then tells apart a file that is missing from
    // one that exists but cannot be read as a picture.
    if (logo.isNull())
        throw std::runtime_error(QStringLiteral("Não foi possível carregar o logotipo da igreja \"%1\": %2. "
                                                "Escolha o logotipo nos Dados da Igreja.")
                                     .arg(QFileInfo(arquivo).fileName(),
                                          QFileInfo::exists(arquivo)
                                              ? QStringLiteral("não é uma imagem")
                                              : QStringLiteral("arquivo não encontrado"))
                                     .toStdString());
    return logo;
}

// The general list has only number and description, with no rule and no LOCAL; the number box
// starts at 3.2 and is 12.7 wide, so it ends at 15.9.
ReportDefinition ppReport_Bens(const QImage &logo)
{
    ReportDefinition def = relatorio(QStringLiteral("Relatório Geral de Bens das Igrejas"));
    const FontSpec arial12 = arial(12);
    def.pageHeader.height = 31.0;
    def.pageHeader.elements = {
        logotipo(logo, 23.8, 21.4),
        rotulo(QStringLiteral("Relatório Geral de Bens das Igrejas"), QRectF(42.6, 7.0, 150, 7), arial(14)),
        rotulo(QStringLiteral("NÚMERO"), QRectF(1.9, 24.5, 20, 5.5), arial12),
        rotulo(QStringLiteral("DESCRIÇÃO"), QRectF(23.5, 24.5, 60, 5.5), arial12),
    };
    const FontSpec arial10 = arial(10);
    def.detail.height = 5.0;
    def.detail.elements = {
        campo(QStringLiteral("NUMERO"), QRectF(3.2, 0.5, 12.7, 4.2), arial10, Qt::black, HAlign::Right),
        campo(QStringLiteral("DESCRICAO"), QRectF(23.5, 0.5, 169.3, 4.2), arial10),
    };
    return def;
}

// Column edges here: number 0.0 to 16.9, description 21.4 to 148.4, place 150.5 to 197.3.
ReportDefinition ppReport_PorIgreja(const QImage &logo)
{
    ReportDefinition def = relatorio(QStringLiteral("Relatório de Bens por Igreja"));
    const FontSpec arial10 = arial(10);
    def.pageHeader.height = 33.0;
    def.pageHeader.elements = {
        logotipo(logo, 25.9, 21.2),
        rotulo(QStringLiteral("Relatório de Bens por Igreja"), QRectF(39.4, 3.0, 150, 8), arial(16)),
        campo(QStringLiteral("MINISTERIO"), QRectF(39.4, 12.5, 150, 6), arial(12, true)),
        rotulo(QStringLiteral("Código:"), QRectF(6.9, 26.0, 14, 4.5), arial10),
        rotulo(QStringLiteral("Descrição:"), QRectF(21.4, 26.0, 60, 4.5), arial10),
        regua(31.5),
    };
    detalheComLocal(def, {0.0, 16.9, 21.4, 127.0, 150.5});
    return def;
}

// The print date sits top right, from 167.3 to 197.3, right-aligned to the rule's end; the columns
// run from 2.9 to 20.4, from 22.2 to 135.7 and from 137.8 to 197.3.
ReportDefinition ppReport_PorDepto(const QImage &logo)
{
    const QString titulo = QStringLiteral("Relatório de Bens Patrimonias por Departamento");
    ReportDefinition def = relatorio(titulo);
    const FontSpec arial10 = arial(10);
    def.pageHeader.height = 31.0;
    def.pageHeader.elements = {
        logotipo(logo, 28.0, 19.6),
        rotulo(titulo, QRectF(39.2, 3.0, 125, 7), arial(14)),
        variavel(SystemVariable::PrintDate, QRectF(167.3, 0, 30, 3.5), arial(8), HAlign::Right),
        campo(QStringLiteral("DEPARTAMENTO"), QRectF(39.2, 12.0, 150, 5.5), arial(12)),
        rotulo(QStringLiteral("Código:"), QRectF(8.7, 24.0, 14, 4.5), arial10),
        rotulo(QStringLiteral("Descrição:"), QRectF(22.2, 24.0, 60, 4.5), arial10),
        regua(29.5),
    };
    detalheComLocal(def, {2.9, 17.5, 22.2, 113.5, 137.8});
    return def;
}

ReportDocument geral(Dataset &QueryBens, const QImage &logo, const QDateTime &em)
{
    // The query is closed before its statement changes, because the same Dataset is reused on
    // every run.
    QueryBens.close();
    QueryBens.setSql(BensPatrimoniais::sqlBens());
    return imprime(ppReport_Bens(logo), QueryBens, em);
}

ReportDocument porIgreja(Dataset &QueryBensPorIgreja, const QVariant &pIgreja, const QImage &logo,
                         const QDateTime &em)
{
    QueryBensPorIgreja.close();
    QueryBensPorIgreja.setSql(BensPatrimoniais::sqlBensPorIgreja());
    // The key is set after the statement that names :pIgreja.
    QueryBensPorIgreja.setParam(QStringLiteral("pIgreja"), pIgreja);
    return imprime(ppReport_PorIgreja(logo), QueryBensPorIgreja, em);
}

ReportDocument porDepto(Dataset &QueryBensDepto, const QVariant &pIgreja, const QVariant &pDepto,
                        const QImage &logo, const QDateTime &em)
{
    QueryBensDepto.close();
    QueryBensDepto.setSql(BensPatrimoniais::sqlBensDepto());
    QueryBensDepto.setParam(QStringLiteral("pIgreja"), pIgreja);
    QueryBensDepto.setParam(QStringLiteral("pDepto"), pDepto);
    return imprime(ppReport_PorDepto(logo), QueryBensDepto, em);
}

} // namespace RelBens
