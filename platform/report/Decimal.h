#pragma once
// An exact decimal number for report values: a 64-bit mantissa with a
// count of decimal places. Money reaches the report as one of these so that
// sums and display formats never go through binary floating point.
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace report {

struct Decimal
{
    std::int64_t mantissa = 0;
    int scale = 0; // number of decimal places, 0..18

    // Amounts that do not fit 18 digits throw ReportError, here and in
    // rescaled() and operator+, rather than wrap round.
    static Decimal fromDouble(double value); // to 15 significant digits
    // Reads "-1234.5678" (a '.' decimal point, no thousands separators).
    static std::optional<Decimal> parse(const QString &text);
    // Any numeric QVariant (or a Decimal inside one); nullopt for others.
    static std::optional<Decimal> fromVariant(const QVariant &value);

    Decimal rescaled(int newScale) const; // rounds half away from zero
    Decimal operator+(const Decimal &other) const;
    bool isZero() const { return mantissa == 0; }
    bool isNegative() const { return mantissa < 0; }
    double toDouble() const;
    QString toString() const; // "-1234.5678", the same form parse() reads

    friend bool operator==(const Decimal &a, const Decimal &b);
};

} // namespace report

Q_DECLARE_METATYPE(report::Decimal)
