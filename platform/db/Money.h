#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

// An exact amount of money in ten-thousandths of a unit, the fixed-point
// currency the church's books were always kept in (19 digits, 4 decimals).
// It is stored in the database as that INTEGER and never passes through a
// floating-point number, so sums of many entries come out to the centavo.
//
// Text follows Brazilian usage: "1.234,56" (dot groups thousands, comma
// separates decimals). Arithmetic that would leave the range throws
// std::overflow_error, with a text in Portuguese a user may read, instead
// of wrapping around.
class Money
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;

    // The raw count of ten-thousandths, as stored in the database.
    static constexpr Money fromRaw(std::int64_t tenThousandths) { return Money(tenThousandths); }
    constexpr std::int64_t raw() const { return m_raw; }

    // Whole centavos, for amounts built in code (fromCents(1050) is 10,50).
    static Money fromCents(std::int64_t cents);

    // Reads an amount typed by a user: "1.234,56", "1234,5", "-0,5", "10",
    // "R$ 10,00", "-R$ 3,00". Dots must group thousands in threes; at most
    // four decimals are accepted (more would have to be cut off silently).
    // Returns nothing for anything else, including an empty text; then
    // `outOfRange` (when given) tells an amount written correctly but too
    // large for Money from a text that is no amount at all.
    [[nodiscard]] static std::optional<Money> parse(QStringView text, bool *outOfRange = nullptr);

    // "1.234,56": thousands grouped, `decimals` places (0 to 4), rounded half
    // away from zero.
    QString toString(int decimals = 2) const;

    constexpr bool isZero() const { return m_raw == 0; }

    // What users read when arithmetic would leave the range, in the program
    // or in the database: "O resultado passa do maior valor que o programa
    // calcula (922.337.203.685.477,58)."
    static QString outOfRangeText();

    Money operator-() const;
    Money &operator+=(Money other);
    Money &operator-=(Money other);
    Money &operator*=(std::int64_t factor);
    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return a -= b; }
    friend Money operator*(Money a, std::int64_t factor) { return a *= factor; }

    friend constexpr bool operator==(Money, Money) = default;
    friend constexpr std::strong_ordering operator<=>(Money, Money) = default;

private:
    constexpr explicit Money(std::int64_t raw)
        : m_raw(raw)
    { }

    std::int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Money)
