#pragma once
// The rules of the cash book (TBL_ENTRADA_SAIDA), kept apart from its window
// so they can be checked without widgets: what a typed entry must hold
// before it is written, the statements that write, list and total entries,
// and the balance of a listed period.
#include "Money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class Database;
class Dataset;

namespace LivroCaixa {

inline const QString kDebito = QStringLiteral("DEBITO");
inline const QString kCredito = QStringLiteral("CREDITO");

// An entry as the entry page holds it: texts as typed, keys as picked
// (invalid when nothing was picked).
struct Digitado
{
    QString data; // dd/MM/yyyy
    QString descricao;
    QString tipo;
    QVariant idCategoria;
    QVariant idIgreja;
    QString valor; // "1.234,56"
};

// An entry fit to be written. The amount goes to DEBITO for a debit and to
// CREDITO for a credit; the other column holds 0.
struct Lancamento
{
    QDate data;
    QString descricao;
    QString tipo;
    qint64 idCategoria = 0;
    qint64 idIgreja = 0;
    Money valor;
    qint64 idDizimo = 0; // the tithe this credit books (0: none); deleting the tithe deletes it

    Money debito() const { return tipo == kDebito ? valor : Money(); }
    Money credito() const { return tipo == kDebito ? Money() : valor; }
};

// The entry to write, or nothing with the reason in Portuguese in `erro`.
// The amount is checked first (not negative: the type says which way it
// goes) and the type next, as users know it; then the date, the category
// and the congregation, which an entry cannot do without (one without them
// would drop out of the lists and the balance).
[[nodiscard]] std::optional<Lancamento> confere(const Digitado &digitado, QString *erro);
// The same, and the category must be one of the entry's type as the database
// holds it now: the category list may have been read before another user
// changed a category's type.
[[nodiscard]] std::optional<Lancamento> confere(Database &database, const Digitado &digitado, QString *erro);

// An entry as a list showed it: its code, the stored columns a change
// writes (DATA, DESCRICAO, TIPO, IDCATEGORIA, IDIGREJA, DEBITO, CREDITO)
// and the tithe it books, if any. A change or a delete goes through only
// while the entry is still stored so: another user's change made in
// between is never overwritten unseen.
struct Lido
{
    qint64 id = 0;
    QVariantMap colunas;
    qint64 idDizimo = 0; // 0: an entry of the cash book's own
};
// The list's current row (a list of sqlLancamento() or sqlBusca()).
Lido lido(const Dataset &lista);

// What a change or a delete found.
enum class Desfecho { Feito, AlteradoPorOutro, ExcluidoPorOutro, DoDizimo };

// Why the credit of a tithe is neither changed nor deleted here: the tithe
// and its credit must agree, and the tithes window changes both.
QString textoDoDizimo();

// Why "Gravar" does not copy the credit of a tithe loaded from the list
// into a new entry: the copy would be a tithe credit that no tithe backs
// (and that deleting the tithe would leave behind).
QString textoCopiaDoDizimo();

// Writes the cash book's own entries. Every value is a bound parameter.
// A write that would take a total of the cash book past what the program
// sums throws LimiteDosTotais::Excedido, and nothing is written (see
// LimiteDosTotais); the database's refusals throw DatabaseError.
class Gravador
{
public:
    explicit Gravador(Database &database)
        : m_database(database)
    { }

    // Adds the entry; returns its code.
    qint64 grava(const Lancamento &lancamento);
    // Replaces the entry read as `lido`, which then holds what was written.
    // Nothing is written when the entry was changed or deleted since, or
    // when it is the credit of a tithe (DoDizimo).
    [[nodiscard]] Desfecho altera(Lido &lido, const Lancamento &lancamento);
    // Deletes the entry read as `lido`, unless it was changed or deleted
    // since or is the credit of a tithe.
    [[nodiscard]] Desfecho exclui(const Lido &lido);

private:
    // Why a statement guarded by `lido` touched no row.
    Desfecho naoFeito(const Lido &lido);

    Database &m_database;
};

// Statement texts the window puts on the data module's queries. The entry
// lists select ID, DATA, DESCRICAO, TIPO, IDCATEGORIA, CATEGORIA, IDIGREJA,
// MINISTERIO, DEBITO, CREDITO, ID_DIZIMO; an entry shows only with its
// category and congregation.
QString sqlBusca(); // :wdataini, :wdatafim, :widigreja; by date
QString sqlLancamento(); // :WID, the one entry
QString sqlPorTipo(); // as sqlBusca, of type :wtipo only
QString sqlCategorias(); // categories of type :wtipo, by name

// Sets :wdataini and :wdatafim for a period taken whole: both days
// included, also for an entry stored with a time of day.
void definePeriodo(Dataset &query, const QDate &inicio, const QDate &fim);

// Credits less debits of every row the list holds (an empty amount counts
// as 0); the list's current row is left where it was.
Money saldo(const Dataset &lista);
// "Saldo R$ 1.234,50", a leading minus when negative.
QString textoSaldo(Money saldo);

} // namespace LivroCaixa
