#include "LimiteDosTotais.h"

#include "Database.h"
#include "Dataset.h"

#include <QStringList>

#include <initializer_list>
#include <limits>

namespace LimiteDosTotais {
namespace {

// Sums of a whole table may pass 64 bits: that is what is being checked.
using Total = __int128;

// The amounts of a column above zero, and those below zero as a magnitude.
struct Partes
{
    Total positivo = 0;
    Total negativo = 0;
};

Partes partesDe(Money valor)
{
    const Total v = valor.raw();
    return v >= 0 ? Partes{v, 0} : Partes{0, -v};
}

// SQLite's SUM refuses to pass 64 bits, so the file sums an amount's
// quotient by 2^32 and its remainder apart: neither sum can leave 64 bits
// below 2^31 rows. Both divide toward zero, so a negative amount has a
// negative quotient and remainder. A server's SUM of a BIGINT is an exact
// NUMERIC, read as its digits (its own division would cost five times the
// plain sum).
constexpr int kBitsDaParte = 32;

// The select-list items that sum `valores` (an expression that is NULL for
// a row that adds nothing) exactly, as `nome`.
QString somaExata(bool servidor, const QString &nome, const QString &valores)
{
    if (servidor)
        return QStringLiteral("CAST(COALESCE(SUM(%1), 0) AS TEXT) AS %2").arg(valores, nome);
    return QStringLiteral("COALESCE(SUM((%1) / %3), 0) AS %2_Q, COALESCE(SUM((%1) % %3), 0) AS %2_R")
        .arg(valores, nome, QString::number(qint64(1) << kBitsDaParte));
}

Total somaLida(bool servidor, const Dataset &somas, const QString &nome)
{
    if (!servidor)
        return Total(somas.value(nome + QStringLiteral("_Q")).toLongLong()) * (Total(1) << kBitsDaParte)
            + somas.value(nome + QStringLiteral("_R")).toLongLong();
    const QString digitos = somas.value(nome).toString();
    Total total = 0;
    for (const QChar c : digitos)
        if (c.isDigit())
            total = total * 10 + c.digitValue();
    return digitos.startsWith(u'-') ? -total : total;
}

QString somasDe(bool servidor, const QString &coluna)
{
    return somaExata(servidor, coluna + QStringLiteral("_P"),
                     QStringLiteral("CASE WHEN %1 > 0 THEN %1 END").arg(coluna))
        + QStringLiteral(", ")
        + somaExata(servidor, coluna + QStringLiteral("_N"),
                    QStringLiteral("CASE WHEN %1 < 0 THEN %1 END").arg(coluna));
}

Partes partesLidas(bool servidor, const Dataset &somas, const QString &coluna)
{
    return {somaLida(servidor, somas, coluna + QStringLiteral("_P")),
            -somaLida(servidor, somas, coluna + QStringLiteral("_N"))};
}

// The stored amounts of `colunas` of `tabela`, summed whole.
QList<Partes> partesGuardadas(Database &database, const QString &tabela, const QStringList &colunas)
{
    const bool servidor = database.isServer();
    QStringList somas;
    for (const QString &coluna : colunas)
        somas.append(somasDe(servidor, coluna));
    Dataset consulta(&database);
    consulta.setSql(QStringLiteral("SELECT %1 FROM %2").arg(somas.join(QStringLiteral(", ")), tabela));
    consulta.open();
    QList<Partes> partes;
    for (const QString &coluna : colunas)
        partes.append(partesLidas(servidor, consulta, coluna));
    return partes;
}

// One total a write may move: its sum over the table after the write, and
// the part of it the written row holds before and after.
struct Lado
{
    const char *nome; // "o total dos créditos do livro caixa"
    Total guardado;
    Total antes;
    Total depois;
};

void recusaSePassou(const char *oQue, std::initializer_list<Lado> lados)
{
    for (const Lado &lado : lados)
        if (lado.guardado > limite().raw() && lado.depois > lado.antes)
            throw Excedido(
                QStringLiteral("%1 não foi gravado: com ele, %2 passaria de %3, o maior valor "
                               "que o programa soma.")
                    .arg(QString::fromUtf8(oQue), QString::fromUtf8(lado.nome), limite().toString())
                    .toStdString());
}

} // namespace

Money limite()
{
    return Money::fromRaw(std::numeric_limits<std::int64_t>::max());
}

void reserva(Database &database, Livro livro)
{
    // A file's transaction already holds the write lock of the whole file.
    if (!database.isServer())
        return;
    // SHARE ROW EXCLUSIVE: taken by one writer at a time and by none while
    // another transaction writes the table, while reading goes on.
    Dataset trava(&database);
    trava.setSql(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE")
                     .arg(livro == Livro::Caixa ? QStringLiteral("TBL_ENTRADA_SAIDA")
                                                : QStringLiteral("TBL_DIZIMOS")));
    trava.execSQL();
}

void confereCaixa(Database &database, Movimento antes, Movimento depois)
{
    const QList<Partes> guardadas = partesGuardadas(database, QStringLiteral("TBL_ENTRADA_SAIDA"),
                                                    {QStringLiteral("DEBITO"), QStringLiteral("CREDITO")});
    const Partes &debitos = guardadas.at(0), &creditos = guardadas.at(1);
    const Partes debitoAntes = partesDe(antes.debito), creditoAntes = partesDe(antes.credito);
    const Partes debitoDepois = partesDe(depois.debito), creditoDepois = partesDe(depois.credito);
    recusaSePassou(
        "O lançamento",
        {{"o total dos créditos do livro caixa", creditos.positivo + debitos.negativo,
          creditoAntes.positivo + debitoAntes.negativo, creditoDepois.positivo + debitoDepois.negativo},
         {"o total dos débitos do livro caixa", debitos.positivo + creditos.negativo,
          debitoAntes.positivo + creditoAntes.negativo, debitoDepois.positivo + creditoDepois.negativo}});
}

void confereDizimo(Database &database, Money valor)
{
    const Partes dizimos =
        partesGuardadas(database, QStringLiteral("TBL_DIZIMOS"), {QStringLiteral("VALOR")}).at(0);
    const Partes novo = partesDe(valor);
    recusaSePassou("O dízimo",
                   {{"o total dos dízimos", dizimos.positivo, 0, novo.positivo},
                    {"o total dos dízimos", dizimos.negativo, 0, novo.negativo}});
}

} // namespace LimiteDosTotais
