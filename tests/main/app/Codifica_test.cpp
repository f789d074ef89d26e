/*
 * Checks the Codifica/Decodifica scrambling pair and the ini section that uses it. Fixed known
 * answers pin the exact output. Round trips cover empty, long, Latin-1, above-255 and
 * surrogate-pair text, and repeated calls must give the same result. Latin-1 text must come out as
 * two upper-case hex digits per character. Malformed input must raise CodificaError. writeDados
 * must store both key and value scrambled in [dados], and readDados must unscramble them by exact
 * key.
 */
#include "Codifica.h"

#include <IniFile.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Written by hand from the algorithm, so a changed constant or step shows.
TEST(Codifica, KnownAnswers)
{
    EXPECT_EQ(Codifica(""), "");
    EXPECT_EQ(Codifica("wnome"), "1CFDCD4788");
    EXPECT_EQ(Codifica("wSenha"), "1CC08AF360AB");
    EXPECT_EQ(Codifica("Igreja Batista São João"), "222F82884D6083CFD1341A4CCAE14BAB3D3426E50A8AE9");
    // A character above 255 does not fit the two-digit form, and its output carries a '%' marker,
    // as this expected value shows.
    EXPECT_EQ(Codifica("a€b"), "0A%5318A4");
    EXPECT_EQ(Decodifica("1cfdcd4788"), "wnome") << "lower-case digits read too";
    EXPECT_EQ(Decodifica("1CFDCD47887"), "wnome") << "a last single digit is ignored";
}

TEST(Codifica, RoundTripsEveryText)
{
    QString allLatin1;
    for (char16_t c = 0; c <= 0xFF; ++c)
        allLatin1 += QChar(c);
    const QString cases[] = {
        QString(),
        QStringLiteral("ç"),
        QStringLiteral("Congregação São Sebastião, Açaí - MG"),
        QString(127, u'a'),
        QString(128, u'ã'), // longer than the old 127-character limit
        QString(300, u'z') + u'ç',
        allLatin1,
        QStringLiteral("Igreja — “Central” €"), // characters above code 255
        QStringLiteral("Surrogates \U0001F54A ok"),
    };
    for (const QString &text : cases) {
        const QString scrambled = Codifica(text);
        EXPECT_EQ(Decodifica(scrambled), text) << text.left(40).toStdString();
        EXPECT_EQ(Codifica(text), scrambled) << "deterministic";
    }
}

TEST(Codifica, Latin1TextIsTwoUpperCaseDigitsPerCharacter)
{
    const QString text = QString(200, u'é') + QStringLiteral("abc");
    const QString scrambled = Codifica(text);
    // 200 'é' plus "abc" is 203 characters, so 406 digits are expected.
    EXPECT_EQ(scrambled.size(), text.size() * 2);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]*$").match(scrambled).hasMatch());
    // CodificaTexto takes an explicit start key: another key must change the output, and
    // DecodificaTexto with the same key must undo it.
    EXPECT_NE(CodificaTexto(text, 0x1234), scrambled) << "the start key matters";
    EXPECT_EQ(DecodificaTexto(CodificaTexto(text, 0x1234), 0x1234), text);
}

TEST(Codifica, MalformedTextGivesAnErrorToShow)
{
    // These cover non-hex digits, a letter past F, a leading sign, a leading space, and a '%'
    // marker followed by too few digits or a non-hex one.
    const char *cases[] = {"1CZZ", "G0", "+1", " 1", "1C%53", "1C%5X18"};
    for (const char *scrambled : cases) {
        try {
            Decodifica(scrambled);
            ADD_FAILURE() << scrambled << " should not unscramble";
        } catch (const CodificaError &e) {
            EXPECT_TRUE(e.message().startsWith("Valor codificado inválido")) << e.what();
        }
    }
}

TEST(Codifica, DadosSectionKeepsNamesAndValuesScrambled)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Vesmar.ini");
    {
        IniFile ini(path);
        writeDados(ini, "wnome", "Igreja Batista São João");
        writeDados(ini, "wSenha", "s3nh@ secreta");
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The scrambled name matches the known answer for "wnome", and the value begins like the known
    // answer for the church name.
    EXPECT_TRUE(bytes.startsWith("[dados]\n1CFDCD4788=222F82884D")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("secreta"));
    // Neither group nor others may read the file.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    const IniFile ini(path);
    // The lookup scrambles the name as given, so another case is another key and gives an empty
    // result, the same as the absent key below.
    EXPECT_EQ(readDados(ini, "WNOME"), "") << "scrambled names are case-sensitive";
    EXPECT_EQ(readDados(ini, "wnome"), "Igreja Batista São João");
    EXPECT_EQ(readDados(ini, "wSenha"), "s3nh@ secreta");
    EXPECT_EQ(readDados(ini, "wTokenSMS"), "");
}

} // namespace
