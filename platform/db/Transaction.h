#pragma once

#include "Database.h"

#include <QString>

// Writes that belong together: everything done on `database` between
// construction and commit() is kept, or none of it.
//
//     Transaction tx(database);
//     ... two inserts ...
//     tx.commit();
//
// Leaving the scope without commit() (a DatabaseError on the way) rolls
// back. On a file the transaction takes the write lock at once (BEGIN
// IMMEDIATE), so another user's write waits for it instead of failing
// halfway; a server locks the rows as they are written. Inside
// another transaction it becomes a savepoint of it: committing keeps its
// work for the outer one, leaving without commit undoes only its own work.
class Transaction
{
public:
    explicit Transaction(Database &database);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Throws DatabaseError when the database refuses; the transaction is
    // then rolled back when the scope ends.
    void commit();

private:
    void run(const QString &sql);

    Database &m_database;
    QString m_savepoint; // empty for an outermost transaction
    bool m_done = false;
};
