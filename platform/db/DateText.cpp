/*
 * Converts dates between the ISO text kept in the database and the dd/MM/yyyy text users see.
 * Every parser trims blanks first and returns an invalid QDate or QDateTime for text it rejects,
 * and an invalid input date gives an empty string.
 */
#include "DateText.h"

#include <QRegularExpression>

namespace DateText {

QString toIso(const QDate &date)
{
    return date.isValid() ? date.toString(u"yyyy-MM-dd") : QString();
}

QString toIso(const QDateTime &dateTime)
{
    return dateTime.isValid() ? dateTime.toString(u"yyyy-MM-dd HH:mm:ss") : QString();
}

QDateTime dateTimeFromIso(const QString &text)
{
    // Seconds are optional: "2024-03-01T14:05" leaves group 6 empty, whose toInt() is 0, giving
    // 14:05:00.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?$)"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return {};
    if (match.captured(4).isEmpty())
        return QDateTime(date, QTime(0, 0));
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    return time.isValid() ? QDateTime(date, time) : QDateTime();
}

QDate dateFromIso(const QString &text)
{
    return dateTimeFromIso(text).date();
}

QString toBr(const QDate &date)
{
    return date.isValid() ? date.toString(u"dd/MM/yyyy") : QString();
}

QDate fromBr(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{2})/(\d{2})/(\d{4})$)"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    // QDate rejects a day the calendar lacks, so "31/02/2024" matches the pattern yet gives an
    // invalid date.
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

} // namespace DateText
