/*
 * Defines the member list reports on one shared design and prints them over a search's statement.
 * monta turns a Modelo into a title, a page header with one caption per Coluna and a rule, a
 * detail row of fields, and a footer with print time and page count. relatorio picks each page's
 * Modelo and adds its extras. imprime copies the search's statement into a LinhasDoComando, so
 * rows are read as the layout asks for them.
 */
#include "RelConsultas.h"

#include "ElementosDeRelatorio.h"
#include "LinhasDoComando.h"

#include <ReportLayout.h>

#include <QPainter>

namespace RelConsultas {
namespace {

using namespace report;

const QColor kMarinho(0x00, 0x00, 0x80);
const QColor kCinza(0x80, 0x80, 0x80);

using namespace ElementosDeRelatorio;

FontSpec times(double pontos, bool negrito = true, bool italico = true)
{
    // Bold italic unless told otherwise; the footer asks for plain text with false, false.
    return fonte("Times New Roman", pontos, negrito, italico);
}

Element emCor(Element e, QColor cor)
{
    e.color = cor;
    return e;
}

Element regua(double top, double largura, QColor cor)
{
    Element e = linha(0, top, largura);
    e.penColor = cor;
    return e;
}

// One column: its caption's left edge, the value's field and left edge
// (the caption's when negative), the value's width (up to the next column
// when zero) and its display format.
struct Coluna
{
    const char *legenda;
    double esquerda;
    const char *campo;
    // Negative means the value starts at the caption's left edge.
    double esquerdaValor = -1;
    // Zero means the value runs up to the next column.
    double largura = 0;
    const char *formato = "";
};

struct Modelo
{
    const char *titulo;
    Orientation orientacao = Orientation::Portrait;
    // Becomes allowFileExport.
    bool arquivo = false;
    double tamanhoLegenda = 11;
    double alturaTitulo = 10.8;
    QList<Coluna> colunas;
};

// The birthday list's title picture: stored with the report, the same on
// every print.
QImage figuraAniversarios()
{
    return desenho(64, [](QPainter &p) {
        p.setPen(QPen(kMarinho, 3));
        p.setBrush(QColor(0xDF, 0xEF, 0xFF));
        p.drawRoundedRect(QRectF(4, 18, 56, 40), 6, 6);
        p.drawLine(QPointF(32, 4), QPointF(32, 18));
    });
}

ReportDefinition monta(const Modelo &m)
{
    ReportDefinition def;
    def.name = QString::fromUtf8(m.titulo);
    def.page.orientation = m.orientacao;
    def.allowFileExport = m.arquivo;
    // Depends on the page orientation, so in landscape the last column and every rule stretch
    // further.
    const double largura = def.page.printableWidth();

    def.title.height = m.alturaTitulo;
    def.title.elements = {emCor(rotulo(def.name, QRectF(1.3, 1.0, 170, 8.8), times(20)), kMarinho)};

    const FontSpec legenda = times(m.tamanhoLegenda);
    const FontSpec arial8 = fonte("Arial", 8);
    def.pageHeader.height = 7.4;
    def.detail.height = 6.1;
    for (qsizetype i = 0; i < m.colunas.size(); ++i) {
        const Coluna &c = m.colunas.at(i);
        // The last column's caption and value reach the printable width.
        const double proxima = i + 1 < m.colunas.size() ? m.colunas.at(i + 1).esquerda : largura;
        const double esquerdaValor = c.esquerdaValor >= 0 ? c.esquerdaValor : c.esquerda;
        // In "Relatório por Datas", "Nome" starts at 1.3 and the next column at 74.3. Its value is
        // then 74.3 - 1.3 - 1 = 72.0 mm wide, and its caption is 72.5 mm wide.
        const double larguraValor = c.largura > 0 ? c.largura : proxima - esquerdaValor - 1;
        def.pageHeader.elements.append(
            emCor(rotulo(QString::fromUtf8(c.legenda), QRectF(c.esquerda, 1.2, proxima - c.esquerda - 0.5, 5),
                         legenda),
                  kMarinho));
        Element valor = campo(QString::fromUtf8(c.campo), QRectF(esquerdaValor, 1.0, larguraValor, 4.2),
                              arial8, Qt::black);
        valor.format = QString::fromLatin1(c.formato);
        def.detail.elements.append(valor);
    }
    // Drawn at 6.9 mm, under the captions and inside the header's 7.4 mm.
    def.pageHeader.elements.append(regua(6.9, largura, kMarinho));

    def.pageFooter.height = 6.5;
    const FontSpec rodape = times(9, false, false);
    // A grey rule, then the print time at the left and the page count right-aligned against the
    // printable width.
    def.pageFooter.elements = {
        regua(0.5, largura, kCinza),
        emCor(variavel(SystemVariable::PrintDateTime, QRectF(1.3, 1.5, 60, 4), rodape), kMarinho),
        emCor(variavel(SystemVariable::PageOfPages, QRectF(largura - 60, 1.5, 60, 4), rodape, HAlign::Right),
              kMarinho)};
    return def;
}

} // namespace

ReportDefinition relatorio(Pagina pagina)
{
    switch (pagina) {
    case Pagina::Grupos: {
        ReportDefinition def =
            monta({"Relatório por Grupos",
                   Orientation::Portrait,
                   true,
                   11,
                   10.8,
                   {{"Nome:", 1.3, "NOME", 4.5, 80.4}, {"Congregação:", 86.3, "MINISTERIO", -1, 80.4}}});
        const double largura = def.page.printableWidth();
        // Prepended, so these extra rules come before the elements monta added.
        def.title.elements.prepend(regua(0, largura, kMarinho));
        def.pageHeader.elements.prepend(regua(0.4, largura, kMarinho));
        // Rows are grouped on NOME_GRUPO, and a group band shows that field.
        Group grupo;
        grupo.field = QStringLiteral("NOME_GRUPO");
        grupo.header.height = 6.3;
        grupo.header.elements = {campo(QStringLiteral("NOME_GRUPO"), QRectF(1.3, 1.0, 120, 4.8),
                                       times(10, true, false), kMarinho)};
        def.groups = {grupo};
        return def;
    }
    case Pagina::Aniversariantes: {
        // The taller title (15.3) makes room for the picture appended below, which runs from 1.0
        // to 14.2 mm.
        ReportDefinition def = monta({"Aniversariantes",
                                      Orientation::Portrait,
                                      false,
                                      11,
                                      15.3,
                                      {{"Dia/Mês", 1.3, "DATA_NASC", -1, 25.4, "dd/mm"},
                                       {"Nome", 28.0, "NOME", -1, 96.3},
                                       {"Celular", 125.7, "CELULAR", -1, 69.1}}});
        def.title.elements.append(figura(figuraAniversarios(), QRectF(179.4, 1.0, 13.2, 13.2)));
        return def;
    }
    case Pagina::Parametrizado:
        return monta({"Relatório Parametrizado",
                      Orientation::Landscape,
                      false,
                      11,
                      10.8,
                      {{"NOME", 1.3, "NOME"},
                       {"NOME_GRUPO", 58.2, "NOME_GRUPO"},
                       {"MINISTERIO", 99.5, "MINISTERIO"},
                       {"CELULAR", 156.4, "CELULAR"},
                       {"DATA ADMISSÃO:", 197.9, "DATA_ADMISSAO", 197.1, 38, "dd/mm/yyyy"},
                       {"DATA DESLIGAMENTO:", 238.0, "DATA_DESATIVADO", 238.7, 40, "dd/mm/yyyy"}}});
    case Pagina::PorDatas:
        return monta({"Relatório por Datas",
                      Orientation::Portrait,
                      false,
                      9,
                      10.8,
                      {{"Nome", 1.3, "NOME"},
                       {"Tratamento", 74.3, "TRATAMENTO"},
                       {"Data Btismo", 127.0, "DATA_BATISMO", -1, 0, "dd/mm/yyyy"},
                       {"Data Admissão", 148.4, "DATA_ADMISSAO", -1, 0, "dd/mm/yyyy"},
                       {"Data Casamento", 171.4, "DATA_CASAMENTO", -1, 0, "dd/mm/yyyy"}}});
    case Pagina::Geral:
        return monta({"Relatório Geral",
                      Orientation::Landscape,
                      true,
                      11,
                      10.8,
                      {{"NOME", 1.3, "NOME"},
                       {"CELULAR", 58.2, "CELULAR"},
                       {"NOME_GRUPO", 99.5, "NOME_GRUPO"},
                       {"MINISTERIO", 140.8, "MINISTERIO"},
                       {"DATA ADMISSÃO:", 198.2, "DATA_ADMISSAO", 198.7, 38, "dd/mm/yyyy"},
                       {"DATA DESLIGAMENTO:", 238.3, "DATA_DESATIVADO", 238.9, 40, "dd/mm/yyyy"}}});
    case Pagina::PorBairro:
        return monta({"Relatório por Bairro",
                      Orientation::Portrait,
                      false,
                      11,
                      10.8,
                      {{"NOME", 1.3, "NOME", -1, 60.6},
                       {"ENDERECO", 63.2, "ENDERECO", -1, 43.4},
                       {"BAIRRO", 108.0, "BAIRRO", -1, 43.4},
                       {"CIDADE", 152.7, "CIDADE", -1, 43.4}}});
    }
    // Reached only for a value outside the enumerators, giving an empty definition.
    return {};
}

ReportDocument imprime(Pagina pagina, Database &database, const ConsultasMembros::Busca &busca,
                       const QDateTime &em)
{
    ComandoSql comando{busca.sql, {}};
    // Copied pair by pair into a hash, so a name given twice keeps its last value.
    for (const auto &[nome, valor] : busca.parametros)
        comando.parametros.insert(nome, valor);
    // The statement runs only when the layout calls first(), not here.
    LinhasDoComando linhas(database, std::move(comando));
    return layoutReport(relatorio(pagina), {&linhas, {}}, em);
}

} // namespace RelConsultas
