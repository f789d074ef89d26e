// Dates typed by the user, in the short date form of the user's locale.
#pragma once

#include <QDate>
#include <QString>

// The date the text names, or an invalid date. The locale's short form is
// accepted with a two- or four-digit year.
QDate ReadUserDate(const QString &text);

// Days since 30 December 1899, the engine's date form, for midnight of date.
double DateToEngineDate(const QDate &date);
