#pragma once
// The rules of the individual tithes (TBL_DIZIMOS), apart from their window:
// what a typed tithe must hold, and writing it together with its credit in
// the cash book, or neither.
#include "Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Database;

namespace Dizimos {

// Forms of payment offered, in this order; another may be typed.
inline const QStringList kFormas{QStringLiteral("DINHEIRO"),       QStringLiteral("PIX"),
                                 QStringLiteral("CHEQUE"),         QStringLiteral("CARTÃO DEBITO"),
                                 QStringLiteral("CARTÃO CRÉDITO"), QStringLiteral("BOLETO"),
                                 QStringLiteral("OFERTA"),         QStringLiteral("OUTROS")};

// The cash book's category and congregation of a tithe's credit.
constexpr qint64 kCategoriaDizimos = 29;
constexpr qint64 kIgrejaSede = 1;

struct Digitado
{
    QVariant idMembro; // invalid: no member chosen
    QString nomeMembro;
    QString data; // dd/MM/yyyy
    QString forma;
    QString valor;
    bool incluiEntradaSaida = true;
};

struct Dizimo
{
    qint64 idMembro = 0;
    QString nomeMembro;
    QDate data;
    QString forma;
    Money valor;
    bool incluiEntradaSaida = true;
};

// The tithe to write, or nothing with the reason in Portuguese: a member, a
// real date, a form of payment of at most 20 characters and an amount above
// zero with at most two decimals.
[[nodiscard]] std::optional<Dizimo> confere(const Digitado &digitado, QString *erro);

// Writes the tithe and, when asked, its credit in the cash book ("Dízimo de:
// " and the member's name, category 29, congregation 1), both or neither.
// A member code with no member is refused, and so is a tithe that would take
// the tithes' total or a total of the cash book past what the program sums
// (LimiteDosTotais::Excedido). Returns the tithe's code; throws DatabaseError
// or std::runtime_error with a Portuguese text.
qint64 grava(Database &database, const Dizimo &dizimo);

// Deletes the tithe and the cash-book credit that books it; false when there
// was no such tithe (another user deleted it meanwhile).
[[nodiscard]] bool exclui(Database &database, qint64 id);

} // namespace Dizimos
