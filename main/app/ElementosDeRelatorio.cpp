/*
 * Implements the report element builders declared in the header. Each builder starts from a
 * default Element and sets only what its kind needs. valor, soma and variavel are built on campo
 * or rotulo and then change the kind or add a format, so they keep the alignment and colour chosen
 * there.
 */
#include "ElementosDeRelatorio.h"

#include <QPainter>

namespace ElementosDeRelatorio {

using report::ElementKind;

FontSpec fonte(const char *familia, double pontos, bool negrito, bool italico)
{
    return {QString::fromLatin1(familia), pontos, negrito, italico};
}

namespace {

Element elemento(ElementKind kind, const QString &textoOuCampo, QRectF rect, const FontSpec &font, QColor cor,
                 HAlign alinhamento)
{
    Element e;
    e.kind = kind;
    (kind == ElementKind::Label ? e.text : e.field) = textoOuCampo;
    e.rect = rect;
    e.font = font;
    e.color = cor;
    e.hAlign = alinhamento;
    return e;
}

} // namespace

Element rotulo(const QString &texto, QRectF rect, const FontSpec &font, HAlign alinhamento)
{
    return elemento(ElementKind::Label, texto, rect, font, Qt::black, alinhamento);
}

Element campo(const QString &nome, QRectF rect, const FontSpec &font, QColor cor, HAlign alinhamento)
{
    return elemento(ElementKind::Field, nome, rect, font, cor, alinhamento);
}

Element valor(const QString &nome, QRectF rect, const FontSpec &font, QColor cor, const QString &formato)
{
    Element e = campo(nome, rect, font, cor, HAlign::Right);
    e.format = formato;
    return e;
}

Element soma(const QString &nome, QRectF rect, const FontSpec &font, QColor cor, SumScope escopo,
             const QString &formato)
{
    // Built from valor, so a sum is right-aligned and carries its display format.
    Element e = valor(nome, rect, font, cor, formato);
    e.kind = ElementKind::Sum;
    e.scope = escopo;
    return e;
}

Element variavel(SystemVariable qual, QRectF rect, const FontSpec &font, HAlign alinhamento)
{
    // Built as an empty black label, then turned into a system variable.
    Element e = rotulo({}, rect, font, alinhamento);
    e.kind = ElementKind::SystemVariable;
    e.variable = qual;
    return e;
}

Element figura(const QImage &imagem, QRectF rect)
{
    Element e;
    e.kind = ElementKind::Image;
    e.imageSource = report::ImageSource::Embedded;
    e.image = imagem;
    e.rect = rect;
    return e;
}

QImage desenho(int lado, const std::function<void(QPainter &)> &desenha)
{
    QImage imagem(lado, lado, QImage::Format_ARGB32);
    // Pixels the drawing does not touch stay transparent.
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    desenha(p);
    return imagem;
}

Element linha(double left, double top, double width)
{
    Element e;
    e.kind = ElementKind::Line;
    // The rule has zero height and runs width millimetres to the right from (left, top).
    e.rect = QRectF(left, top, width, 0);
    return e;
}

ReportDefinition relatorio(const QString &titulo)
{
    ReportDefinition def;
    def.name = titulo;
    def.allowFileExport = true;
    return def;
}

} // namespace ElementosDeRelatorio
