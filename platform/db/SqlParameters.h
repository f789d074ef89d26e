#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

// Named parameters (":WUSER") are rewritten to positional ones before a
// statement reaches SQLite, and every name must have a value given with
// exactly its spelling: SQLite itself would bind a missing or wrongly-cased
// name as NULL without a word, and a search would quietly find nothing.
struct NamedStatement
{
    QString positionalSql; // the text with each :NAME replaced by ?
    QStringList parameterNames; // in order of appearance, repeats included

    // Names inside quoted text, quoted identifiers and comments are not
    // parameters ('10:30' stays text).
    static NamedStatement parse(const QString &sql);

    // The values in statement order; throws DatabaseError naming the first
    // parameter without a value.
    QVariantList valuesFrom(const QHash<QString, QVariant> &values) const;

    // Runs the statement on `query` with its values (see execPositional).
    void exec(QSqlQuery &query, const QHash<QString, QVariant> &values) const;
};

// Runs `positionalSql` on `query` with `values` in the order of its ? marks
// (those outside quoted text and comments); throws DatabaseError when the
// database refuses.
//
// SQLite gets the values bound to a prepared statement. A PostgreSQL server
// gets them written into the statement as literals quoted by QtSql's driver
// (libpq's PQescapeStringConn), which is how that driver sends the values of
// its own prepared statements to EXECUTE; what is left out is the PREPARE,
// whose parameters must each get a type from the text around them
// (":WID IS NULL" gets none). A literal takes its type from where it stands,
// as a value does on SQLite.
void execPositional(QSqlQuery &query, const QString &positionalSql, const QVariantList &values);

// Every row `query` has left, each value as toSqlValue() gives it. A
// statement is over only once its last row is read: a write outside a
// transaction commits only then (SQLite when its statement runs to its end,
// a server after its last row), and a refused commit (a file no longer at
// its path, a reference checked at commit) is known only there. Throws
// DatabaseError when the statement fails on the way, commit included.
QList<QVariantList> readToTheEnd(QSqlQuery &query);

// A value as the church database stores it: Money as INTEGER
// ten-thousandths, QDate/QDateTime as ISO text, bool and every integer type
// as qlonglong (a server's bigint arrives as qulonglong when positive), NULL
// of any type as an invalid QVariant.
QVariant toSqlValue(const QVariant &value);
