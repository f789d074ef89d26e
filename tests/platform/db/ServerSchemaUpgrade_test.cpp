// Opening a server database of an older schema version: upgraded for
// writing in one transaction, once however many computers start at the
// same moment; refused read-only; left as it was when a step fails.
#include "Database.h"
#include "NeutralDatabase.h"
#include "PostgresServer.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <thread>

namespace {

// Version 1 (NeutralDatabase's marks): T with an unset X, F pointing at
// T's rows, and PASSOS, where each step writes its number.
const QString Version1 = NeutralDatabase::serverMarks() + QStringLiteral(R"(
    CREATE TABLE T (ID bigint PRIMARY KEY, X bigint);
    CREATE TABLE F (T_ID bigint REFERENCES T (ID));
    CREATE TABLE PASSOS (N integer);
    INSERT INTO T VALUES (1, 5), (2, NULL);
    INSERT INTO F VALUES (1);
)");

// Version 2 makes X required, version 3 adds a column: a step run twice
// would fail or write its number twice.
const SchemaStep Step2{2,
                       QStringLiteral("UPDATE T SET X = 0 WHERE X IS NULL; "
                                      "ALTER TABLE T ALTER COLUMN X SET NOT NULL; "
                                      "INSERT INTO PASSOS VALUES (2);")};
const SchemaStep Step3{3, QStringLiteral("ALTER TABLE T ADD COLUMN Y text; INSERT INTO PASSOS VALUES (3);")};

DatabaseFormat testFormat(std::vector<SchemaStep> serverSteps = {Step2, Step3})
{
    DatabaseFormat format = NeutralDatabase::format();
    format.version = 3;
    format.serverSteps = std::move(serverSteps);
    return format;
}

class ServerSchemaUpgrade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        try {
            connection = PostgresServer::shared().createDatabase(Version1);
        } catch (const std::exception &e) {
            FAIL() << e.what();
        }
        ASSERT_TRUE(observer.openServer(connection)) << qPrintable(observer.lastError());
    }

    // The first column of every row of `sql`, joined by commas, read by a
    // connection of the test's own.
    QString valuesOf(const QString &sql) const
    {
        QSqlQuery query(observer.connection());
        if (!query.exec(sql))
            return QStringLiteral("ERRO: ") + query.lastError().text();
        QStringList values;
        while (query.next())
            values << query.value(0).toString();
        return values.join(u',');
    }

    // What the steps change, as it stands.
    std::string state() const
    {
        return (valuesOf(QStringLiteral("SELECT VERSION FROM DATABASE_FORMAT")) + u'|'
                + valuesOf(QStringLiteral("SELECT is_nullable FROM information_schema.columns "
                                          "WHERE table_name = 't' ORDER BY ordinal_position"))
                + u'|'
                + valuesOf(QStringLiteral("SELECT ID || '=' || coalesce(X::text, '-') FROM T ORDER BY ID"))
                + u'|' + valuesOf(QStringLiteral("SELECT N FROM PASSOS ORDER BY N")))
            .toStdString();
    }

    QString connection;
    // Reads as a program of version 1 would, which opens it as it is.
    Database observer{QStringLiteral("observador"), NeutralDatabase::format()};
};

const std::string AsItWas = "1|NO,YES|1=5,2=-|";
const std::string Upgraded = "3|NO,NO,YES|1=5,2=0|2,3";

TEST_F(ServerSchemaUpgrade, AnOlderDatabaseIsUpgradedAtOpenInOneGo)
{
    ASSERT_EQ(state(), AsItWas);
    std::vector<UpgradeProgress> heard;
    Database::setUpgradeObserver([&](const UpgradeProgress &progress) { heard.push_back(progress); });
    {
        Database db(QStringLiteral("atualiza"), testFormat());
        const bool opened = db.openServer(connection);
        Database::setUpgradeObserver({});
        ASSERT_TRUE(opened) << qPrintable(db.lastError());
        EXPECT_TRUE(db.upgradeBackup().isEmpty())
            << "a server database is copied by pg_dump, not the program";
        // The connection goes on as any other: its writes still give up on
        // another user's lock.
        QSqlQuery timeout(db.connection());
        ASSERT_TRUE(timeout.exec(QStringLiteral("SHOW lock_timeout")) && timeout.next());
        EXPECT_EQ(timeout.value(0).toString(), QStringLiteral("5s"));
    }
    EXPECT_EQ(state(), Upgraded);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].stage, UpgradeProgress::Stage::Upgrading);
    EXPECT_EQ(heard[1].stage, UpgradeProgress::Stage::Finished);
    EXPECT_EQ(heard[0].fromVersion, 1);
    EXPECT_EQ(heard[0].toVersion, 3);

    // Opened again, there is nothing left to do.
    Database again(QStringLiteral("de-novo"), testFormat());
    ASSERT_TRUE(again.openServer(connection)) << qPrintable(again.lastError());
    EXPECT_EQ(state(), Upgraded);
}

TEST_F(ServerSchemaUpgrade, AFailedStepLeavesTheDatabaseAsItWasAndSaysWhyInPortuguese)
{
    // The last step breaks on a row (X = 5): the first one's work goes too.
    const SchemaStep refused{3,
                             QStringLiteral("ALTER TABLE T ADD COLUMN Y text; "
                                            "ALTER TABLE T ADD CONSTRAINT X_VALORES CHECK (X <= 4);")};
    Database db(QStringLiteral("falha"), testFormat({Step2, refused}));
    EXPECT_FALSE(db.openServer(connection));
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(
        db.lastError().toStdString(),
        QStringLiteral("Não foi possível atualizar o banco de dados \"%1\" da versão 1 para a versão 3: "
                       "passo 3: O valor informado no campo X não é aceito; nada foi alterado.")
            .arg(connection.section(QStringLiteral("dbname="), 1).section(u' ', 0, 0)
                 + QStringLiteral(" em 127.0.0.1"))
            .toStdString());
    EXPECT_EQ(state(), AsItWas);

    // Nothing is left locked or half done: the mended program upgrades it.
    Database mended(QStringLiteral("corrigido"), testFormat());
    ASSERT_TRUE(mended.openServer(connection)) << qPrintable(mended.lastError());
    EXPECT_EQ(state(), Upgraded);
}

TEST_F(ServerSchemaUpgrade, AReaderOrAProgramWithoutTheStepsNeverChangesIt)
{
    struct Case
    {
        const char *what;
        DatabaseFormat format;
        Database::Access access;
        QString says;
        bool needsUpgrade;
    };
    const Case cases[] = {
        {"the card printer's read-only session", testFormat(), Database::Access::ReadOnly,
         QStringLiteral("é de uma versão anterior do Programa de Teste: abra o Programa de Teste uma vez "
                        "para atualizar o banco de dados."),
         true},
        {"a program without the step to version 2", testFormat({Step3}), Database::Access::ReadWrite,
         QStringLiteral("da versão 1 para a versão 3: este programa não sabe atualizar a versão 1 no "
                        "servidor; nada foi alterado."),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Database db(QStringLiteral("recusa"), c.format);
        EXPECT_FALSE(db.openServer(connection, c.access));
        EXPECT_TRUE(db.lastError().endsWith(c.says)) << qPrintable(db.lastError());
        EXPECT_EQ(db.needsUpgrade(), c.needsUpgrade);
        EXPECT_EQ(state(), AsItWas);
    }
}

// Two computers start the program at the same moment: both find version 1,
// one upgrades while the other waits, longer than a write waits for a lock,
// and then finds nothing left to do.
TEST_F(ServerSchemaUpgrade, TwoProgramsStartingAtOnceUpgradeOnce)
{
    // The test holds the lock an upgrade takes, so both openings meet it.
    QSqlDatabase holder = observer.connection();
    ASSERT_TRUE(holder.transaction());
    QSqlQuery lock(holder);
    ASSERT_TRUE(lock.exec(QStringLiteral("LOCK TABLE DATABASE_FORMAT IN EXCLUSIVE MODE")))
        << qPrintable(lock.lastError().text());

    struct Opening
    {
        bool opened = false;
        QString error;
    } openings[2];
    std::thread computers[2];
    for (int i = 0; i < 2; ++i)
        computers[i] = std::thread([this, i, &openings] {
            Database db(QStringLiteral("computador-%1").arg(i), testFormat());
            openings[i].opened = db.openServer(connection);
            openings[i].error = db.lastError();
        });

    const auto waiting = [&] {
        QSqlQuery query(holder);
        return query.exec(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted "
                                         "AND relation = 'database_format'::regclass"))
                && query.next()
            ? query.value(0).toInt()
            : -1;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waiting() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(waiting(), 2) << "both openings wait for the lock";
    // Longer than the 5 seconds a write waits for another user's lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(6000));
    ASSERT_TRUE(holder.rollback());

    for (std::thread &computer : computers)
        computer.join();
    for (const Opening &opening : openings)
        EXPECT_TRUE(opening.opened) << qPrintable(opening.error);
    EXPECT_EQ(state(), Upgraded);
}

} // namespace
