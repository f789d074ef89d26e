// The server goes down while the program has its database open, and comes
// back: the operation that finds the connection lost says so in the
// program's words, whatever the driver's (a TLS session gives no SQLSTATE),
// keeps what was typed, and the next operation once the server answers
// connects again by itself, as the session was; a transaction that was open
// is never finished on the new connection.
#include "Database.h"
#include "DatabaseError.h"
#include "Dataset.h"
#include "NeutralDatabase.h"
#include "PostgresServer.h"
#include "Transaction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

namespace {

const QString Tables = NeutralDatabase::serverMarks() + QStringLiteral(R"(
    CREATE TABLE P (ID bigint PRIMARY KEY, NOME text NOT NULL);
    INSERT INTO P VALUES (1, 'Ana');)");

const std::string Lost =
    QStringLiteral(
        "A conexão com o servidor do banco de dados foi perdida: nada desta operação foi gravado. O que foi "
        "digitado continua na tela: verifique a rede e o servidor e repita a operação, pois o programa volta "
        "a "
        "se conectar sozinho quando o servidor responde.")
        .toStdString();

enum class Session { Plain, Tls };

// A server of the test's own, which it may stop: plain, or speaking only
// TLS with a certificate made for it (sslmode=require, no authority).
class LostConnection : public ::testing::TestWithParam<Session>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        try {
            if (GetParam() == Session::Plain) {
                server = &PostgresServer::shared();
            } else {
                QProcess openssl;
                openssl.setWorkingDirectory(folder.path());
                openssl.setProcessChannelMode(QProcess::MergedChannels);
                openssl.start(QStringLiteral("openssl"),
                              {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                               "/CN=servidor.igreja", "-keyout", "server.key", "-out", "server.crt"});
                ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0)
                    << qPrintable(QString::fromUtf8(openssl.readAll()));
                tlsServer = PostgresServer::withTls(folder.filePath(QStringLiteral("server.crt")),
                                                    folder.filePath(QStringLiteral("server.key")));
                server = tlsServer.get();
            }
            connection = server->createDatabase(Tables);
        } catch (const std::exception &e) {
            FAIL() << e.what();
        }
        if (GetParam() == Session::Tls)
            connection += QStringLiteral(" sslmode=require");
    }

    void TearDown() override
    {
        if (server)
            server->startAgain(); // for the next test of this process
    }

    // What the database holds now, read on a connection of its own.
    QString names()
    {
        Database reader(QStringLiteral("conferencia"));
        if (!reader.openServer(connection, Database::Access::ReadOnly))
            return reader.lastError();
        QSqlQuery query(reader.connection());
        if (!query.exec(QStringLiteral("SELECT string_agg(NOME, ',' ORDER BY ID) FROM P")) || !query.next())
            return query.lastError().text();
        return query.value(0).toString();
    }

    // The user's text for the failure of `operation`; "<feito>" when it
    // went through.
    static std::string refusal(const std::function<void()> &operation)
    {
        try {
            operation();
        } catch (const DatabaseError &e) {
            return e.userMessage().toStdString();
        }
        return "<feito>";
    }

    QTemporaryDir folder;
    std::unique_ptr<PostgresServer> tlsServer;
    PostgresServer *server = nullptr;
    QString connection;
};

TEST_P(LostConnection, WhatWasTypedIsKeptAndSavedOnceTheServerIsBack)
{
    Database db(QStringLiteral("edicao"));
    ASSERT_TRUE(db.openServer(connection)) << qPrintable(db.lastError());
    Dataset p(&db);
    p.setSql(QStringLiteral("SELECT ID, NOME FROM P"));
    p.open();
    p.setField(QStringLiteral("NOME"), QStringLiteral("Bia"));

    server->shutDown();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(refusal([&] { static_cast<void>(p.post()); }), Lost);
        EXPECT_EQ(p.state(), Dataset::State::Edit);
        EXPECT_EQ(p.asString(QStringLiteral("NOME")), QStringLiteral("Bia"));
        EXPECT_TRUE(db.isOpen()) << "the program still has its database";
    }

    server->startAgain();
    EXPECT_EQ(refusal([&] { static_cast<void>(p.post()); }), "<feito>");
    EXPECT_EQ(p.state(), Dataset::State::Browse);
    EXPECT_EQ(names(), QStringLiteral("Bia"));
    // The session is the one the program starts.
    QSqlQuery timeout(db.connection());
    ASSERT_TRUE(timeout.exec(QStringLiteral("SHOW lock_timeout")) && timeout.next());
    EXPECT_EQ(timeout.value(0).toString(), QStringLiteral("5s"));
}

// The server's process for this connection dies in the middle of a
// statement (killed, as by the system when memory runs out): nothing says
// so but the end of the connection, which TLS reports as "SSL SYSCALL
// error: EOF detected" without any SQLSTATE.
TEST_P(LostConnection, AConnectionBrokenUnderAStatementIsToldAsLost)
{
    Database db(QStringLiteral("quebrada"));
    ASSERT_TRUE(db.openServer(connection)) << qPrintable(db.lastError());
    QSqlQuery backend(db.connection());
    ASSERT_TRUE(backend.exec(QStringLiteral("SELECT pg_backend_pid()")) && backend.next());
    const pid_t process = backend.value(0).toInt();
    // The tests' server commits without waiting for its log to be written,
    // and restarting after a lost process drops what was not: a commit that
    // waits makes the table made a moment ago outlive the crash.
    ASSERT_TRUE(backend.exec(QStringLiteral("SET synchronous_commit = on"))
                && backend.exec(QStringLiteral("UPDATE P SET NOME = NOME")))
        << qPrintable(backend.lastError().text());
    Dataset waiting(&db);
    waiting.setSql(QStringLiteral("SELECT pg_sleep(30)"));
    std::thread killer([process] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(process, SIGKILL);
    });
    EXPECT_EQ(refusal([&] { waiting.open(); }), Lost);
    killer.join();
    // The server starts over after losing one of its processes; then the
    // next operation connects again.
    std::string done;
    for (int attempt = 0; attempt < 100 && done != "<feito>"; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        done = refusal([&] {
            waiting.setSql(QStringLiteral("SELECT NOME FROM P"));
            waiting.open();
        });
    }
    EXPECT_EQ(done, "<feito>");
    EXPECT_EQ(waiting.asString(QStringLiteral("NOME")), QStringLiteral("Ana"));
}

TEST_P(LostConnection, AReadOnlySessionStaysReadOnly)
{
    Database reader(QStringLiteral("leitura"));
    ASSERT_TRUE(reader.openServer(connection, Database::Access::ReadOnly)) << qPrintable(reader.lastError());
    server->shutDown();
    server->startAgain();
    Dataset p(&reader);
    p.setSql(QStringLiteral("UPDATE P SET NOME = 'Bia'"));
    const std::string refused = refusal([&] { p.execSQL(); });
    EXPECT_EQ(refused.rfind(QStringLiteral("O banco de dados não aceita gravação").toStdString(), 0), 0u)
        << refused;
    p.setSql(QStringLiteral("SELECT NOME FROM P"));
    p.open();
    EXPECT_EQ(p.asString(QStringLiteral("NOME")), QStringLiteral("Ana"));
}

// The server undid the transaction when its connection went: the rest of
// it must not be written on its own, on a new connection, as if it were
// whole.
TEST_P(LostConnection, ATransactionLostWithItsConnectionIsNeverFinished)
{
    Database db(QStringLiteral("transacao"));
    ASSERT_TRUE(db.openServer(connection)) << qPrintable(db.lastError());
    Dataset insert(&db);
    const auto insertName = [&](int id, const char *name) {
        insert.setSql(QStringLiteral("INSERT INTO P VALUES (%1, '%2')").arg(id).arg(QLatin1String(name)));
        insert.execSQL();
    };
    {
        Transaction tx(db);
        insertName(2, "Bia");
        server->shutDown();
        server->startAgain();
        EXPECT_EQ(refusal([&] { insertName(3, "Caio"); }), Lost);
        EXPECT_EQ(refusal([&] { tx.commit(); }), Lost);
    }
    EXPECT_EQ(names(), QStringLiteral("Ana"));
    // Once it ended, the next operation connects again.
    EXPECT_EQ(refusal([&] { insertName(4, "Davi"); }), "<feito>");
    EXPECT_EQ(names(), QStringLiteral("Ana,Davi"));
}

INSTANTIATE_TEST_SUITE_P(Sessoes, LostConnection, ::testing::Values(Session::Plain, Session::Tls),
                         [](const ::testing::TestParamInfo<Session> &info) {
                             return info.param == Session::Plain ? "Aberta" : "Tls";
                         });

} // namespace
