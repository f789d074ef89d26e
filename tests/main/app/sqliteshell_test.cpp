// The church database as a support person meets it with the system's own
// sqlite3 shell: a file made by vesmar-setup and one upgraded from the first
// version are checked, dumped into a new file that Vesmar opens, and
// written, since nothing in them calls a function of the program.
#include "ChurchVersion1.h"
#include "FrmDM.h"
#include "InstalledChurch.h"
#include "VesmarFiles.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

struct ShellRun
{
    int exitCode = -1;
    QString output;
    QString errors;
};

// The sqlite3 shell on `database` with `arguments` (a command, or nothing
// to read `input`).
ShellRun sqliteShell(const QString &database, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), QStringList{QStringLiteral("-bail"), database} + arguments);
    shell.write(input);
    shell.closeWriteChannel();
    if (!shell.waitForFinished(60000))
        return {-1, {}, shell.errorString()};
    return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(shell.readAllStandardError()).trimmed()};
}

class SqliteShell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        AppPaths::setHome(home.path());
    }
    void TearDown() override { AppPaths::setHome({}); }

    // What a support person does with the file at `path`: check it, copy it
    // through .dump into a new file, and add a user and a member by hand.
    void checkCopyAndWrite(const QString &path)
    {
        for (const char *check : {"PRAGMA integrity_check", "PRAGMA quick_check"}) {
            const ShellRun run = sqliteShell(path, {QLatin1String(check)});
            EXPECT_EQ(run.exitCode, 0) << check << ": " << qPrintable(run.errors);
            EXPECT_EQ(run.output, QStringLiteral("ok")) << check << ": " << qPrintable(run.errors);
        }

        const ShellRun dump = sqliteShell(path, {QStringLiteral(".dump")});
        ASSERT_EQ(dump.exitCode, 0) << qPrintable(dump.errors);
        // .dump keeps neither mark of the file: the restore sets them again.
        const QString copy = home.filePath(QStringLiteral("restaurado.db"));
        const ShellRun restore = sqliteShell(copy, {},
                                             dump.output.toUtf8()
                                                 + QStringLiteral("\nPRAGMA application_id = %1;\n"
                                                                  "PRAGMA user_version = %2;\n")
                                                       .arg(VesmarFiles::ApplicationId)
                                                       .arg(VesmarFiles::SchemaVersion)
                                                       .toUtf8());
        ASSERT_EQ(restore.exitCode, 0) << qPrintable(restore.errors);
        EXPECT_EQ(sqliteShell(copy, {QStringLiteral("PRAGMA integrity_check")}).output, QStringLiteral("ok"));

        // New rows through the shell get their search forms from the
        // triggers, and a user name twin of another is refused.
        const ShellRun writes = sqliteShell(
            copy,
            {QStringLiteral("INSERT INTO TBL_ACESSO (USUARIO, SENHA) VALUES ('Zélia', 'x'); "
                            "INSERT INTO TBL_MEMBROS (ID, NOME) VALUES (900, 'MARIA DA CONCEIÇÃO'); "
                            "UPDATE TBL_MEMBROS SET NOME = 'JOÃO DA ASSUNÇÃO' WHERE ID = 1; "
                            "INSERT INTO TBL_MEMBROS_TRECHOS (TBL_MEMBROS_TRECHOS) "
                            "VALUES ('integrity-check'); "
                            "SELECT USUARIO_BUSCA FROM TBL_ACESSO WHERE USUARIO = 'Zélia'; "
                            "SELECT group_concat(rowid) FROM TBL_MEMBROS_TRECHOS "
                            "WHERE NOME_BUSCA GLOB '*conceic*'; "
                            "SELECT group_concat(rowid) FROM TBL_MEMBROS_TRECHOS "
                            "WHERE NOME_BUSCA GLOB '*assunc*'")});
        EXPECT_EQ(writes.exitCode, 0) << qPrintable(writes.errors);
        EXPECT_EQ(writes.output, QStringLiteral("zelia\n900\n1")) << qPrintable(writes.errors);
        const ShellRun twin =
            sqliteShell(copy, {QStringLiteral("INSERT INTO TBL_ACESSO (USUARIO) VALUES ('ZELIA')")});
        EXPECT_NE(twin.exitCode, 0);
        EXPECT_TRUE(
            twin.errors.contains(QStringLiteral("UNIQUE constraint failed: TBL_ACESSO.USUARIO_BUSCA")))
            << qPrintable(twin.errors);

        // Vesmar opens the restored file with everything in it.
        Database restored(QStringLiteral("restaurado"), churchDatabaseFormat());
        ASSERT_TRUE(restored.open(copy)) << qPrintable(restored.lastError());
        QSqlQuery query(restored.connection());
        ASSERT_TRUE(
            query.exec(QStringLiteral("SELECT count(*) FROM TBL_ACESSO WHERE FOLD(USUARIO) = 'zelia'"))
            && query.next());
        EXPECT_EQ(query.value(0).toInt(), 1);
    }

    QTemporaryDir home;
};

} // namespace

TEST_F(SqliteShell, AFileMadeByTheSetupIsCheckedCopiedAndWrittenWithTheShell)
{
    installChurchDatabase(home.path());
    {
        // A member for the shell to rename.
        Database db(QStringLiteral("membro"), churchDatabaseFormat());
        ASSERT_TRUE(db.open(home.filePath(QStringLiteral("DataBase/Vesmar.db"))));
        QSqlQuery query(db.connection());
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME) VALUES (1, 'ANA')")));
    }
    checkCopyAndWrite(home.filePath(QStringLiteral("DataBase/Vesmar.db")));
}

TEST_F(SqliteShell, AFileUpgradedFromTheFirstVersionIsCheckedCopiedAndWrittenWithTheShell)
{
    const QString path = home.filePath(QStringLiteral("Vesmar.db"));
    writeVersion1ChurchDatabase(path, QStringLiteral(R"(
        INSERT INTO TBL_MEMBROS (ID, NOME) VALUES (1, 'ANA'), (2, 'BETO DE ASSIS');
        INSERT INTO TBL_ACESSO (CODIGO, USUARIO) VALUES (1, 'JOSÉ'), (2, 'josé');
    )"));
    IniFile(AppPaths::settingsFile())
        .writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho"), path);
    {
        TDM dm;
        ASSERT_TRUE(dm.isConnected()) << qPrintable(dm.connectionError());
    }
    checkCopyAndWrite(path);
    // The upgraded file itself takes a user from the shell as well.
    const ShellRun user =
        sqliteShell(path,
                    {QStringLiteral("INSERT INTO TBL_ACESSO (USUARIO) VALUES ('Zé'); "
                                    "SELECT group_concat(USUARIO_BUSCA, '|') FROM "
                                    "(SELECT USUARIO_BUSCA FROM TBL_ACESSO ORDER BY CODIGO)")});
    EXPECT_EQ(user.exitCode, 0) << qPrintable(user.errors);
    EXPECT_EQ(user.output, QStringLiteral("jose|jose (2)|ze"));
}
