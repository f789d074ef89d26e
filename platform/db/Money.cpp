/*
 * Parses, prints and does checked arithmetic on Money's raw count of ten-thousandths. Every sum,
 * difference, product and negation is checked and throws std::overflow_error with outOfRangeText()
 * instead of wrapping. parse builds the raw count through the same checks and turns that exception
 * into an empty result with the outOfRange flag set. toString rounds the raw count to the
 * requested places and groups thousands with dots.
 */
#include "Money.h"

#include <QList>

#include <limits>
#include <stdexcept>

namespace {

constexpr int MaxDecimals = 4;

[[noreturn]] void throwOverflow()
{
    // It reaches the user through the handler guard (a total of entries
    // stored before amounts had a limit).
    throw std::overflow_error(Money::outOfRangeText().toStdString());
}

std::int64_t checkedAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result))
        throwOverflow();
    return result;
}

std::int64_t checkedMul(std::int64_t a, std::int64_t b)
{
    std::int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        throwOverflow();
    return result;
}

// Strips a leading "R$" (with or without a blank after it).
QStringView withoutCurrencySymbol(QStringView text)
{
    if (text.startsWith(u"R$"))
        return text.mid(2).trimmed();
    return text;
}

// Whole part "1.234.567" or "1234567" into its digits; nullopt when dots do
// not group thousands.
std::optional<QString> wholeDigits(QStringView whole)
{
    if (!whole.contains(u'.'))
        return whole.toString();
    const auto groups = whole.split(u'.');
    QString digits;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const qsizetype size = groups[i].size();
        // The first group takes one to three digits and each later one exactly three, so
        // "1.234.567" passes while "12.34" or ".123" give nullopt.
        if (i == 0 ? (size < 1 || size > 3) : size != 3)
            return std::nullopt;
        digits += groups[i];
    }
    return digits;
}

bool allDigits(QStringView text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

QString Money::outOfRangeText()
{
    return QStringLiteral("O resultado passa do maior valor que o programa calcula (%1).")
        .arg(fromRaw(std::numeric_limits<std::int64_t>::max()).toString());
}

Money Money::fromCents(std::int64_t cents)
{
    // A centavo is Scale / 100 = 100 raw units, so fromCents(1050) holds 105000.
    return Money(checkedMul(cents, Scale / 100));
}

std::optional<Money> Money::parse(QStringView text, bool *outOfRange)
{
    if (outOfRange)
        *outOfRange = false;
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(u'-')) {
        negative = true;
        text = text.mid(1).trimmed();
    }
    text = withoutCurrencySymbol(text);
    // A minus after the symbol, as in "R$ -3,00", counts only when none came before it, so "-R$
    // -3" keeps the second minus in the text and fails the digit check.
    if (text.startsWith(u'-') && !negative) {
        negative = true;
        text = text.mid(1).trimmed();
    }

    const qsizetype comma = text.indexOf(u',');
    const QStringView wholeText = comma < 0 ? text : text.left(comma);
    const QStringView fraction = comma < 0 ? QStringView() : text.mid(comma + 1);
    if (comma >= 0 && (fraction.isEmpty() || fraction.size() > MaxDecimals))
        return std::nullopt;
    if (!allDigits(fraction))
        return std::nullopt;

    const std::optional<QString> whole = wholeDigits(wholeText);
    // A lone fraction such as ",5" passes as 0,5 because an empty whole part adds nothing; only
    // text with neither part is rejected.
    if (!whole || !allDigits(*whole) || (whole->isEmpty() && fraction.isEmpty()))
        return std::nullopt;

    try {
        std::int64_t raw = 0;
        // Trace for "1.234,5": the whole digits "1234" give raw 1234, times Scale is 12340000, and
        // the fraction digit 5 at unit 1000 adds 5000, so raw is 12345000.
        for (QChar c : *whole)
            raw = checkedAdd(checkedMul(raw, 10), c.unicode() - u'0');
        raw = checkedMul(raw, Scale);
        std::int64_t unit = Scale;
        for (QChar c : fraction) {
            unit /= 10;
            raw = checkedAdd(raw, (c.unicode() - u'0') * unit);
        }
        return Money(negative ? -raw : raw);
    } catch (const std::overflow_error &) {
        if (outOfRange)
            *outOfRange = true;
        return std::nullopt;
    }
}

QString Money::toString(int decimals) const
{
    if (decimals < 0 || decimals > MaxDecimals)
        decimals = 2;
    std::int64_t divisor = 1;
    for (int i = decimals; i < MaxDecimals; ++i)
        divisor *= 10;

    // Work on the magnitude as unsigned so the most negative amount prints too.
    const bool negative = m_raw < 0;
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(m_raw) : static_cast<std::uint64_t>(m_raw);
    const std::uint64_t udiv = static_cast<std::uint64_t>(divisor);
    std::uint64_t scaled = magnitude / udiv;
    // Rounds half away from zero on the magnitude: 1234,5678 at two places has divisor 100, scaled
    // 123456 and remainder 78 ≥ 50, so it prints "1.234,57". With four decimals udiv is 1 and
    // nothing is rounded.
    if (magnitude % udiv >= (udiv + 1) / 2 && udiv > 1)
        ++scaled;

    std::uint64_t unitsPerWhole = 1;
    for (int i = 0; i < decimals; ++i)
        unitsPerWhole *= 10;
    const QString wholeDigits = QString::number(scaled / unitsPerWhole);

    QString result;
    for (qsizetype i = 0; i < wholeDigits.size(); ++i) {
        // A dot goes before each digit that leaves a multiple of three digits to its right:
        // "1234567" becomes "1.234.567".
        if (i > 0 && (wholeDigits.size() - i) % 3 == 0)
            result += u'.';
        result += wholeDigits[i];
    }
    if (decimals > 0)
        result += u',' + QString::number(scaled % unitsPerWhole).rightJustified(decimals, u'0');
    // The sign is dropped when rounding reaches zero, so -0,004 prints "0,00", not "-0,00".
    if (negative && scaled != 0)
        result.prepend(u'-');
    return result;
}

Money Money::operator-() const
{
    if (m_raw == std::numeric_limits<std::int64_t>::min())
        throwOverflow();
    return Money(-m_raw);
}

Money &Money::operator+=(Money other)
{
    m_raw = checkedAdd(m_raw, other.m_raw);
    return *this;
}

Money &Money::operator-=(Money other)
{
    std::int64_t result = 0;
    if (__builtin_sub_overflow(m_raw, other.m_raw, &result))
        throwOverflow();
    m_raw = result;
    return *this;
}

Money &Money::operator*=(std::int64_t factor)
{
    m_raw = checkedMul(m_raw, factor);
    return *this;
}
