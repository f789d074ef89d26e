#pragma once

#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

// What a PostgreSQL server's catalog says of the tables that a connection's
// datasets read and write: each table's name, its columns by number and its
// primary key. A result tells each column's table and column only by number
// (libpq's PQftable/PQftablecol), and every reading of the catalog costs a
// round trip to the server, so each table is read once per connection and
// kept; the connection's Database drops what it keeps when it closes or
// opens again (see Database::serverCatalog()).
//
// A table is kept by its number (its oid): a table dropped and made again
// is another number and is read afresh, as is a column added since (a
// number not among the kept ones). What a table keeps can only grow stale
// by a column renamed meanwhile by another program; a statement that then
// fails makes its caller forget what is kept (forget()).
class ServerCatalog
{
public:
    struct Table
    {
        QString name;
        QMap<int, QString> columns; // by column number, in table order
        QStringList primaryKey; // in key order
    };

    // Where each column of a result comes from, given by number (its
    // table's oid, 0 for a computed value, and its column's number): the
    // table's name and the column's, empty for a computed value. The
    // tables not kept yet (or kept without that column) are read together
    // in one statement. Throws DatabaseError when the server refuses.
    QVector<QPair<QString, QString>> origins(const QSqlDatabase &db,
                                             const QVector<QPair<uint, int>> &numbers);
    // The table `name` (unquoted, as the schema writes it) on the
    // connection's search path, or null when there is none. Kept under its
    // name since its table was last read, by name or by number.
    const Table *table(const QSqlDatabase &db, const QString &name);
    // The same, read afresh: for a statement made from the table's columns
    // before any result of it says which table the name now is.
    const Table *readTable(const QSqlDatabase &db, const QString &name);
    void forget();

private:
    // Reads the tables that `where` chooses (c is pg_class); a table of the
    // search path is kept under its name too.
    void read(const QSqlDatabase &db, const QString &where, const QVariantList &values);

    QHash<uint, Table> m_tables;
    QHash<QString, uint> m_byName; // lower-case name
};
