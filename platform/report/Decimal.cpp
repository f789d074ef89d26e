#include "Decimal.h"
#include "ReportError.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace report {
namespace {

// Sums and rescaling must never wrap round silently: a wrong total that looks
// plausible is worse than a report that refuses to print.
[[noreturn]] void tooLarge()
{
    throw ReportError(QStringLiteral("Valor numérico grande demais para o relatório."));
}

std::int64_t times(std::int64_t a, std::int64_t b)
{
    std::int64_t result;
    if (__builtin_mul_overflow(a, b, &result))
        tooLarge();
    return result;
}

std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p = times(p, 10);
    return p;
}

// The same number with no trailing zero decimals, so that adding it to a
// large amount does not need more digits than the amounts have.
Decimal trimmed(Decimal d)
{
    while (d.scale > 0 && d.mantissa % 10 == 0) {
        d.mantissa /= 10;
        --d.scale;
    }
    return d;
}

} // namespace

Decimal Decimal::fromDouble(double value)
{
    // A double holds 15 significant decimal digits faithfully: that is what
    // a user typed or the database stored ("0.3"). The digits beyond are
    // binary noise (0.1 + 0.2 is 0.30000000000000004) that would give sums
    // 17 decimals and no room left for the whole part.
    if (!std::isfinite(value) || value == 0.0)
        return {};
    const int wholeDigits = int(std::floor(std::log10(std::abs(value)))) + 1;
    const int decimals = std::clamp(15 - wholeDigits, 0, 18);
    const auto exact = parse(QString::number(value, 'f', decimals));
    if (!exact)
        tooLarge();
    return trimmed(*exact);
}

std::optional<Decimal> Decimal::parse(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*([-+]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QString whole = match.captured(2);
    QString fraction = match.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    while (fraction.size() > 18 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction.size() > 18 || whole.size() + fraction.size() > 18)
        return std::nullopt; // would not fit exactly in 64 bits
    bool ok = true;
    const std::int64_t digits = (whole + fraction).isEmpty() ? 0 : (whole + fraction).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    Decimal d;
    d.scale = int(fraction.size());
    d.mantissa = match.captured(1) == QLatin1String("-") ? -digits : digits;
    return d;
}

std::optional<Decimal> Decimal::fromVariant(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return Decimal{value.toLongLong(), 0};
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return Decimal{std::int64_t(value.toULongLong()), 0};
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    default:
        return std::nullopt;
    }
}

Decimal Decimal::rescaled(int newScale) const
{
    if (newScale >= scale)
        return {times(mantissa, pow10(newScale - scale)), newScale};
    const std::int64_t divisor = pow10(scale - newScale);
    std::int64_t q = mantissa / divisor;
    const std::int64_t r = mantissa % divisor;
    if (std::llabs(r) * 2 >= divisor)
        q += mantissa < 0 ? -1 : 1;
    return {q, newScale};
}

Decimal Decimal::operator+(const Decimal &other) const
{
    const int s = std::max(scale, other.scale);
    std::int64_t sum;
    if (__builtin_add_overflow(rescaled(s).mantissa, other.rescaled(s).mantissa, &sum))
        tooLarge();
    return {sum, s};
}

double Decimal::toDouble() const
{
    return double(mantissa) / double(pow10(scale));
}

QString Decimal::toString() const
{
    QString digits = QString::number(std::llabs(mantissa));
    if (scale > 0) {
        digits = digits.rightJustified(scale + 1, QLatin1Char('0'));
        digits.insert(digits.size() - scale, QLatin1Char('.'));
    }
    return mantissa < 0 ? QLatin1Char('-') + digits : digits;
}

bool operator==(const Decimal &a, const Decimal &b)
{
    // Compared without rescaling, which could overflow: equal numbers have
    // the same digits once trailing zero decimals are gone.
    const Decimal x = trimmed(a), y = trimmed(b);
    return x.mantissa == y.mantissa && x.scale == y.scale;
}

} // namespace report
