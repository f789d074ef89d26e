#pragma once
// Display formats of report fields, in the notation report layouts have
// always used: "#,0.00;-#,0.00" for numbers (positive;negative;zero sections,
// '0' a digit always shown, '#' a digit shown when significant, ',' thousands
// separators, '.' the decimal point) and "dd/mm/yyyy hh:nn" for dates
// ('m' after 'h' is minutes). Separators are the Brazilian ones.
#include "Decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace report {

QString formatNumber(const Decimal &value, const QString &format);
QString formatDateTime(const QDateTime &value, const QString &format);

// The date (or date and time) a value holds: QDate, QDateTime or ISO text
// ("2024-03-01", "2024-03-01 10:20:00"). Invalid for anything else.
QDateTime dateTimeOf(const QVariant &value, bool *hasTime = nullptr);

// The text a data field prints: numbers through formatNumber, dates through
// formatDateTime (the short date when no format is given), other values as
// text. blankWhenZero prints nothing for a numeric zero.
QString formatValue(const QVariant &value, const QString &format, bool blankWhenZero = false);

inline constexpr char16_t kDecimalSeparator = u',';
inline constexpr char16_t kThousandsSeparator = u'.';
inline const QString kShortDateFormat = QStringLiteral("dd/mm/yyyy");
inline const QString kDateTimeFormat = QStringLiteral("dd/mm/yyyy hh:nn:ss");

} // namespace report
