// What users read when SQLite refuses something, produced by real failures
// on a real file; and writes grouped by a Transaction.
#include "Database.h"
#include "TestDatabase.h"
#include "Transaction.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The schema gives each kind of refusal a trigger. There is a length CHECK, a unique index on
// FOLD(NOME) so that names differing only in case collide, a GLOB date check, a set check, a
// RESTRICT foreign key and STRICT typing. The seed rows give the duplicate and reference cases
// something to hit.
const char *const Tables = R"(
    CREATE TABLE GRUPO (ID INTEGER PRIMARY KEY, NOME TEXT NOT NULL CHECK (length(NOME) <= 10)) STRICT;
    CREATE UNIQUE INDEX GRUPO_NOME ON GRUPO (FOLD(NOME));
    CREATE TABLE PESSOA (
        ID INTEGER PRIMARY KEY,
        NOME TEXT CHECK (length(NOME) <= 20),
        NASC TEXT CHECK (NASC GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'),
        ATIVO INTEGER CHECK (ATIVO IN (0, 1)),
        GRUPO INTEGER REFERENCES GRUPO (ID) ON DELETE RESTRICT
    ) STRICT;
    CREATE TABLE USUARIO (ID INTEGER PRIMARY KEY, LOGIN TEXT, LOGIN_BUSCA TEXT UNIQUE) STRICT;
    INSERT INTO GRUPO VALUES (1, 'JOVENS');
    INSERT INTO USUARIO VALUES (1, 'ANA', 'ana');
    INSERT INTO PESSOA (ID, NOME, GRUPO) VALUES (1, 'ANA', 1);
)";

class DatabaseErrorTest : public ::testing::Test
{
protected:
    // Each test gets a fresh file in its own temporary folder. The first ASSERT stops before
    // anything is written when the folder could not be made.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        createTestDatabase(path(), QString::fromUtf8(Tables));
        ASSERT_TRUE(db.open(path())) << qPrintable(db.lastError());
    }

    QString path() const { return dir.filePath(QStringLiteral("igreja.db")); }

    // The error `sql` raises on `database`, as the data layer throws it.
    static DatabaseError failureOf(Database &database, const QString &sql)
    {
        // Runs the statement straight on the connection, past the data layer, and wraps the
        // driver's error as the layer does. An accepted statement still yields an error built from
        // the marker text, so the comparison has something to report.
        QSqlQuery query(database.connection());
        if (query.exec(sql))
            return DatabaseError(QStringLiteral("<aceito>"), QStringLiteral("<aceito>"));
        return DatabaseError(query.lastError());
    }

    // No error checks: it relies on the table existing and the count query returning one row.
    int count(const QString &table)
    {
        QSqlQuery query(db.connection());
        query.exec(QStringLiteral("SELECT count(*) FROM ") + table);
        query.next();
        return query.value(0).toInt();
    }

    QTemporaryDir dir;
    // The connection name sets this one apart from the second connections that some tests open on
    // the same file.
    Database db{QStringLiteral("erros")};
};

TEST_F(DatabaseErrorTest, ARefusedValueNamesTheColumnInPortuguese)
{
    struct Case
    {
        const char *sql;
        const char *shown;
    };
    // Each statement breaks exactly one rule against the seed rows. 'jovens' collides with
    // 'JOVENS' through the FOLD index, ID 1 is already taken, and LOGIN_BUSCA 'ana' is reported
    // under LOGIN. 'ADOLESCENTES' has 12 characters against a limit of 10, and '10/05/1990' does
    // not begin with four digits. 5 fails the set check, while 'SIM' fails STRICT typing. The last
    // two need foreign keys enforced: group 1 is used by ANA, and group 99 does not exist.
    const Case cases[] = {
        {"INSERT INTO GRUPO (NOME) VALUES ('jovens')",
         "Já existe um registro com o mesmo valor no campo NOME."},
        {"INSERT INTO GRUPO (ID, NOME) VALUES (1, 'ADULTOS')",
         "Já existe um registro com o mesmo valor no campo ID."},
        // The stored search form of a column is named after what was typed.
        {"INSERT INTO USUARIO (LOGIN, LOGIN_BUSCA) VALUES ('Ana', 'ana')",
         "Já existe um registro com o mesmo valor no campo LOGIN."},
        {"INSERT INTO GRUPO (NOME) VALUES (NULL)", "O campo NOME deve ser preenchido."},
        {"INSERT INTO GRUPO (NOME) VALUES ('ADOLESCENTES')", "O campo NOME aceita no máximo 10 caracteres."},
        {"UPDATE PESSOA SET NASC = '10/05/1990'", "O campo NASC deve conter uma data válida."},
        {"UPDATE PESSOA SET ATIVO = 5", "O valor informado no campo ATIVO não é aceito."},
        {"UPDATE PESSOA SET ATIVO = 'SIM'", "O campo ATIVO não aceita o valor informado."},
        {"DELETE FROM GRUPO WHERE ID = 1",
         "O registro está ligado a outros: ele é usado em outro cadastro, ou aponta para um registro que não "
         "existe mais."},
        {"UPDATE PESSOA SET GRUPO = 99",
         "O registro está ligado a outros: ele é usado em outro cadastro, ou aponta para um registro que não "
         "existe mais."},
    };
    for (const Case &c : cases) {
        const DatabaseError error = failureOf(db, QString::fromUtf8(c.sql));
        EXPECT_EQ(error.userMessage(), QString::fromUtf8(c.shown)) << c.sql << "\n" << error.what();
        // The technical text must differ from the shown one, so an untranslated message passed
        // through as it is fails here.
        EXPECT_NE(error.message(), error.userMessage()); // the technical text stays for the log
    }
}

// A total of amounts stored before they had a limit may pass 64 bits: the
// database refuses the sum, and users read the limit in Portuguese.
TEST_F(DatabaseErrorTest, ASumPastSixtyFourBitsNamesTheLimit)
{
    // 9223372036854775807 is the largest 64-bit integer, so adding 1 overflows. SQLite's SUM
    // raises an error on overflow instead of wrapping around.
    const DatabaseError soma = failureOf(
        db, QStringLiteral("SELECT SUM(V) FROM (SELECT 9223372036854775807 AS V UNION ALL SELECT 1 AS V)"));
    // The shown limit is that same integer read as ten-thousandths and cut to two decimals:
    // 922337203685477.5807 becomes 922.337.203.685.477,58.
    EXPECT_EQ(
        soma.userMessage(),
        QStringLiteral("O resultado passa do maior valor que o programa calcula (922.337.203.685.477,58)."))
        << soma.what();
}

TEST_F(DatabaseErrorTest, ReadOnlyFullDiskAndOtherFailuresSaySoInPortuguese)
{
    Database reader(QStringLiteral("leitura"));
    // A second, read-only connection to the same file; its write is refused with the read-only
    // message.
    ASSERT_TRUE(reader.open(path(), Database::Access::ReadOnly));
    EXPECT_TRUE(failureOf(reader, QStringLiteral("INSERT INTO GRUPO (NOME) VALUES ('X')"))
                    .userMessage()
                    .startsWith(QStringLiteral("O banco de dados não aceita gravação")));

    // A file that may not grow is SQLite's "disk is full".
    QSqlQuery(db.connection()).exec(QStringLiteral("PRAGMA max_page_count = 1"));
    const DatabaseError full = failureOf(db,
                                         QStringLiteral("INSERT INTO PESSOA (NOME) SELECT 'X' FROM "
                                                        "(WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT "
                                                        "I + 1 FROM N WHERE I < 5000) SELECT I FROM N)"));
    EXPECT_TRUE(
        full.userMessage().startsWith(QStringLiteral("O disco onde está o banco de dados está cheio")))
        << full.what();

    // Not one of the failures users meet: SQLite's text, introduced.
    const DatabaseError other = failureOf(db, QStringLiteral("SELECT * FROM NADA"));
    EXPECT_TRUE(
        other.userMessage().startsWith(QStringLiteral("O banco de dados recusou a operação: no such table")))
        << qPrintable(other.userMessage());
    // The data layer's own Portuguese texts are shown as they are.
    EXPECT_EQ(DatabaseError(QStringLiteral("Não há conexão com o banco de dados.")).userMessage(),
              QStringLiteral("Não há conexão com o banco de dados."));
}

TEST_F(DatabaseErrorTest, AFileInUseByAnotherUserSaysSoAfterWaiting)
{
    Database other(QStringLiteral("outro-usuario"));
    ASSERT_TRUE(other.open(path()));
    // The uncommitted insert holds the other connection's write lock until the end of the test.
    // The insert below can therefore only fail as busy, after whatever wait the connection allows.
    Transaction holding(other);
    QSqlQuery(other.connection()).exec(QStringLiteral("INSERT INTO GRUPO (NOME) VALUES ('ADULTOS')"));

    const DatabaseError busy = failureOf(db, QStringLiteral("INSERT INTO GRUPO (NOME) VALUES ('IDOSOS')"));
    EXPECT_TRUE(
        busy.userMessage().startsWith(QStringLiteral("O banco de dados está em uso por outro usuário.")))
        << busy.what();
}

TEST_F(DatabaseErrorTest, ATransactionKeepsAllOrNothing)
{
    // The second insert can fail through the foreign key: group 77 does not exist. The throw
    // happens before commit, so the transaction undoes the first insert as well.
    const auto insertTwo = [&](bool failSecond) {
        Transaction tx(db);
        QSqlQuery query(db.connection());
        if (!query.exec(QStringLiteral("INSERT INTO GRUPO (NOME) VALUES ('ADULTOS')")))
            throw DatabaseError(query.lastError());
        if (!query.exec(failSecond ? QStringLiteral("INSERT INTO PESSOA (NOME, GRUPO) VALUES ('BIA', 77)")
                                   : QStringLiteral("INSERT INTO PESSOA (NOME, GRUPO) VALUES ('BIA', 1)")))
            throw DatabaseError(query.lastError());
        tx.commit();
    };
    // Both counts stay at the single seed row, so the ADULTOS insert did not survive.
    EXPECT_THROW(insertTwo(true), DatabaseError);
    EXPECT_EQ(count(QStringLiteral("GRUPO")), 1);
    EXPECT_EQ(count(QStringLiteral("PESSOA")), 1);

    // Inside another transaction, a failed part undoes only itself.
    {
        Transaction outer(db);
        QSqlQuery(db.connection()).exec(QStringLiteral("INSERT INTO GRUPO (NOME) VALUES ('CASAIS')"));
        // The inner failure undoes only its own ADULTOS. Without that, the next call's ADULTOS
        // would collide on the unique name index.
        EXPECT_THROW(insertTwo(true), DatabaseError);
        insertTwo(false);
        outer.commit();
    }
    // Three groups (JOVENS, CASAIS, ADULTOS) and two people (ANA, BIA): the outer work and the
    // inner success were kept.
    EXPECT_EQ(count(QStringLiteral("GRUPO")), 3);
    EXPECT_EQ(count(QStringLiteral("PESSOA")), 2);
}

} // namespace
