// The amount in words, as the receipt prints it beside the figures.
#include "ValorPorExtenso.h"

#include <gtest/gtest.h>

namespace {

// Builds a Money from amount text written the way the tables write it, with dots between thousands
// and a comma before the centavos (for example "1.500,25"). The parse result is dereferenced
// without a check, so every text passed here must parse.
Money reais(const char *texto)
{
    return *Money::parse(QString::fromUtf8(texto));
}

} // namespace

// Each case pairs an amount with the exact uppercase words expected. Together they cover zero,
// singular and plural of REAL and CENTAVO, the "E" and comma joins between groups, "DE REAIS"
// after whole millions and billions, the largest accepted amount, and rounding to the centavo.
TEST(ValorPorExtenso, WordsOfEveryKindOfAmount)
{
    // In "1.500" the groups join with "E", but in "1.500,25" they join with a comma, because "E"
    // then introduces the centavos. Also, "0,999" rounds to 1,00 before any words are chosen, so
    // it reads UM REAL and not NOVENTA E NOVE CENTAVOS.
    const struct
    {
        const char *valor;
        const char *extenso;
    } casos[] = {
        // The receipt's own examples.
        {"0", "ZERO"},
        {"0,01", "UM CENTAVO"},
        {"0,50", "CINQUENTA CENTAVOS"},
        {"1", "UM REAL"},
        {"1,01", "UM REAL E UM CENTAVO"},
        {"2", "DOIS REAIS"},
        {"21", "VINTE E UM REAIS"},
        {"100", "CEM REAIS"},
        {"101", "CENTO E UM REAIS"},
        {"115", "CENTO E QUINZE REAIS"},
        {"121", "CENTO E VINTE E UM REAIS"},
        {"1.000", "UM MIL REAIS"},
        {"1.500", "UM MIL E QUINHENTOS REAIS"},
        {"1.500,25", "UM MIL, QUINHENTOS REAIS E VINTE E CINCO CENTAVOS"},
        {"1.000.000", "UM MILHAO DE REAIS"},
        {"2.000.000,50", "DOIS MILHOES DE REAIS E CINQUENTA CENTAVOS"},
        // Around the groups and the edges.
        {"1.001", "UM MIL E UM REAIS"},
        {"2.000.000", "DOIS MILHOES DE REAIS"},
        {"1.000.000,01", "UM MILHAO DE REAIS E UM CENTAVO"},
        {"1.000.001", "UM MILHAO E UM REAIS"},
        {"1.000.000.000", "UM BILHAO DE REAIS"},
        {"3.002.010.000", "TRES BILHOES, DOIS MILHOES, DEZ MIL REAIS"},
        {"999.999.999.999,99",
         "NOVECENTOS E NOVENTA E NOVE BILHOES, NOVECENTOS E NOVENTA E NOVE MILHOES, NOVECENTOS E NOVENTA E "
         "NOVE "
         "MIL, NOVECENTOS E NOVENTA E NOVE REAIS E NOVENTA E NOVE CENTAVOS"},
        {"10,10", "DEZ REAIS E DEZ CENTAVOS"},
        {"17", "DEZESSETE REAIS"},
        // Fractions of a centavo round once, so the words match the figures.
        {"0,999", "UM REAL"},
        {"1,999", "DOIS REAIS"},
        {"0,004", "ZERO"},
        {"0,005", "UM CENTAVO"},
    };
    // The ASSERT stops the current case when no words come back and prints the amount with the
    // refusal text. The EXPECT then requires the exact string.
    for (const auto &c : casos) {
        QString erro;
        // erro is written only to explain a refusal. The result is tested for truth and then
        // dereferenced, in the manner of an optional.
        const auto extenso = ValorPorExtenso(reais(c.valor), &erro);
        ASSERT_TRUE(extenso) << c.valor << ": " << erro.toStdString();
        EXPECT_EQ(*extenso, QString::fromUtf8(c.extenso)) << c.valor;
    }
}

TEST(ValorPorExtenso, NegativeAndOneTrillionUpAreRefused)
{
    const struct
    {
        // Money values built up front with reais(), so each of these texts must parse.
        Money valor;
        const char *erro;
    } casos[] = {
        {reais("-0,01"), "Não há extenso para um valor negativo."},
        {reais("1.000.000.000.000"), "O valor por extenso vai até 999.999.999.999,99."},
        // Rounds up to one trillion.
        {reais("999.999.999.999,995"), "O valor por extenso vai até 999.999.999.999,99."},
    };
    for (const auto &c : casos) {
        QString erro;
        // A refusal must give no words and must set erro to exactly the Portuguese message of the
        // case.
        EXPECT_FALSE(ValorPorExtenso(c.valor, &erro));
        EXPECT_EQ(erro, QString::fromUtf8(c.erro));
    }
}

// Each case takes one three-digit group. "000" gives an empty string and is not refused. Text that
// is not exactly three digits ("12", "1a2") also gives an empty string. "100" alone reads CEM,
// while "110" uses CENTO E.
TEST(CentenaPorExtenso, GroupsOfThreeDigits)
{
    const struct
    {
        const char *grupo;
        const char *extenso;
    } casos[] = {
        {"000", ""},      {"001", "UM"},  {"010", "DEZ"},         {"019", "DEZENOVE"},
        {"020", "VINTE"}, {"100", "CEM"}, {"110", "CENTO E DEZ"}, {"999", "NOVECENTOS E NOVENTA E NOVE"},
        {"12", ""},       {"1a2", ""}};
    // fromLatin1 is enough here because every group text is plain ASCII.
    for (const auto &c : casos)
        EXPECT_EQ(CentenaPorExtenso(QString::fromLatin1(c.grupo)), QString::fromUtf8(c.extenso)) << c.grupo;
}
