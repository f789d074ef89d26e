#include "Decimal.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace report {
namespace {

std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

Decimal Decimal::fromDouble(double value)
{
    // The shortest text that reads back as the same double is what a user
    // typed or the database stored ("0.1", not 0.1000000000000000055...).
    if (!std::isfinite(value))
        return {};
    const QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return parse(text).value_or(Decimal{});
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
        return {mantissa * pow10(newScale - scale), newScale};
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
    return {rescaled(s).mantissa + other.rescaled(s).mantissa, s};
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
    const int s = std::max(a.scale, b.scale);
    return a.rescaled(s).mantissa == b.rescaled(s).mantissa;
}

} // namespace report
