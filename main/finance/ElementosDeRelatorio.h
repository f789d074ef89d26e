#pragma once
// Small builders for the finance reports' elements: a label, a data field,
// an amount with its display format, a sum, a rule, and a report that may be
// exported from the preview. Positions in millimetres, fonts in points.
#include <ReportDefinition.h>

namespace ElementosDeRelatorio {

using report::Element;
using report::FontSpec;
using report::HAlign;
using report::ReportDefinition;
using report::SumScope;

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
Element valor(const QString &nome, QRectF rect, const FontSpec &font, QColor cor, const QString &formato = kValor);
Element soma(const QString &nome, QRectF rect, const FontSpec &font, QColor cor, SumScope escopo,
             const QString &formato = kValor);
// A horizontal rule.
Element linha(double left, double top, double width);
ReportDefinition relatorio(const QString &titulo);

} // namespace ElementosDeRelatorio
