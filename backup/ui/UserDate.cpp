#include "UserDate.h"

#include <QLocale>

QDate ReadUserDate(const QString &text)
{
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    QDate date = locale.toDate(text.trimmed(), format);
    if (!date.isValid() && !format.contains(QLatin1String("yyyy"))) {
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        date = locale.toDate(text.trimmed(), format);
    }
    return date;
}

double DateToEngineDate(const QDate &date)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}
