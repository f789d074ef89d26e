// Dates in the wizard are Brazilian whatever the system's locale: a machine
// left on the C locale must still take "14/12/2026".
#include "UserDate.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

TEST(UserDate, BrazilianFormWhateverTheLocale)
{
    const QLocale saved;
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        EXPECT_EQ(ReadUserDate("14/12/2026"), QDate(2026, 12, 14));
        EXPECT_EQ(ReadUserDate(" 1/2/2026 "), QDate(2026, 2, 1));
        EXPECT_EQ(ReadUserDate("14/12/26"), QDate(2026, 12, 14));
        EXPECT_FALSE(ReadUserDate("12/14/2026").isValid());
        EXPECT_FALSE(ReadUserDate("31/02/2026").isValid());
        EXPECT_FALSE(ReadUserDate("").isValid());
        EXPECT_EQ(ShowUserDate(QDateTime(QDate(2026, 12, 4), QTime(9, 5))), "04/12/2026 09:05");
    }
    QLocale::setDefault(saved);
}

} // namespace
