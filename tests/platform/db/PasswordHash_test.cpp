/*
 * Tests PasswordHash, which turns a password into a text of four '$'-separated fields (scheme
 * name, iteration count and two encoded fields) that never contains the password itself. verify
 * accepts only the very same password, and it returns false for any stored text that does not
 * parse.
 */
#include "PasswordHash.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A low count keeps the test quick; the format records the count used.
constexpr int FastIterations = 1000;

TEST(PasswordHash, VerifiesOnlyTheSamePassword)
{
    const QString stored = PasswordHash::hash(QStringLiteral("Sénha Forte 1"), FastIterations);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    EXPECT_FALSE(stored.contains(QStringLiteral("Sénha")));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("Sénha Forte 1"), stored));
    // The comparison is exact: case, accents and a trailing space all matter, and no normalisation
    // is applied.
    for (const char *wrong : {"sénha forte 1", "Senha Forte 1", "Sénha Forte 1 ", ""})
        EXPECT_FALSE(PasswordHash::verify(QString::fromUtf8(wrong), stored)) << wrong;
}

TEST(PasswordHash, EverySaltIsFresh)
{
    const QString a = PasswordHash::hash(QStringLiteral("abc"), FastIterations);
    const QString b = PasswordHash::hash(QStringLiteral("abc"), FastIterations);
    // Hashing the same password twice gives different texts, yet both verify, so the random part
    // is carried inside the stored text.
    EXPECT_NE(a, b);
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("abc"), a));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("abc"), b));
}

TEST(PasswordHash, DefaultCountIsTheRecommendedOne)
{
    const QString stored = PasswordHash::hash(QStringLiteral("x"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("x"), stored));
}

TEST(PasswordHash, MalformedStoredValuesNeverMatch)
{
    const QString good = PasswordHash::hash(QStringLiteral("abc"), FastIterations);
    const QStringList parts = good.split(u'$');
    // Each entry breaks one thing: an empty third field, a count of zero, a count too large for an
    // int, a shortened last field, an undecodable third field and an unknown scheme. Each must
    // give false, not an exception.
    const QString bad[] = {
        QString(),
        QStringLiteral("abc"), // a password kept in clear is not a hash
        QStringLiteral("pbkdf2-sha256$1000$$") + parts[3],
        parts[0] + u'$' + QStringLiteral("0") + u'$' + parts[2] + u'$' + parts[3],
        parts[0] + u'$' + QStringLiteral("99999999999") + u'$' + parts[2] + u'$' + parts[3],
        parts[0] + u'$' + parts[1] + u'$' + parts[2] + u'$' + parts[3].left(10),
        parts[0] + u'$' + parts[1] + u'$' + QStringLiteral("!!!") + u'$' + parts[3],
        QStringLiteral("md5$1000$") + parts[2] + u'$' + parts[3],
    };
    for (const QString &stored : bad)
        EXPECT_FALSE(PasswordHash::verify(QStringLiteral("abc"), stored)) << qPrintable(stored);
}

} // namespace
