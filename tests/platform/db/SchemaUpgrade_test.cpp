// Opening a file of an older schema version: upgraded for writing, after a
// copy beside it, all or nothing; refused read-only; a newer file refused.
#include "Database.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

constexpr int TestId = 0x54455354; // "TEST"

// Version 1: T(ID, X) with an unset X, and F pointing at T's rows.
const char *const Version1 = R"(
    CREATE TABLE T (ID INTEGER PRIMARY KEY, X INTEGER) STRICT;
    CREATE TABLE F (T_ID INTEGER REFERENCES T (ID));
    INSERT INTO T VALUES (1, 5), (2, NULL);
    INSERT INTO F VALUES (1);
)";

// Version 2 makes X required (a CHECK, so the table is rebuilt), version 3
// adds a column.
const SchemaStep Step2{2, QStringLiteral(R"(
    CREATE TABLE T_NOVO (ID INTEGER PRIMARY KEY, X INTEGER NOT NULL CHECK (X < 100)) STRICT;
    INSERT INTO T_NOVO SELECT ID, coalesce(X, 0) FROM T;
    DROP TABLE T;
    ALTER TABLE T_NOVO RENAME TO T;
)")};
const SchemaStep Step3{3, QStringLiteral("ALTER TABLE T ADD COLUMN Y TEXT;")};

DatabaseFormat testFormat(std::vector<SchemaStep> steps = {Step2, Step3}, int version = 3)
{
    return {TestId, version, QStringLiteral("Programa de Teste"), std::move(steps)};
}

QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class SchemaUpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeVersion(1);
    }

    void writeVersion(int version)
    {
        QFile::remove(path());
        writeRawDatabase(
            path(),
            QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;").arg(TestId).arg(version)
                + QString::fromUtf8(Version1));
    }

    QString path() const { return dir.filePath(QStringLiteral("igreja.db")); }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    static QVariant valueOf(Database &db, const QString &sql)
    {
        QSqlQuery query(db.connection());
        if (!query.exec(sql) || !query.next())
            return QStringLiteral("<nada>");
        return query.value(0);
    }

    QTemporaryDir dir;
};

TEST_F(SchemaUpgradeTest, AnOlderFileIsCopiedThenUpgradedInOneGo)
{
    {
        Database db(QStringLiteral("upgrade"), testFormat());
        ASSERT_TRUE(db.open(path())) << qPrintable(db.lastError());
        EXPECT_EQ(valueOf(db, QStringLiteral("PRAGMA user_version")).toInt(), 3);
        EXPECT_EQ(
            valueOf(db,
                    QStringLiteral("SELECT group_concat(ID || '=' || X || coalesce(Y, '-'), ' ') FROM T")),
            QStringLiteral("1=5- 2=0-"));
        EXPECT_EQ(valueOf(db, QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        EXPECT_EQ(db.upgradeBackup(), dir.filePath(QStringLiteral("igreja-versao1.db")));
    }
    // The copy is the file as it was, version and rows.
    {
        Database old(QStringLiteral("copia"), testFormat({}, 1));
        ASSERT_TRUE(old.open(dir.filePath(QStringLiteral("igreja-versao1.db")), Database::Access::ReadOnly))
            << qPrintable(old.lastError());
        EXPECT_EQ(valueOf(old, QStringLiteral("SELECT count(*) FROM T WHERE X IS NULL")).toInt(), 1);
    }
    // Opening again finds nothing to do.
    Database again(QStringLiteral("de-novo"), testFormat());
    ASSERT_TRUE(again.open(path())) << qPrintable(again.lastError());
    EXPECT_TRUE(again.upgradeBackup().isEmpty());
    EXPECT_EQ(entries().filter(QStringLiteral("versao")), QStringList({"igreja-versao1.db"}));
}

TEST_F(SchemaUpgradeTest, AFailedUpgradeLeavesTheFileAsItWas)
{
    const SchemaStep brokenSql{3, QStringLiteral("ALTER TABLE T ADD COLUMN Y TEXT; SELEC 1;")};
    const SchemaStep orphansRows{3, QStringLiteral("DELETE FROM T WHERE ID = 1;")};
    const SchemaStep breaksCheck{3, QStringLiteral("UPDATE T SET X = 500;")};
    struct Case
    {
        const char *name;
        DatabaseFormat format;
        const char *reason;
    };
    const Case cases[] = {
        {"erro de SQL no passo 3", testFormat({Step2, brokenSql}), "passo 3"},
        {"referência quebrada", testFormat({Step2, orphansRows}), "a tabela F tem registros que apontam"},
        {"restrição violada", testFormat({Step2, breaksCheck}), "CHECK"},
        {"passo que falta", testFormat({Step2}), "não sabe atualizar a versão 1"},
    };
    const QByteArray before = digestOf(path());
    for (const Case &c : cases) {
        Database db(QStringLiteral("falha"), c.format);
        EXPECT_FALSE(db.open(path())) << c.name;
        EXPECT_FALSE(db.isOpen()) << c.name;
        EXPECT_TRUE(db.lastError().startsWith(QStringLiteral("Não foi possível atualizar o banco de dados")))
            << qPrintable(db.lastError());
        EXPECT_TRUE(db.lastError().contains(QString::fromUtf8(c.reason))) << qPrintable(db.lastError());
        EXPECT_EQ(digestOf(path()), before) << c.name;
    }
    // The program that has every step still upgrades it afterwards.
    Database db(QStringLiteral("depois"), testFormat());
    ASSERT_TRUE(db.open(path())) << qPrintable(db.lastError());
}

// Another user still writing with an older program: the upgrade waits, then
// gives up with the file as it was.
TEST_F(SchemaUpgradeTest, AFileInUseIsNotUpgradedHalfway)
{
    const QByteArray before = digestOf(path());
    {
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("versao-antiga"));
        other.setDatabaseName(path());
        ASSERT_TRUE(other.open());
        QSqlQuery writing(other);
        ASSERT_TRUE(writing.exec(QStringLiteral("BEGIN IMMEDIATE")));
        ASSERT_TRUE(writing.exec(QStringLiteral("UPDATE T SET X = 6 WHERE ID = 1")));

        Database db(QStringLiteral("em-uso"), testFormat());
        EXPECT_FALSE(db.open(path()));
        EXPECT_TRUE(db.lastError().contains(QStringLiteral("em uso por outro usuário")))
            << qPrintable(db.lastError());
        writing.exec(QStringLiteral("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("versao-antiga"));
    EXPECT_EQ(digestOf(path()), before);
}

TEST_F(SchemaUpgradeTest, ACopyNeverReplacesAnotherFile)
{
    QFile taken(dir.filePath(QStringLiteral("igreja-versao1.db")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("copia de antes");
    taken.close();

    Database db(QStringLiteral("segunda-copia"), testFormat());
    ASSERT_TRUE(db.open(path())) << qPrintable(db.lastError());
    EXPECT_EQ(db.upgradeBackup(), dir.filePath(QStringLiteral("igreja-versao1 (2).db")));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("copia de antes"));
}

// A copy that cannot be written stops the upgrade before anything changes:
// the file keeps its version and its bytes, no piece of a copy is left,
// and no copy is named, as none was made. Made to fail for real: the disk
// takes no more than a few pages of it (a file size limit, as root too),
// or its name is taken by a link to nowhere, which no check of a free name
// sees.
TEST_F(SchemaUpgradeTest, NoUpgradeWithoutItsCopy)
{
    const QString copy = dir.filePath(QStringLiteral("igreja-versao1.db"));
    const QByteArray link = QFile::encodeName(copy);
    struct rlimit unlimited
    {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        std::function<void()> undo;
    } cases[] = {
        {"the disk takes two pages of it",
         [&] {
             // A write past the limit fails with EFBIG instead of the signal.
             std::signal(SIGXFSZ, SIG_IGN);
             struct rlimit small = unlimited;
             small.rlim_cur = 2 * 4096;
             ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
         },
         [&] {
             ::setrlimit(RLIMIT_FSIZE, &unlimited);
             std::signal(SIGXFSZ, SIG_DFL);
         }},
        {"its name is a link to nowhere", [&] { ASSERT_EQ(::symlink("/nenhum/lugar", link.constData()), 0); },
         [&] { ::unlink(link.constData()); }},
    };
    const QByteArray before = digestOf(path());
    ASSERT_GT(QFileInfo(path()).size(), 2 * 4096) << "the file must be larger than what the disk takes";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Database db(QStringLiteral("sem-copia"), testFormat());
        ASSERT_NO_FATAL_FAILURE(c.arrange());
        const bool opened = db.open(path());
        const QString error = db.lastError();
        const QString backup = db.upgradeBackup();
        const QStringList left = entries();
        c.undo();
        EXPECT_FALSE(opened);
        EXPECT_TRUE(
            error.contains(QStringLiteral("a cópia de segurança \"%1\" não pôde ser gravada").arg(copy)))
            << qPrintable(error);
        EXPECT_TRUE(error.endsWith(QStringLiteral("; nada foi alterado."))) << qPrintable(error);
        EXPECT_TRUE(backup.isEmpty()) << qPrintable(backup);
        EXPECT_EQ(left, QStringList{QStringLiteral("igreja.db")});
        EXPECT_EQ(digestOf(path()), before);
    }
    // With room for its copy, it is upgraded.
    Database db(QStringLiteral("com-copia"), testFormat());
    ASSERT_TRUE(db.open(path())) << qPrintable(db.lastError());
    EXPECT_EQ(db.upgradeBackup(), copy);
    EXPECT_TRUE(QFileInfo(copy).isFile());
}

// The copy holds every row and password hash of the file: it gets the
// file's own permissions from its first byte, it is written under a
// temporary name and named only when whole, and a temporary copy left by an
// upgrade cut short goes, unless another program is still writing it.
TEST_F(SchemaUpgradeTest, TheCopyIsWrittenWholeWithTheFilesOwnPermissions)
{
    const auto modeOf = [](const QString &file) {
        struct stat status
        {
        };
        return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    };
    const QString orphan = dir.filePath(QStringLiteral("igreja.db.copia-AbC123"));
    const QString busy = dir.filePath(QStringLiteral("igreja.db.copia-XyZ789"));
    for (const int mode : {0600, 0640, 0644}) {
        SCOPED_TRACE(mode);
        writeVersion(1);
        QFile::remove(dir.filePath(QStringLiteral("igreja-versao1.db")));
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), mode), 0);
        // What a kill during an earlier copy left, and a copy another
        // program is writing now (it holds its lock).
        for (const QString &partial : {orphan, busy}) {
            QFile file(partial);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("SQLite format 3");
        }
        QFile writing(busy);
        ASSERT_TRUE(writing.open(QIODevice::ReadOnly));
        ASSERT_EQ(::flock(writing.handle(), LOCK_EX), 0);

        QList<UpgradeProgress::Stage> stages;
        Database::setUpgradeObserver([&](const UpgradeProgress &progress) {
            EXPECT_EQ(progress.path, path());
            EXPECT_EQ(progress.fromVersion, 1);
            EXPECT_EQ(progress.toVersion, 3);
            if (stages.isEmpty() || stages.last() != progress.stage)
                stages << progress.stage;
        });
        Database db(QStringLiteral("permissoes"), testFormat());
        const bool opened = db.open(path());
        Database::setUpgradeObserver({});
        ASSERT_TRUE(opened) << qPrintable(db.lastError());
        EXPECT_EQ(
            stages,
            (QList<UpgradeProgress::Stage>{UpgradeProgress::Stage::Copying, UpgradeProgress::Stage::Upgrading,
                                           UpgradeProgress::Stage::Finished}));
        EXPECT_EQ(modeOf(db.upgradeBackup()), mode);
        EXPECT_FALSE(QFile::exists(orphan)) << "the copy cut short is removed";
        EXPECT_TRUE(QFile::exists(busy)) << "the copy being written is left alone";
        EXPECT_EQ(entries().filter(QStringLiteral(".copia-")), QStringList{QFileInfo(busy).fileName()});
        writing.close();
        QFile::remove(busy);
    }
}

TEST_F(SchemaUpgradeTest, AReaderNeverUpgradesAndNoProgramOpensANewerFile)
{
    const QStringList before = entries();
    const QByteArray digest = digestOf(path());
    Database reader(QStringLiteral("leitor"), testFormat());
    EXPECT_FALSE(reader.open(path(), Database::Access::ReadOnly));
    EXPECT_TRUE(reader.lastError().contains(
        QStringLiteral("abra o Programa de Teste uma vez para atualizar o banco de dados")))
        << qPrintable(reader.lastError());
    EXPECT_TRUE(reader.needsUpgrade());
    EXPECT_EQ(digestOf(path()), digest);
    EXPECT_EQ(entries(), before);

    writeVersion(4);
    const QByteArray newer = digestOf(path());
    for (const auto access : {Database::Access::ReadWrite, Database::Access::ReadOnly}) {
        Database db(QStringLiteral("antigo"), testFormat());
        EXPECT_FALSE(db.open(path(), access));
        EXPECT_TRUE(db.lastError().contains(QStringLiteral("versão mais nova do Programa de Teste")))
            << qPrintable(db.lastError());
        EXPECT_FALSE(db.needsUpgrade());
        EXPECT_EQ(digestOf(path()), newer);
        EXPECT_EQ(entries(), before);
    }
}

} // namespace
