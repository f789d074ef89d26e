/*
 * Tests the Database connection wrapper against real files in a temporary folder. Opening is
 * expected to refuse any file that does not carry the expected application id and a known schema
 * version, and to leave the folder exactly as it was. A read-only connection works beside a writer
 * in WAL mode, and a file deleted, moved or replaced under an open connection takes no more
 * writes. The PTBR collation and the FOLD function order and fold Portuguese text. createFile
 * builds a new file only where nothing exists, and leaves no trace when its script, its marks or
 * its fill fail.
 */
#include "Database.h"
#include "TestDatabase.h"
#include "Transaction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <unistd.h>

namespace {

// Lists hidden entries too, sorted by name, so a journal, -wal, -shm or temporary file left behind
// by a failed attempt shows up as a difference between two listings.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // An ASSERT in a void helper returns only from the helper: the failure is recorded, but the
    // calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A real SQLite file that some other program made.
void createForeignSqlite(const QString &path, int applicationId, int userVersion)
{
    {
        // Uses a connection name of its own so the default connection is untouched. The
        // QSqlDatabase handle lives in the inner block and is gone before removeDatabase runs,
        // which Qt needs in order to drop the connection cleanly.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE contatos (nome TEXT)")));
        // application_id and user_version are the two SQLite header fields that set one program's
        // files apart from another's. The callers pass 0/0 for a stranger, or our id with a
        // version one past the known one.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA application_id = %1").arg(applicationId)));
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(userVersion)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
}

class DatabaseTest : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(DatabaseTest, AnythingButOurOwnFileIsAFailedConnectionAndCreatesNothing)
{
    // SQLite treats a zero-length file as a fresh empty database. Here it must be refused and left
    // at zero bytes, which the last check of the test confirms.
    writeFile(file("vazio.mdb"), {});
    writeFile(file("texto.mdb"), "Isto não é um banco de dados.\n");
    // 8 KiB of a single repeated byte, so there is no SQLite header at all.
    writeFile(file("lixo.mdb"), QByteArray(8192, '\x5a'));
    createForeignSqlite(file("outro.db"), 0, 0);
    // Marked as ours but one schema version ahead, as a newer program would leave it.
    createForeignSqlite(file("nosso-futuro.db"), NeutralDatabase::ApplicationId,
                        NeutralDatabase::SchemaVersion + 1);
    // A folder with a database-like name, so that the open fails on the path's kind rather than on
    // its contents.
    QDir(dir.path()).mkdir(QStringLiteral("pasta.mdb"));

    // Besides the odd files, the cases include an empty path and paths where the file or its
    // folder is missing; no open may create any of them.
    const QString cases[] = {
        QString(),         file("naoexiste.mdb"),   file("subpasta/naoexiste.mdb"),
        file("vazio.mdb"), file("texto.mdb"),       file("lixo.mdb"),
        file("outro.db"),  file("nosso-futuro.db"), file("pasta.mdb"),
    };
    // Each case runs under both access modes, so a read-write open is also held to creating
    // nothing.
    for (const Database::Access access : {Database::Access::ReadWrite, Database::Access::ReadOnly}) {
        for (const QString &path : cases) {
            const QStringList before = entriesOf(dir.path());
            Database db(QStringLiteral("teste"));
            EXPECT_FALSE(db.open(path, access)) << qPrintable(path);
            EXPECT_FALSE(db.isOpen()) << qPrintable(path);
            EXPECT_FALSE(db.lastError().isEmpty()) << qPrintable(path);
            // A Database that failed to open throws from connection() rather than handing out an
            // unusable handle.
            EXPECT_THROW(db.connection(), DatabaseError);
            // The folder listing must match the one taken just before the attempt, so even a side
            // file left by the open fails the test.
            EXPECT_EQ(entriesOf(dir.path()), before) << qPrintable(path);
        }
    }
    EXPECT_EQ(QFileInfo(file("vazio.mdb")).size(), 0);
}

TEST_F(DatabaseTest, ReadOnlyConnectionReadsButNeverWrites)
{
    createTestDatabase(file("igreja.db"),
                       QStringLiteral("CREATE TABLE T (X INTEGER) STRICT; INSERT INTO T VALUES (7);"));
    Database writer(QStringLiteral("escrita"));
    ASSERT_TRUE(writer.open(file("igreja.db"))) << qPrintable(writer.lastError());
    Database reader(QStringLiteral("leitura"));
    // Opened while the writer is still open, on the same file.
    ASSERT_TRUE(reader.open(file("igreja.db"), Database::Access::ReadOnly)) << qPrintable(reader.lastError());
    EXPECT_TRUE(reader.isReadOnly());

    QSqlQuery read(reader.connection());
    ASSERT_TRUE(read.exec(QStringLiteral("SELECT X FROM T")));
    ASSERT_TRUE(read.next());
    EXPECT_EQ(read.value(0).toInt(), 7);
    QSqlQuery write(reader.connection());
    // The write goes through the reader's own connection and is refused there.
    EXPECT_FALSE(write.exec(QStringLiteral("INSERT INTO T VALUES (8)")));

    // The writer works alongside, in WAL mode.
    QSqlQuery mode(writer.connection());
    ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
    EXPECT_EQ(mode.value(0).toString(), QStringLiteral("wal"));
    EXPECT_TRUE(QSqlQuery(writer.connection()).exec(QStringLiteral("INSERT INTO T VALUES (9)")));
}

// A file deleted, moved away or replaced at its path while it is open takes
// no more writes, alone or in a transaction: they would go where nobody
// finds them again. The refusal says so, and the file keeps what it had.
TEST_F(DatabaseTest, AFileGoneFromItsPathTakesNoMoreWrites)
{
    // Expected text for every write refusal below, whether the write is alone or inside a
    // transaction.
    const QString refusal = QStringLiteral("O arquivo do banco de dados foi apagado, movido ou substituído "
                                           "enquanto o programa estava aberto: nada foi gravado. Feche o "
                                           "programa e abra-o novamente.");
    // Counts T through a separate read-only connection. It returns -1 when the file cannot be
    // opened or read, so a vanished file is never mistaken for an empty table.
    const auto rows = [](const QString &path) {
        Database reader(QStringLiteral("conferencia"));
        if (!reader.open(path, Database::Access::ReadOnly))
            return -1;
        QSqlQuery query(reader.connection());
        return query.exec(QStringLiteral("SELECT count(*) FROM T")) && query.next() ? query.value(0).toInt()
                                                                                    : -1;
    };
    // POSIX calls take the file name in the local 8-bit encoding.
    const auto posix = [](const QString &name) { return QFile::encodeName(name); };
    // Each change keeps the file that was open under a second name, "antigo.db".
    const struct
    {
        const char *change;
        // True only when every step of the change succeeded; a false result stops the case at the
        // ASSERT.
        std::function<bool(const QByteArray &, const QByteArray &)> apply;
    } cases[] = {
        {"deleted",
         [](const QByteArray &path, const QByteArray &kept) {
             // The hard link keeps the open file's contents reachable as antigo.db once the path
             // is unlinked, so the test can still count its rows.
             return ::link(path, kept) == 0 && ::unlink(path) == 0;
         }},
        {"moved away",
         [](const QByteArray &path, const QByteArray &kept) { return ::rename(path, kept) == 0; }},
        {"replaced by a copy",
         [](const QByteArray &path, const QByteArray &kept) {
             // The copy is renamed over the path: the path now names a different file with the
             // same rows, while the one still open survives as antigo.db.
             const QByteArray copy = path + ".copia";
             return ::link(path, kept) == 0 && QFile::copy(QFile::decodeName(path), QFile::decodeName(copy))
                 && ::rename(copy, path) == 0;
         }},
    };
    // Each change gets a fresh folder and database, so one case cannot see another's leftovers.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("igreja.db"));
        const QString kept = folder.filePath(QStringLiteral("antigo.db"));
        createTestDatabase(path,
                           QStringLiteral("CREATE TABLE T (X INTEGER) STRICT; INSERT INTO T VALUES (7);"));
        Database db(QStringLiteral("aberto"));
        ASSERT_TRUE(db.open(path)) << qPrintable(db.lastError());
        ASSERT_TRUE(c.apply(posix(path), posix(kept)));

        QSqlQuery write(db.connection());
        // A single write outside any transaction is refused at once.
        EXPECT_FALSE(write.exec(QStringLiteral("INSERT INTO T VALUES (8)")));
        EXPECT_EQ(DatabaseError(write.lastError()).userMessage(), refusal);
        // Inside a transaction the statement itself is expected to run; the refusal comes at
        // commit, as a thrown DatabaseError carrying the same text.
        try {
            Transaction tx(db);
            EXPECT_TRUE(write.exec(QStringLiteral("INSERT INTO T VALUES (9)")));
            tx.commit();
            ADD_FAILURE() << "committed";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.userMessage(), refusal);
        }
        // Closed first, so the counts below come from fresh connections only.
        db.close();
        // One row means neither 8 nor 9 reached the file that was open.
        EXPECT_EQ(rows(kept), 1) << "the file that was open has what it had";
        // Only the replace case leaves a file at the original path, and that file must not have
        // taken the writes either.
        if (QFile::exists(path)) {
            EXPECT_EQ(rows(path), 1) << "the copy put in its place is untouched";
        }
    }
}

TEST_F(DatabaseTest, NamesSortThePortugueseWay)
{
    createTestDatabase(file("nomes.db"), QStringLiteral("CREATE TABLE P (NOME TEXT) STRICT;"));
    Database db(QStringLiteral("nomes"));
    ASSERT_TRUE(db.open(file("nomes.db")));
    const QStringList shuffled = {"Élcio",   "zeca",    "Álvaro", "Otto", "Eduardo", "Zé",   "Ângela",
                                  "Beatriz", "Alberto", "Otávio", "Ana",  "Cássio",  "Caio", "Çaíque"};
    QSqlQuery q(db.connection());
    for (const QString &name : shuffled) {
        q.prepare(QStringLiteral("INSERT INTO P VALUES (?)"));
        q.addBindValue(name);
        ASSERT_TRUE(q.exec());
    }
    // PTBR is a collation the test expects on every connection Database opens; SQLite has none by
    // that name.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT NOME FROM P ORDER BY NOME COLLATE PTBR")));
    QStringList sorted;
    while (q.next())
        sorted << q.value(0).toString();
    // Accents and the cedilla sort with their base letter, so Çaíque falls between Caio and Cássio
    // because "cai" comes before "cas". Case does not put capitals first: Zé precedes zeca because
    // it is the shorter one on the same letters.
    const QStringList expected = {"Alberto", "Álvaro",  "Ana",   "Ângela", "Beatriz", "Caio", "Çaíque",
                                  "Cássio",  "Eduardo", "Élcio", "Otávio", "Otto",    "Zé",   "zeca"};
    EXPECT_EQ(sorted, expected);

    // Equal when only the case differs; accents still count.
    struct Case
    {
        const char *a;
        const char *b;
        bool equal;
    };
    // Only a difference in case makes two strings equal. An accent (JOSE against JOSÉ) or a
    // trailing space (ANA against "ANA ") keeps them apart.
    for (const Case &c : {Case{"ADMIN", "admin", true}, Case{"JOSÉ", "josé", true},
                          Case{"JOSE", "JOSÉ", false}, Case{"ANA", "ANA ", false}}) {
        ASSERT_TRUE(q.prepare(QStringLiteral("SELECT ? = ? COLLATE PTBR")));
        q.addBindValue(QString::fromUtf8(c.a));
        q.addBindValue(QString::fromUtf8(c.b));
        ASSERT_TRUE(q.exec() && q.next());
        EXPECT_EQ(q.value(0).toBool(), c.equal) << c.a << " / " << c.b;
    }
}

TEST_F(DatabaseTest, FoldIgnoresCaseAndAccentsInSearches)
{
    // The NULL row checks that FOLD(NULL) matches no pattern.
    createTestDatabase(file("busca.db"),
                       QStringLiteral("CREATE TABLE P (NOME TEXT) STRICT;"
                                      "INSERT INTO P VALUES ('José Conceição'), ('JOSEFA'),"
                                      "('Joselito'), ('Maria'), (NULL);"));
    Database db(QStringLiteral("busca"));
    ASSERT_TRUE(db.open(file("busca.db")));
    QSqlQuery q(db.connection());
    // FOLD lowercases and strips accents, and passes NULL through as NULL rather than as an empty
    // string.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT FOLD('Conceição ÁVILA'), FOLD(NULL) IS NULL")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("conceicao avila"));
    EXPECT_TRUE(q.value(1).toBool());

    // Letters with and without a decomposition, in and beyond the first 256
    // code points, and accents typed as marks of their own.
    const struct
    {
        const char *texto;
        const char *dobrado;
    } casos[] = {
        {"ÀÉÎÕÜÇÑÝÿ", "aeioucnyy"},
        {"Æsir ØRN Ð Þ ß µ ª 2×3", "æsir ørn ð þ ß µ ª 2×3"},
        {"ŁÓDŹ İstanbul", "łodz istanbul"},
        {"Jose\u0301 CONCEIC\u0327A\u0303O", "jose conceicao"},
    };
    ASSERT_TRUE(q.prepare(QStringLiteral("SELECT FOLD(?)")));
    for (const auto &c : casos) {
        q.addBindValue(QString::fromUtf8(c.texto));
        ASSERT_TRUE(q.exec() && q.next());
        EXPECT_EQ(q.value(0).toString(), QString::fromUtf8(c.dobrado)) << c.texto;
    }

    // Both sides are folded, so the unaccented pattern finds "José Conceição". JOSEFA and Joselito
    // fail because the pattern needs a space right after "jose", and the NULL row yields NULL,
    // which is not counted.
    ASSERT_TRUE(q.prepare(QStringLiteral("SELECT COUNT(*) FROM P WHERE FOLD(NOME) LIKE FOLD(?)")));
    q.addBindValue(QStringLiteral("%jose %conceicao%"));
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST_F(DatabaseTest, CreatingNeverReplacesAFileAndLeavesNothingWhenItFails)
{
    const QString target = file("igreja.db");
    // An existing file with data in it; createFile must refuse it rather than overwrite it.
    writeFile(target, "dados que não podem se perder");
    QString error;
    EXPECT_FALSE(Database::createFile(
        target, QStringLiteral("CREATE TABLE T (X INTEGER);"), [](Database &) {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("já existe")));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The bytes are compared exactly, so even a truncate followed by a rewrite would fail.
    EXPECT_EQ(kept.readAll(), QByteArray("dados que não podem se perder"));

    const QStringList before = entriesOf(dir.path());
    const QString fresh = file("nova.db");
    // The script prefix that writes the identifying marks; the second failing call leaves it out
    // on purpose.
    const QString marked = NeutralDatabase::marks();
    // A broken script, an unmarked file and a failing fill all give up cleanly.
    EXPECT_FALSE(Database::createFile(
        fresh, marked + QStringLiteral("CREATE TABLE T (X INTEGER); SELEC 1;"), [](Database &) {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Database::createFile(
        fresh, QStringLiteral("CREATE TABLE T (X INTEGER);"), [](Database &) {}, &error));
    // A fill that throws aborts creation, and its message becomes the error text unchanged, as the
    // next check shows.
    EXPECT_FALSE(Database::createFile(
        fresh, marked + QStringLiteral("CREATE TABLE T (X INTEGER);"),
        [](Database &) { throw DatabaseError(QStringLiteral("desisti")); }, &error));
    EXPECT_EQ(error, QStringLiteral("desisti"));
    // None of the three failures left a database, journal or temporary file behind.
    EXPECT_EQ(entriesOf(dir.path()), before);

    // And a good one produces exactly the file asked for, filled.
    ASSERT_TRUE(Database::createFile(
        fresh, marked + QStringLiteral("CREATE TABLE T (X INTEGER);"),
        [](Database &db) {
            QSqlQuery q(db.connection());
            if (!q.exec(QStringLiteral("INSERT INTO T VALUES (42)")))
                throw DatabaseError(q.lastError().text());
        },
        &error))
        << qPrintable(error);
    // Exactly one new entry, so no temporary name or side file is left beside the created
    // database.
    EXPECT_EQ(entriesOf(dir.path()), QStringList(before) << QStringLiteral("nova.db"));
    Database db(QStringLiteral("nova"));
    // The new file passes the same open checks as any other, so it carries the marks from the
    // script.
    ASSERT_TRUE(db.open(fresh)) << qPrintable(db.lastError());
    QSqlQuery q(db.connection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT X FROM T")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 42);
}

} // namespace
