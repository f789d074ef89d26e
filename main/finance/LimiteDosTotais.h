#pragma once
// The limit of the totals of stored amounts. Every total the program shows
// is summed in 64 bits (SQLite's SUM, the server's BIGINT, Money, the
// report's sums): the cash book's debits, credits and balances, of one
// congregation or of all, over any period (the search's balance, the seven
// reports), and the tithes of a congregation (the tithe report). A write
// that would take one of them past that range is refused, so that every
// list and report can always show its totals.
//
// A partial total lies between the sum of the amounts below zero and the sum
// of those above (an older program stored negative amounts too), so these
// two sums over the whole table are what is checked: for the cash book, what
// raises a balance (credits, and debits below zero) and what lowers it
// (debits, and credits below zero); for the tithes, the amounts above and
// below zero. Whatever a period, a congregation or a category then selects
// sums within range, and so does any balance.
//
// The check runs inside the write's own transaction, after the table was
// reserved against other writers, and reads the table after the write:
//
//     Transaction tx(database);
//     LimiteDosTotais::reserva(database, LimiteDosTotais::Livro::Caixa);
//     ... the INSERT or UPDATE ...
//     LimiteDosTotais::confereCaixa(database, antes, depois);
//     tx.commit();
//
// Two users saving at once therefore cannot both pass it: on a file the
// transaction holds the whole file; on a server the table is locked against
// other writes (readers go on), and each statement of the server's default
// isolation, READ COMMITTED, then sees what the writer before committed.
#include "Money.h"

#include <stdexcept>

class Database;

namespace LimiteDosTotais {

// 922.337.203.685.477,58: the largest total the program sums.
Money limite();

// A write refused because of the limit; the text says so in Portuguese and
// names the limit.
class Excedido : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class Livro { Caixa, Dizimos };

// Keeps the other users' writes to the book waiting until the transaction
// open on `database` ends. The first statement of the transaction: a server
// in a stricter isolation takes its view of the data at the first read.
void reserva(Database &database, Livro livro);

// What a cash-book entry holds, as stored.
struct Movimento
{
    Money debito;
    Money credito;
};

// After an entry `antes` became `depois` (a new entry: `antes` empty) in a
// reserved transaction: throws Excedido when a total of the cash book is
// now past the limit and this change raised it. A change that lowers a
// total past the limit (entries stored before there was one) goes through.
void confereCaixa(Database &database, Movimento antes, Movimento depois);

// After a new tithe of `valor` was written in a reserved transaction:
// throws Excedido when the tithes' total is now past the limit.
void confereDizimo(Database &database, Money valor);

} // namespace LimiteDosTotais
