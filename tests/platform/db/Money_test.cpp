/*
 * Tests Money, an exact amount kept as a 64-bit count of ten-thousandths, read from
 * Brazilian-style text (dots between thousands, a comma before decimals, optional "R$" and sign)
 * and written back with groups and rounding. Parsing either returns an amount or nothing, and
 * reports through an optional flag whether the text was a real amount that was too large.
 * Arithmetic stays exact and throws std::overflow_error instead of wrapping. DateText converts
 * QDate and QDateTime to and from ISO text and the dd/mm/yyyy form.
 */
#include "DateText.h"
#include "Money.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

struct ParseCase
{
    const char *text;
    std::int64_t raw; // ten-thousandths
};

TEST(Money, ParsesBrazilianAmounts)
{
    // Each raw value is the amount times 10 000: "1.234,56" gives 1234,56 × 10 000 = 12 345 600.
    // The last case is exactly the int64 maximum, so parsing reaches the top of the range without
    // overflowing.
    const ParseCase cases[] = {
        {"0", 0},
        {"10", 100000},
        {"1.234,56", 12345600},
        {"1234,56", 12345600},
        {"-0,5", -5000},
        {",75", 7500},
        {"R$ 10,00", 100000},
        {"R$10,00", 100000},
        {"-R$ 3,00", -30000},
        {"R$ -3,00", -30000},
        {"  12,3456  ", 123456},
        {"1.000.000,01", 10000000100},
        {"922.337.203.685.477,5807", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto &c : cases) {
        const auto parsed = Money::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->raw(), c.raw) << c.text;
    }
}

TEST(Money, RefusesWhatItCannotReadExactly)
{
    // These texts show the reading rules. Groups hold exactly three digits ("1.23,00",
    // "1.2345,00"). A lone dot is not a decimal point ("12.3456"). At most four decimals are
    // accepted ("1,23456"). A comma needs digits after it ("1,"), and a sign may appear only once.
    const char *bad[] = {
        "",
        "-",
        "R$",
        ",",
        "1,",
        "abc",
        "1.23,00",
        "12.3456",
        "1,23456",
        "1,2,3",
        "1 000",
        "--1",
        "1.2345,00",
        "1e3",
        "0x10",
        "+-1",
        "922.337.203.685.477,5808", // one past the largest amount
    };
    for (const char *text : bad) {
        // The flag starts true so the check below proves parse clears it for every rejected text,
        // not merely leaves it alone.
        bool outOfRange = true;
        EXPECT_FALSE(Money::parse(QString::fromUtf8(text), &outOfRange).has_value()) << text;
        // Only the last is an amount, too large for Money.
        EXPECT_EQ(outOfRange, text == bad[std::size(bad) - 1]) << text;
    }
}

TEST(Money, FormatsWithGroupsAndRounding)
{
    struct Case
    {
        std::int64_t raw;
        int decimals;
        const char *text;
    };
    // 123450 is 12,3450, and half a cent rounds away from zero to 12,35. With 0 decimals, 999999
    // (99,9999) becomes 100. The int64 minimum prints its full magnitude, so formatting never
    // negates it.
    const Case cases[] = {
        {0, 2, "0,00"},
        {12345600, 2, "1.234,56"},
        {-5000, 2, "-0,50"},
        {10000000100, 2, "1.000.000,01"},
        {123450, 2, "12,35"}, // half rounds away from zero
        {-123450, 2, "-12,35"},
        {123449, 2, "12,34"},
        {-49, 2, "0,00"}, // no "-0,00"
        {123456, 4, "12,3456"},
        {999999, 0, "100"},
        {std::numeric_limits<std::int64_t>::min(), 4, "-922.337.203.685.477,5808"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Money::fromRaw(c.raw).toString(c.decimals), QString::fromUtf8(c.text)) << c.raw;
}

TEST(Money, TextRoundTripsAndSumsStayExact)
{
    // Ten cents added a thousand times is exactly 100,00: no binary fractions.
    Money total;
    for (int i = 0; i < 1000; ++i)
        total += *Money::parse(u"0,10");
    // "0,10" is raw 1000, and a thousand of them give 1 000 000, which equals fromCents(10000):
    // one cent is 100 ten-thousandths.
    EXPECT_EQ(total, Money::fromCents(10000));
    EXPECT_EQ(total.toString(), QStringLiteral("100,00"));
    // toString() with no argument gives two decimals, and parsing that text returns the same
    // amount.
    EXPECT_EQ(Money::parse(total.toString()), total);
    EXPECT_EQ(Money::fromCents(150) - Money::fromCents(200), -Money::fromCents(50));
    EXPECT_EQ(Money::fromCents(333) * 3, Money::fromCents(999));
    EXPECT_LT(Money::fromCents(-1), Money());
}

TEST(Money, OverflowThrowsInsteadOfWrapping)
{
    // Each case below steps one past the int64 range. The minimum has no positive counterpart, so
    // negating it overflows.
    const Money largest = Money::fromRaw(std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(largest + Money::fromRaw(1), std::overflow_error);
    EXPECT_THROW(-largest - Money::fromRaw(2), std::overflow_error);
    EXPECT_THROW(largest * 2, std::overflow_error);
    EXPECT_THROW(-Money::fromRaw(std::numeric_limits<std::int64_t>::min()), std::overflow_error);
    // The text reaches the user as it is.
    try {
        static_cast<void>(largest + largest);
        FAIL();
    } catch (const std::overflow_error &e) {
        // The message gives the largest amount rounded to two decimals.
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("O resultado passa do maior valor que o programa calcula "
                                 "(922.337.203.685.477,58)."));
    }
}

TEST(DateText, IsoAndBrazilianForms)
{
    EXPECT_EQ(DateText::toIso(QDate(2024, 2, 29)), QStringLiteral("2024-02-29"));
    EXPECT_EQ(DateText::toIso(QDateTime(QDate(2024, 3, 1), QTime(14, 5))),
              QStringLiteral("2024-03-01 14:05:00"));
    EXPECT_EQ(DateText::toIso(QDate()), QString());
    EXPECT_EQ(DateText::toBr(QDate(2024, 3, 1)), QStringLiteral("01/03/2024"));

    EXPECT_EQ(DateText::dateFromIso(QStringLiteral("2024-03-01")), QDate(2024, 3, 1));
    // A time part after the date is accepted and dropped.
    EXPECT_EQ(DateText::dateFromIso(QStringLiteral("2024-03-01 23:59:59")), QDate(2024, 3, 1));
    EXPECT_EQ(DateText::dateTimeFromIso(QStringLiteral("2024-03-01T08:30")),
              QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
    EXPECT_EQ(DateText::fromBr(QStringLiteral("29/02/2024")), QDate(2024, 2, 29));

    // Rejected: a leap day in a non-leap year, the Brazilian form, digits without padding, hour 25
    // and empty text.
    for (const char *bad : {"2023-02-29", "01/03/2024", "2024-3-1", "2024-03-01 25:00", ""})
        EXPECT_FALSE(DateText::dateFromIso(QString::fromUtf8(bad)).isValid()) << bad;
    // fromBr needs two-digit day and month in that order, and a real calendar date.
    for (const char *bad : {"29/02/2023", "1/3/2024", "2024-03-01", "31/04/2024", "01/13/2024"})
        EXPECT_FALSE(DateText::fromBr(QString::fromUtf8(bad)).isValid()) << bad;
}

} // namespace
