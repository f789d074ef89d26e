#pragma once

#include "DatabaseError.h"

#include <QSqlDatabase>
#include <QString>

struct pg_conn; // libpq's PGconn
struct pg_result; // libpq's PGresult

// Runs `script` (one statement or several) on the open PostgreSQL
// connection `db` through libpq, which stops at the first statement that
// fails and says which failure it was. Qt's driver, given several
// statements, reports only a failure of the first. Throws DatabaseError.
void runServerScript(const QSqlDatabase &db, const QString &script);

// A failure of libpq (of `result`, or of the connection when there is
// none), with the server's SQLSTATE when it gave one, so DatabaseError
// chooses the usual Portuguese text.
DatabaseError serverFailure(pg_conn *server, const pg_result *result);
