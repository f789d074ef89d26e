#include "UserDate.h"

#include <QDateTime>

// Dates are typed the Brazilian way whatever the system's locale: day,
// month, year, with or without leading zeros; a two-digit year is 20yy.
QDate ReadUserDate(const QString &text)
{
    const QString typed = text.trimmed();
    for (const char *format : {"d/M/yyyy", "d/M/yy"}) {
        QDate date = QDate::fromString(typed, QLatin1String(format));
        if (date.isValid()) {
            if (date.year() < 1950 && QLatin1String(format).endsWith(QLatin1String("/yy")))
                date = date.addYears(100);
            return date;
        }
    }
    return {};
}

QString ShowUserDate(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

double DateToEngineDate(const QDate &date)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}
