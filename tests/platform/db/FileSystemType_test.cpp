// The embedded file on a network file system: never in WAL there.
#include "Database.h"
#include "FileSystemType.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

constexpr quint64 Ext4 = 0xEF53;
constexpr quint64 Nfs = 0x6969;

// Makes every path look as if it lay on a file system of `type` while it lives.
class FileSystemIs
{
public:
    // Installs a probe that reports `type` for any path it is asked about.
    explicit FileSystemIs(quint64 type)
    {
        FileSystemType::setProbe([type](const QString &) { return std::optional<quint64>(type); });
    }
    // An empty probe puts the real one back, so later tests see the true file system again.
    ~FileSystemIs() { FileSystemType::setProbe({}); }
    // Without copies, only one destructor clears the probe, and it cannot be cleared while the
    // fake is still meant to hold.
    FileSystemIs(const FileSystemIs &) = delete;
    FileSystemIs &operator=(const FileSystemIs &) = delete;
};

QString journalMode(const Database &db)
{
    QSqlQuery q(db.connection());
    return q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next() ? q.value(0).toString() : QString();
}

TEST(FileSystemType, SharedFileSystemsAreTheNetworkOnes)
{
    struct Case
    {
        const char *name;
        quint64 type;
        bool network;
    };
    // Each case carries its name, so a failure reports which file system was misjudged.
    for (const Case &c :
         {Case{"nfs", Nfs, true}, Case{"smb", 0x517B, true}, Case{"cifs", 0xFF534D42, true},
          Case{"smb2", 0xFE534D42, true}, Case{"fuse (sshfs)", 0x65735546, true},
          Case{"9p", 0x01021997, true}, Case{"ceph", 0x00C36400, true}, Case{"ext4", Ext4, false},
          Case{"tmpfs", 0x01021994, false}, Case{"btrfs", 0x9123683E, false}, Case{"xfs", 0x58465342, false},
          Case{"overlayfs", 0x794C7630, false}})
        EXPECT_EQ(FileSystemType::isNetwork(c.type), c.network) << c.name;

    // The real probe knows the test's own temporary folder for a local one.
    QTemporaryDir dir;
    // No FileSystemIs is alive here, so this asks the real probe.
    EXPECT_FALSE(FileSystemType::isOnNetwork(dir.path()));
}

TEST(FileSystemType, OnAShareTheFileLeavesWalAndReadersWaitForThat)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("igreja.db"));
    // The inner scope opens the file locally and closes it again, leaving it in WAL with no
    // connection still open.
    createTestDatabase(path, QStringLiteral("CREATE TABLE T (X INTEGER) STRICT;"));
    {
        Database local(QStringLiteral("local"));
        ASSERT_TRUE(local.open(path)) << qPrintable(local.lastError());
        EXPECT_EQ(journalMode(local), QStringLiteral("wal"));
        EXPECT_FALSE(local.onNetworkFileSystem());
    }

    // From here on, every path is reported as lying on NFS.
    const FileSystemIs share(Nfs);
    // The file is still in WAL: a reader on the share cannot switch it.
    Database reader(QStringLiteral("leitor"));
    // A read-only connection cannot switch the journal mode, so it refuses a file still in WAL.
    EXPECT_FALSE(reader.open(path, Database::Access::ReadOnly));
    EXPECT_TRUE(reader.lastError().contains(QStringLiteral("pasta compartilhada da rede")))
        << qPrintable(reader.lastError());
    EXPECT_TRUE(reader.lastError().contains(NeutralDatabase::format().owner));

    Database writer(QStringLiteral("escritor"));
    // A writer on the share takes the file out of WAL into the delete journal mode.
    ASSERT_TRUE(writer.open(path)) << qPrintable(writer.lastError());
    EXPECT_TRUE(writer.onNetworkFileSystem());
    EXPECT_EQ(journalMode(writer), QStringLiteral("delete"));
    EXPECT_TRUE(QSqlQuery(writer.connection()).exec(QStringLiteral("INSERT INTO T VALUES (1)")));

    // Once the writer has switched the file, the same reader object opens it.
    ASSERT_TRUE(reader.open(path, Database::Access::ReadOnly)) << qPrintable(reader.lastError());
    EXPECT_TRUE(reader.onNetworkFileSystem());
    EXPECT_EQ(journalMode(reader), QStringLiteral("delete"));
}

TEST(FileSystemType, AShareHeldInWalByAnotherConnectionIsRefusedNotJoined)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("igreja.db"));
    createTestDatabase(path, QStringLiteral("CREATE TABLE T (X INTEGER) STRICT;"));
    Database local(QStringLiteral("local"));
    ASSERT_TRUE(local.open(path));
    ASSERT_TRUE(QSqlQuery(local.connection()).exec(QStringLiteral("INSERT INTO T VALUES (1)")));

    // `local` is still open in WAL, so the second connection must refuse rather than switch a file
    // another connection holds.
    const FileSystemIs share(Nfs);
    Database other(QStringLiteral("outro"));
    EXPECT_FALSE(other.open(path));
    EXPECT_TRUE(other.lastError().contains(QStringLiteral("em uso"))) << qPrintable(other.lastError());
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ(journalMode(local), QStringLiteral("wal"));
}

} // namespace
