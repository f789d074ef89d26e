#pragma once
// Small builders for report elements, shared by the reports of every
// subsystem: a label, a data field, an amount with its display format, a sum,
// a printed date or page number, a picture kept in the layout, a rule, and a
// report that may be exported from the preview. Positions in millimetres,
// fonts in points.
#include <ReportDefinition.h>

#include <functional>

class QPainter;

namespace ElementosDeRelatorio {

using report::Element;
using report::FontSpec;
using report::HAlign;
using report::ReportDefinition;
using report::SumScope;
using report::SystemVariable;

// Two decimals with thousands grouped, a leading minus when negative.
inline const QString kValor = QStringLiteral("#,0.00;-#,0.00");
// The currency symbol before the amount, a negative one in parentheses.
inline const QString kMoeda = QStringLiteral("R$ #,0.00;(R$ #,0.00)");
// The currency symbol before the amount, a minus before it when negative.
inline const QString kMoedaMenos = QStringLiteral("R$ #,0.00;-R$ #,0.00");

FontSpec fonte(const char *familia, double pontos, bool negrito = false, bool italico = false);
Element rotulo(const QString &texto, QRectF rect, const FontSpec &font, HAlign alinhamento = HAlign::Left);
Element campo(const QString &nome, QRectF rect, const FontSpec &font, QColor cor = Qt::black,
              HAlign alinhamento = HAlign::Left);
// A right-aligned amount.
Element valor(const QString &nome, QRectF rect, const FontSpec &font, QColor cor,
              const QString &formato = kValor);
Element soma(const QString &nome, QRectF rect, const FontSpec &font, QColor cor, SumScope escopo,
             const QString &formato = kValor);
// A value the report fills in as it prints (date, page number), in black.
Element variavel(SystemVariable qual, QRectF rect, const FontSpec &font, HAlign alinhamento = HAlign::Left);
// A picture stored with the layout, stretched to the rectangle.
Element figura(const QImage &imagem, QRectF rect);
// A picture the program draws for a layout with `desenha`, on a transparent
// square of `lado` pixels with smooth edges: the same on every print.
QImage desenho(int lado, const std::function<void(QPainter &)> &desenha);
// A horizontal rule.
Element linha(double left, double top, double width);
ReportDefinition relatorio(const QString &titulo);

} // namespace ElementosDeRelatorio
