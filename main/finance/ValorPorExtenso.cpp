/*
 * Turns an amount of money into words: it is rounded to whole centavos, its reais are split into
 * four groups of three digits, each group is spelt by CentenaPorExtenso with its scale word added,
 * and the centavos are spelt as one more group. For 1.500,25 the groups are "000", "000", "001"
 * and "500", with 25 centavos.
 */
#include "ValorPorExtenso.h"

#include <array>

namespace {

using Palavras = std::array<const char *, 10>;
// Indexed by one digit. "CEM" serves only a hundred on its own, and the tens entries 0 and 1 stay
// empty because ten to nineteen come from kDezADezenove.
constexpr Palavras kCentenas{"",           "CEM",        "DUZENTOS",   "TREZENTOS",  "QUATROCENTOS",
                             "QUINHENTOS", "SEISCENTOS", "SETECENTOS", "OITOCENTOS", "NOVECENTOS"};
constexpr Palavras kDezenas{"",          "",         "VINTE",   "TRINTA",  "QUARENTA",
                            "CINQUENTA", "SESSENTA", "SETENTA", "OITENTA", "NOVENTA"};
constexpr Palavras kDezADezenove{"DEZ",    "ONZE",      "DOZE",      "TREZE",   "QUATORZE",
                                 "QUINZE", "DEZESSEIS", "DEZESSETE", "DEZOITO", "DEZENOVE"};
constexpr Palavras kUnidades{"", "UM", "DOIS", "TRES", "QUATRO", "CINCO", "SEIS", "SETE", "OITO", "NOVE"};

// Appends `palavra` after `texto`, joined by `juntor` when there is text.
void junta(QString &texto, const QString &juntor, const QString &palavra)
{
    if (!texto.isEmpty())
        texto += juntor;
    texto += palavra;
}

// One trillion reais counted in centavos (10^14), which fits easily in int64.
constexpr std::int64_t kUmTrilhaoDeCentavos = 1'000'000'000'000LL * 100;

} // namespace

QString CentenaPorExtenso(QStringView grupo)
{
    if (grupo.size() != 3)
        return {};
    const int c = grupo[0].digitValue();
    const int d = grupo[1].digitValue();
    const int u = grupo[2].digitValue();
    if (c < 0 || d < 0 || u < 0)
        return {};
    // A hundred followed by more digits is "CENTO": "121" gives CENTO, then VINTE, then UM. A
    // leading zero leaves the text empty, so junta adds no " E " before the next word.
    QString texto = QString::fromLatin1(c == 1 && (d != 0 || u != 0) ? "CENTO" : kCentenas[c]);
    const QString e = QStringLiteral(" E ");
    // Ten to nineteen are a single word picked by the units digit: "115" gives "CENTO E QUINZE".
    if (d == 1) {
        junta(texto, e, QString::fromLatin1(kDezADezenove[u]));
        return texto;
    }
    if (d >= 2)
        junta(texto, e, QString::fromLatin1(kDezenas[d]));
    if (u != 0)
        junta(texto, e, QString::fromLatin1(kUnidades[u]));
    return texto;
}

std::optional<QString> ValorPorExtenso(Money valor, QString *erro)
{
    // Writes the reason only when the caller passed `erro`.
    const auto recusa = [erro](const char *texto) {
        if (erro)
            *erro = QString::fromUtf8(texto);
        return std::nullopt;
    };
    if (valor < Money())
        return recusa("Não há extenso para um valor negativo.");
    // Whole centavos first: every test below looks at the amount as printed.
    const std::int64_t centavos = (valor.raw() + Money::Scale / 200) / (Money::Scale / 100);
    if (centavos >= kUmTrilhaoDeCentavos)
        return recusa("O valor por extenso vai até 999.999.999.999,99.");
    const std::int64_t reais = centavos / 100;
    const int fracao = int(centavos % 100);
    // Twelve digits of reais in four groups of three.
    const QString digitos = QStringLiteral("%1").arg(reais, 12, 10, QLatin1Char('0'));
    const auto grupo = [&digitos](int i) { return QStringView(digitos).mid(3 * i, 3); };

    QString texto = CentenaPorExtenso(grupo(0));
    if (grupo(0) == u"001")
        texto += QStringLiteral(" BILHAO");
    else if (!texto.isEmpty())
        texto += QStringLiteral(" BILHOES");
    if (QString milhoes = CentenaPorExtenso(grupo(1)); !milhoes.isEmpty())
        junta(texto, QStringLiteral(", "), milhoes + (grupo(1) == u"001" ? " MILHAO" : " MILHOES"));
    if (const QString milhares = CentenaPorExtenso(grupo(2)); !milhares.isEmpty())
        junta(texto, QStringLiteral(", "), milhares + QStringLiteral(" MIL"));
    // With no centavos the last group joins with " E ". Otherwise it joins with ", ", as in "UM
    // MIL, QUINHENTOS REAIS E VINTE E CINCO CENTAVOS".
    if (const QString centenas = CentenaPorExtenso(grupo(3)); !centenas.isEmpty())
        junta(texto, fracao == 0 ? QStringLiteral(" E ") : QStringLiteral(", "), centenas);
    // Whole millions or billions take "DE REAIS": 2.000.000 gives "DOIS MILHOES DE REAIS".
    if (QStringView(digitos).mid(6) == u"000000")
        texto += QStringLiteral(" DE REAIS");
    else
        texto += reais == 1 ? QStringLiteral(" REAL") : QStringLiteral(" REAIS");
    // With no reais, all twelve digits are zero and only " DE REAIS" was written, so it is
    // dropped.
    if (reais == 0)
        texto.clear();

    // The centavos are spelt as the group "0" plus two digits: 25 becomes "025".
    const QString palavrasCentavos =
        CentenaPorExtenso(QStringLiteral("0%1").arg(fracao, 2, 10, QLatin1Char('0')));
    if (!palavrasCentavos.isEmpty())
        junta(texto, QStringLiteral(" E "),
              palavrasCentavos
                  + (palavrasCentavos == u"UM" ? QStringLiteral(" CENTAVO") : QStringLiteral(" CENTAVOS")));
    // With nothing to spell, both parts are empty.
    if (centavos == 0)
        return QStringLiteral("ZERO");
    return texto;
}
