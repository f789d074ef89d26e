/*
 * Runs SQL straight through libpq on the connection beneath a QPSQL QSqlDatabase, and turns a
 * libpq failure into a DatabaseError carrying the server's message and SQLSTATE. runServerScript
 * throws whatever serverFailure builds for any status other than success or an empty query.
 */
#include "ServerScript.h"

#include "ServerLogin.h"

#include <QSqlError>

#include <libpq-fe.h>

#include <memory>

void runServerScript(const QSqlDatabase &db, const QString &script)
{
    PGconn *server = postgresHandle(db);
    if (!server)
        throw DatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    const std::unique_ptr<PGresult, void (*)(PGresult *)> result(PQexec(server, script.toUtf8().constData()),
                                                                 PQclear);
    // A null result is treated as a fatal error, so serverFailure falls back to the connection's
    // message.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
        throw serverFailure(server, result.get());
}

DatabaseError serverFailure(PGconn *server, const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString text =
        QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(server)).trimmed();
    return DatabaseError(
        QSqlError(QString(), text, QSqlError::StatementError, QString::fromLatin1(state ? state : "")));
}
