#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlDriver;
struct pg_conn; // libpq's PGconn

// A PostgreSQL connection string (libpq's own syntax: a URI such as
// postgresql://vesmar@servidor.igreja/igreja?sslmode=verify-full, or
// key=value pairs) taken apart for QtSql's QPSQL driver, which wants host,
// port, database and user on their own and the rest as options.
//
// The password never travels in it: libpq takes it from ~/.pgpass (or the
// file PGPASSFILE names), or the server accepts a client certificate. A
// string that holds one is refused, so that no password sits in a settings
// file in the clear.
struct ServerLogin
{
    QString host;
    int port = -1; // libpq's default
    QString database;
    QString user;
    QString options; // "key='value';..." as QPSQL passes them on

    // False with a Portuguese `error` when the text is not a connection
    // string, holds a password, or has a value QPSQL cannot pass (";").
    [[nodiscard]] static bool parse(const QString &connection, ServerLogin *login, QString *error);

    // "igreja em servidor.igreja", for messages.
    QString description() const;

    // Sets `db` (a QPSQL connection) to this login.
    void applyTo(QSqlDatabase &db) const;
};

// The libpq connection under an open QPSQL connection; null when there is
// none.
pg_conn *postgresHandle(const QSqlDatabase &db);
// The libpq connection of a QPSQL driver, also one that was lost (see
// PQstatus); null for another driver.
pg_conn *postgresHandle(const QSqlDriver *driver);
