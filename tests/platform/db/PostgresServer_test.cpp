// The tests' private PostgreSQL server: what the tests on the server back end
// take for granted about it.
#include "PostgresServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

namespace {

// Opens `options` (libpq key=value pairs after host, port and database) and
// gives the error text, empty when the login worked; `query` runs on it.
QString login(const QString &options, const QString &query = {}, QVariant *result = nullptr)
{
    const PostgresServer &server = PostgresServer::shared();
    QString error;
    {
        // A named connection keeps the default connection untouched. The braces end this handle
        // before removeDatabase below, because Qt warns about removing a connection that is still
        // referenced.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("login"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(server.port());
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(PostgresServer::userName());
        // The options go to libpq as given, so the passfile chosen here decides whether the login
        // succeeds.
        db.setConnectOptions(options);
        if (!db.open()) {
            error = db.lastError().text();
        } else if (!query.isEmpty()) {
            QSqlQuery q(db);
            // When a query is given, result must not be null, since the first column is written
            // through it.
            if (q.exec(query) && q.next())
                *result = q.value(0);
            else
                error = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("login"));
    return error;
}

TEST(PostgresServer, LogsInOnlyWithThePassfileListensOnLoopbackAndRunsUnprivileged)
{
    const PostgresServer &server = PostgresServer::shared();
    // The connection string carries no password; the secret lives only in the passfile.
    EXPECT_FALSE(server.connectionString(QStringLiteral("x")).contains(QStringLiteral("password")));

    QVariant listen;
    ASSERT_EQ(login(QStringLiteral("passfile='%1'").arg(server.passfile()),
                    QStringLiteral("SHOW listen_addresses"), &listen),
              QString());
    EXPECT_EQ(listen.toString(), QStringLiteral("127.0.0.1"));

    // Password authentication is on: without the passfile the login fails.
    EXPECT_FALSE(login(QStringLiteral("passfile='%1.nenhum'").arg(server.passfile())).isEmpty());

    QVariant backend;
    ASSERT_EQ(login(QStringLiteral("passfile='%1'").arg(server.passfile()),
                    QStringLiteral("SELECT pg_backend_pid()"), &backend),
              QString());
    // Linux lists the backend process's user ids on its "Uid:" line. After simplified() the second
    // field is the real uid, which stays empty if the line is missing.
    QFile status(QStringLiteral("/proc/%1/status").arg(backend.toInt()));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    QByteArray uid;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("Uid:"))
            uid = line.simplified().split(' ').value(1);
    EXPECT_NE(uid, "0");
    EXPECT_FALSE(uid.isEmpty());
}

TEST(PostgresServer, GivesEachCallANewEmptyDatabase)
{
    PostgresServer &server = PostgresServer::shared();
    const QString first = server.createDatabase();
    const QString second = server.createDatabase();
    EXPECT_NE(first, second);
    // Takes the word after "dbname=" up to the next space: "host=h dbname=abc user=u" gives "abc".
    const QString name = first.section(QStringLiteral("dbname="), 1).section(u' ', 0, 0);
    server.execute(name, QStringLiteral("CREATE TABLE t (x integer)"));
    // Creating the same table again throws, which shows that execute reports SQL errors as
    // std::runtime_error and that both calls reached the same database.
    EXPECT_THROW(server.execute(name, QStringLiteral("CREATE TABLE t (x integer)")), std::runtime_error);
}

} // namespace
