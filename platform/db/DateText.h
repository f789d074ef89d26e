#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates live in the database as ISO text ("2024-03-01", or with the time
// "2024-03-01 14:05:00") so that comparisons and ORDER BY work on the text;
// users type and read them as dd/MM/yyyy.
namespace DateText {

QString toIso(const QDate &date); // "" for an invalid date (stored as NULL by callers)
QString toIso(const QDateTime &dateTime); // "yyyy-MM-dd HH:mm:ss"

// Accepts "yyyy-MM-dd" and "yyyy-MM-dd HH:mm[:ss]" (a 'T' may separate the
// parts); anything else gives an invalid date.
QDate dateFromIso(const QString &text);
QDateTime dateTimeFromIso(const QString &text);

QString toBr(const QDate &date); // "dd/MM/yyyy"; "" for an invalid date
// Strict dd/MM/yyyy with a real calendar day; anything else is invalid.
QDate fromBr(const QString &text);

} // namespace DateText
