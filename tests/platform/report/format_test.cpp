// Display formats: exact money, sections, rounding, dates.
#include "DisplayFormat.h"
#include "ReportError.h"

#include <gtest/gtest.h>

using report::Decimal;
using report::formatValue;

namespace {

QVariant money(std::int64_t tenThousandths)
{
    return QVariant::fromValue(Decimal{tenThousandths, 4});
}

struct Case
{
    QVariant value;
    const char *format;
    bool blankWhenZero;
    const char *expected;
};

TEST(DisplayFormat, NumbersDatesAndBlanks)
{
    const Case cases[] = {
        {money(12345678), "#,0.00;-#,0.00", false, "1.234,57"},
        {money(-12345678), "#,0.00;-#,0.00", false, "-1.234,57"},
        {money(-12345678), "$#,0.00;($#,0.00)", false, "($1.234,57)"},
        {money(-12345678), "$#,0.00;-$#,0.00", false, "-$1.234,57"},
        {money(12345678), "$#,0.00;($#,0.00)", false, "$1.234,57"},
        {money(1234567890123456789), "#,0.00", false, "123.456.789.012.345,68"},
        {money(50), "#,0.00;-#,0.00", false, "0,01"}, // half a centavo rounds away from zero
        {money(-50), "#,0.00;-#,0.00", false, "-0,01"},
        {money(-49), "#,0.00", false, "0,00"}, // no "-0,00"
        {money(-49), "#,0.00;-#,0.00", false, "0,00"}, // nor from the negative section
        {money(-49), "$#,0.00;($#,0.00)", false, "$0,00"},
        {money(-49), "#,0.00;-#,0.00;\"zero\"", false, "zero"},
        {money(5000), "R$ ###,##0.00", false, "R$ 0,50"},
        {money(0), "#,0.00;-#,0.00", true, ""},
        {money(0), "#,0.00;-#,0.00", false, "0,00"},
        {QVariant(0), "", true, ""},
        {QVariant(0.0), "#,0.00", true, ""},
        {QVariant(2.675), "#,0.00", false, "2,68"}, // as typed, not as the binary double
        {QVariant(0.1 + 0.2), "#,0.00", false, "0,30"},
        {QVariant(qlonglong(1500)), "#,##0", false, "1.500"},
        {QVariant(7), "", false, "7"},
        {money(0), "#,0.00;-#,0.00;\"zero\"", false, "zero"},
        {QVariant(QStringLiteral("2024-03-07")), "dd/mm", false, "07/03"},
        {QVariant(QStringLiteral("2024-03-07")), "", false, "07/03/2024"},
        {QVariant(QDate(2024, 12, 25)), "", false, "25/12/2024"},
        {QVariant(QStringLiteral("2024-03-07 09:05:00")), "dd/mm/yyyy hh:nn", false, "07/03/2024 09:05"},
        {QVariant(QStringLiteral("2024-03-07 09:05:00")), "hh:mm", false, "09:05"}, // m after h: minutes
        {QVariant(QStringLiteral("João")), "", false, "João"},
        {QVariant(QStringLiteral("")), "", true, ""},
        {QVariant(), "#,0.00", false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.format), c.blankWhenZero),
                  QString::fromUtf8(c.expected))
            << c.value.toString().toStdString() << " with " << c.format;
}

TEST(DisplayFormat, SumsOfMoneyStayExact)
{
    // A thousand entries of 0,10: a double sum would drift off the centavo.
    Decimal sum;
    for (int i = 0; i < 1000; ++i)
        sum = sum + Decimal::fromVariant(QVariant(0.1)).value();
    EXPECT_EQ(report::formatNumber(sum, "#,0.000000"), "100,000000");

    // A double carries binary noise past its 15th digit; kept, it would give
    // the amount 17 decimals, and adding 100 to it would not fit 64 bits.
    const Decimal computed = Decimal::fromVariant(QVariant(0.1 + 0.2)).value();
    EXPECT_EQ(computed, Decimal::parse("0.3").value());
    EXPECT_EQ(report::formatNumber(computed + Decimal{100, 0}, "#,0.00"), "100,30");
    EXPECT_EQ(Decimal::fromVariant(QVariant(-1234.5678)).value(), (Decimal{-12345678, 4}));
    EXPECT_FALSE((Decimal{10, 0} == Decimal{1, 18}));
    // What does not fit is refused, never wrapped round into a wrong total.
    EXPECT_THROW((Decimal{10, 0} + Decimal{1, 18}), report::ReportError);
    EXPECT_THROW(Decimal::fromDouble(1e19), report::ReportError);
    const Decimal nine{9'000'000'000'000'000'000, 0};
    EXPECT_THROW(nine + nine, report::ReportError);
    EXPECT_EQ(Decimal::parse("-12.3400").value(), (Decimal{-1234, 2}));
    EXPECT_FALSE(Decimal::parse("12,34"));
    EXPECT_FALSE(Decimal::parse("1234567890123456789012"));
}

} // namespace
