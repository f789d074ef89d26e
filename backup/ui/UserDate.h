// Dates typed and shown in the Brazilian form (dd/MM/yyyy), whatever the
// system's locale.
#pragma once

#include <QDate>
#include <QString>

class QDateTime;

// The date the text names ("14/12/2026", "1/2/26"), or an invalid date.
QDate ReadUserDate(const QString &text);
// "14/12/2026 10:47".
QString ShowUserDate(const QDateTime &moment);

// Days since 30 December 1899, the engine's date form, for midnight of date.
double DateToEngineDate(const QDate &date);
