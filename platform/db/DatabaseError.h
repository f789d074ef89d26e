#pragma once

#include <QString>

#include <stdexcept>

class QSqlError;
class QSqlQuery;

// Raised by the data layer when the database refuses a statement or there is
// no connection.
//
// message() (and what()) keep the technical text, for the log; users see
// userMessage(): one Portuguese text per kind of failure (in use by another
// user, read-only, full disk, a value the table refuses, with the column's
// name where the database gives it; for a server also a refused login and
// a lost connection), the same whether SQLite or a PostgreSQL server
// (through its SQLSTATE) refused; the data layer's own texts as they are,
// and for anything else the technical text after a Portuguese opening.
class DatabaseError : public std::runtime_error
{
public:
    // `message`: the data layer's own text, or SQLite's.
    explicit DatabaseError(const QString &message);
    explicit DatabaseError(const QSqlError &error);
    // A statement's failure: its error, unless the connection to a server
    // was found lost on the way, which is said whatever the driver's words
    // (a broken network or TLS session gives no SQLSTATE).
    explicit DatabaseError(const QSqlQuery &failed);
    // A failure whose text for the user is known where it happens.
    DatabaseError(const QString &message, const QString &userMessage);

    QString message() const { return QString::fromUtf8(what()); }
    QString userMessage() const { return m_userMessage; }

    // The Portuguese text for an SQLite message or a server's connection
    // failure; empty when it is none of the failures users meet.
    static QString translate(const QString &technical);

    // The connection to the server is lost: nothing of the operation was
    // written. `message` says how, for the log.
    static DatabaseError connectionLost(const QString &message);

private:
    QString m_userMessage;
};
