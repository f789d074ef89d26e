#include "Transaction.h"

#include "ServerLogin.h"
#include "SqliteHandle.h"

#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

Transaction::Transaction(Database &database)
    : m_database(database)
{
    const QSqlDatabase db = database.connection();
    sqlite3 *file = sqliteHandle(db);
    pg_conn *server = postgresHandle(db);
    const bool nested =
        file ? !sqlite3_get_autocommit(file) : server && PQtransactionStatus(server) != PQTRANS_IDLE;
    if (nested) {
        // Unique per live transaction: its address.
        m_savepoint = QStringLiteral("T%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
        run(QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        // A server takes its row locks as it writes: a plain BEGIN.
        run(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    }
    // A server connection lost from now on is not made again until this
    // ends: what follows must not be written without what came before.
    ++m_database.m_openTransactions;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        if (m_savepoint.isEmpty()) {
            run(QStringLiteral("ROLLBACK"));
        } else {
            run(QStringLiteral("ROLLBACK TO ") + m_savepoint);
            run(QStringLiteral("RELEASE ") + m_savepoint);
        }
    } catch (const DatabaseError &) {
        // Nothing more can be done here: SQLite has already rolled back
        // a transaction it could not keep, or the connection is gone.
    }
    --m_database.m_openTransactions;
}

void Transaction::commit()
{
    // A server's transaction in which a statement failed can only roll
    // back, and its COMMIT then answers as a success would (with the word
    // ROLLBACK): what was written before the failure would seem kept.
    const pg_conn *server = postgresHandle(m_database.connection());
    if (m_savepoint.isEmpty() && server && PQtransactionStatus(server) == PQTRANS_INERROR)
        throw DatabaseError(QStringLiteral("COMMIT: a statement of the transaction failed before"),
                            QStringLiteral("O banco de dados recusou uma das gravações desta operação: "
                                           "nada dela foi gravado."));
    run(m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_savepoint);
    m_done = true;
    --m_database.m_openTransactions;
}

void Transaction::run(const QString &sql)
{
    QSqlQuery query(m_database.connection());
    if (!query.exec(sql))
        throw DatabaseError(query);
}
