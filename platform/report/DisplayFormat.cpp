/*
 * Turns report values into display text. Numbers go through formatNumber: it splits the format
 * into ';' sections, reads each section into a NumberPattern and builds the digits with digitsOf.
 * Dates go through formatDateTime, which walks its format one run of a repeated letter at a time.
 * formatValue handles a field: it tries the value as a number first, then as a date through
 * dateTimeOf, and otherwise prints it as text. Every parser here skips separators and placeholders
 * inside quoted literals.
 */
#include "DisplayFormat.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace report {
namespace {

// Splits on ';' outside quoted literals.
QStringList sections(const QString &format)
{
    // Starting with one empty part lets the loop always append to last(). A trailing ';' leaves an
    // empty last section, which formatNumber treats as absent. Quote marks stay in the parts so
    // that unquoted can read them later.
    QStringList parts(QString{});
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            parts.append(QString{});
            continue;
        }
        parts.last().append(c);
    }
    return parts;
}

QString unquoted(const QString &literal)
{
    QString out;
    QChar quote;
    for (const QChar c : literal) {
        if (!quote.isNull() && c == quote)
            quote = QChar();
        else if (quote.isNull() && (c == u'"' || c == u'\''))
            quote = c;
        else
            out.append(c);
    }
    return out;
}

struct NumberPattern
{
    QString prefix;
    QString suffix;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool hasDigits = false; // a section of literals only prints just those
};

NumberPattern parsePattern(const QString &section)
{
    NumberPattern p;
    // The placeholder run goes from the first to the last '0'/'#' that is
    // not inside a quoted literal.
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        p.prefix = unquoted(section);
        return p;
    }
    p.hasDigits = true;
    p.prefix = unquoted(section.left(first));
    p.suffix = unquoted(section.mid(last + 1));
    bool afterPoint = false;
    // Every '0' before the point raises minIntegerDigits; after the point it raises both decimal
    // counts, and a '#' raises only maxDecimals. Example: "#,0.0#" gives minIntegerDigits 1,
    // minDecimals 1, maxDecimals 2, with thousands on.
    for (int i = first; i <= last; ++i) {
        const QChar c = section.at(i);
        if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            p.thousands = true;
        } else if (c == u'0') {
            afterPoint ? (++p.minDecimals, ++p.maxDecimals) : ++p.minIntegerDigits;
        } else if (c == u'#' && afterPoint) {
            ++p.maxDecimals;
        }
    }
    return p;
}

// Rounds to maxDecimals places, then splits the mantissa's digits. Padding to maxDecimals + 1
// keeps at least one integer digit. Example: 1234.5 under "#,0.00" has mantissa 123450, integer
// "1234" and fraction "50", and prints "1.234,50".
QString digitsOf(const Decimal &absValue, const NumberPattern &p)
{
    Decimal v = absValue.rescaled(p.maxDecimals);
    QString digits = QString::number(v.mantissa);
    digits = digits.rightJustified(p.maxDecimals + 1, u'0');
    QString integer = digits.left(digits.size() - p.maxDecimals);
    QString fraction = digits.right(p.maxDecimals);
    // Drops zero places that '#' made optional: 2.50 prints "2,5" under "0.##" but "2,50" under
    // "0.00".
    while (fraction.size() > p.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    // Leading zeros go, and only the '0' placeholders bring them back. So 0.3 under "#.##" has an
    // empty integer and prints ",3".
    integer.remove(QRegularExpression(QStringLiteral("^0+")));
    if (integer.size() < p.minIntegerDigits)
        integer = integer.rightJustified(p.minIntegerDigits, u'0');
    if (p.thousands) {
        for (int i = int(integer.size()) - 3; i > 0; i -= 3)
            integer.insert(i, kThousandsSeparator);
    }
    QString out = integer;
    if (!fraction.isEmpty())
        out += kDecimalSeparator + fraction;
    return out.isEmpty() ? QStringLiteral("0") : out;
}

// Used when the format is empty or blank. Trailing decimal zeros are trimmed: 12.500 prints "12,5"
// and 3.000 prints "3". The contains check keeps the zeros of an integer such as 100.
QString plainNumber(const Decimal &value)
{
    QString text = value.toString();
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text.replace(u'.', kDecimalSeparator);
}

const std::array<const char *, 12> kMonthNames = {"janeiro",  "fevereiro", "março",    "abril",
                                                  "maio",     "junho",     "julho",    "agosto",
                                                  "setembro", "outubro",   "novembro", "dezembro"};
const std::array<const char *, 7> kDayNames = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                               "sexta-feira",   "sábado",      "domingo"};

// One run of a date format letter: "d" 7, "dd" 07, "ddd" sáb, "dddd" sábado.
QString datePart(int run, int value, const char *name = nullptr)
{
    if (name && run >= 3) {
        const QString full = QString::fromUtf8(name);
        return run >= 4 ? full : full.left(3);
    }
    return run >= 2 ? QString::number(value).rightJustified(2, u'0') : QString::number(value);
}

} // namespace

QString formatNumber(const Decimal &value, const QString &format)
{
    if (format.trimmed().isEmpty())
        return plainNumber(value);
    const QStringList parts = sections(format);
    Decimal absValue = value;
    if (absValue.mantissa < 0)
        absValue.mantissa = -absValue.mantissa;
    // What rounds to zero in the places shown is zero: it takes the zero
    // section, and a negative amount that small prints without a sign
    // ("0,00", never "-0,00"), whichever section would have drawn it.
    const NumberPattern positive = parsePattern(parts.at(0));
    // The test always uses the positive section's places. So -0.004 under "0.00" rescales to 0: it
    // takes the zero section if there is one, and otherwise prints "0,00" with no sign.
    const bool showsZero = absValue.rescaled(positive.maxDecimals).isZero();
    if (showsZero && parts.size() > 2 && !parts.at(2).isEmpty()) {
        const NumberPattern zero = parsePattern(parts.at(2));
        return zero.prefix + (zero.hasDigits ? digitsOf(absValue, zero) : QString()) + zero.suffix;
    }

    const bool negative = value.isNegative() && !showsZero;
    // An empty or missing negative section falls back to the positive pattern with '-' before its
    // prefix. So -5 prints "-5,00" under "0.00" and "(5,00)" under "0.00;(0.00)".
    const bool negativeSection = negative && parts.size() > 1 && !parts.at(1).isEmpty();
    const NumberPattern p = negativeSection ? parsePattern(parts.at(1)) : positive;
    const QString digits = p.hasDigits ? digitsOf(absValue, p) : QString();
    return (negative && !negativeSection ? QStringLiteral("-") : QString()) + p.prefix + digits + p.suffix;
}

QString formatDateTime(const QDateTime &value, const QString &format)
{
    const QString f = format.isEmpty() ? kShortDateFormat : format;
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool lastWasHour = false;
    // Letters are compared in lower case, so "DD" works like "dd". Anything that is not a field,
    // such as '/' or ':', is copied as it stands.
    for (int i = 0; i < f.size();) {
        const QChar c = f.at(i).toLower();
        int run = 1;
        while (i + run < f.size() && f.at(i + run).toLower() == c)
            ++run;
        switch (c.unicode()) {
        case u'"':
        case u'\'': {
            // A literal is copied without its quotes. An unclosed quote takes the rest of the
            // format as literal.
            const int end = int(f.indexOf(f.at(i), i + 1));
            out += f.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? int(f.size()) : end + 1;
            continue;
        }
        case u'd':
            out += datePart(run, date.day(), kDayNames[date.dayOfWeek() - 1]);
            break;
        case u'm':
            // 'm' means minutes only when the last letter read was 'h'. Separators do not reset
            // this, so "hh:mm" prints minutes, while in "hh:nn dd/mm" the 'd' makes 'm' the month
            // again.
            out += lastWasHour ? datePart(std::min(run, 2), time.minute())
                               : datePart(run, date.month(), kMonthNames[date.month() - 1]);
            break;
        case u'y':
            // One or two letters print the year's last two digits; three or more print the full
            // year, padded to four.
            out += run <= 2 ? datePart(2, date.year() % 100)
                            : QString::number(date.year()).rightJustified(4, u'0');
            break;
        case u'h':
            out += datePart(std::min(run, 2), time.hour());
            break;
        case u'n':
            out += datePart(std::min(run, 2), time.minute());
            break;
        case u's':
            out += datePart(std::min(run, 2), time.second());
            break;
        default:
            out += f.mid(i, run);
            break;
        }
        if (c == u'h')
            lastWasHour = true;
        else if (c.isLetter())
            lastWasHour = false;
        i += run;
    }
    return out;
}

QDateTime dateTimeOf(const QVariant &value, bool *hasTime)
{
    if (hasTime)
        *hasTime = false;
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        if (hasTime)
            *hasTime = true;
        return value.toDateTime();
    case QMetaType::QString: {
        // Most texts are names and phones: look at the shape before the pattern.
        const QString text = value.toString();
        // A cheap shape test runs before the regular expression: text under ten characters,
        // without '-' at index 4, or not starting with a digit is rejected.
        if (text.size() < 10 || text.at(4) != u'-' || !text.at(0).isDigit())
            return {};
        static const QRegularExpression iso(
            QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}:\\d{2}(?::\\d{2})?))?$"));
        const auto m = iso.match(text);
        if (!m.hasMatch())
            return {};
        const QDate d = QDate::fromString(m.captured(1), Qt::ISODate);
        QTime t(0, 0);
        if (!m.captured(2).isEmpty()) {
            t = QTime::fromString(m.captured(2), m.captured(2).size() == 5 ? "HH:mm" : "HH:mm:ss");
            if (hasTime)
                *hasTime = true;
        }
        // Text of the right shape but with an impossible date, such as "2024-02-30", yields an
        // invalid QDateTime, so the value is not treated as a date.
        return d.isValid() && t.isValid() ? QDateTime(d, t) : QDateTime();
    }
    default:
        return {};
    }
}

QString formatValue(const QVariant &value, const QString &format, bool blankWhenZero)
{
    if (value.isNull() || !value.isValid())
        return {};
    // Numbers are tried first, so a numeric value never reaches dateTimeOf. blankWhenZero tests
    // the exact value: 0.001 is not zero, so under "0.00" it prints "0,00".
    if (const auto number = Decimal::fromVariant(value)) {
        if (blankWhenZero && number->isZero())
            return {};
        return formatNumber(*number, format);
    }
    if (const QDateTime dt = dateTimeOf(value); dt.isValid())
        return formatDateTime(dt, format);
    return value.toString();
}

} // namespace report
