#pragma once

#include "DatabaseError.h"
#include "DatabaseFormat.h"
#include "ServerCatalog.h"
#include "UpgradeProgress.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <stdexcept>

struct sqlite3;

// One named connection to an existing database file of the program's
// format (see DatabaseFormat). The platform knows no program: the format
// comes from the program, either given to each connection or given once at
// start with setDefaultFormat() for the connections made without one. A
// connection made before any format was given throws std::logic_error.
//
// A database is only ever created by the installation step; opening never
// creates a file. A missing, empty or damaged file, or an SQLite file that
// is not of the format, is a failed open: open() returns false and
// lastError() says why, so the program can show its own message.
//
// Journal: WAL, so the card printer reads while the program writes; the
// rollback journal on a network file system, where WAL is not safe. A
// reader refuses a file on a share that is still in WAL, until the owning
// program has opened it once there.
//
// Versions: a file of an older schema version opened for writing is first
// upgraded (see upgradeSchema(): a copy beside it, then every step in one
// transaction); a server database likewise, by the format's server steps
// under a lock against other computers' upgrades and without a copy (see
// upgradeServerSchema()). Opened read-only either is refused with a message
// that tells the user to open the owning program once. A database of a
// newer version is refused either way, and nothing is written to it.
//
// Every connection gets the Portuguese text rules the program relies on:
//   - collation PTBR: Portuguese order, accents count, case does not
//     ("Alberto" < "Álvaro" < "Eduardo" < "Élcio"; "ana" = "Ana");
//   - function FOLD(x): x in lower case without accents, for searches that
//     should find "José" when "jose" is typed.
//
// A server's connection lost while open (the server stopped, the network
// failed) is made again, as it was, by the next operation once the server
// answers; the operation that found it lost fails with DatabaseError's
// message for it. A transaction open when it was lost is gone with it: its
// statements keep failing until it ends, so nothing that belonged to it is
// written without the rest.
//
// A file deleted, moved or replaced at its path while the connection is
// open takes no more writes: every commit first checks that the file open
// is still the one at path() (same device and inode, still linked), and
// otherwise fails (rolled back) with DatabaseError's message for it, so
// nothing is written where nobody will find it again.
class Database
{
public:
    enum class Access { ReadWrite, ReadOnly };

    // Throws std::invalid_argument for an incomplete format (see
    // DatabaseFormat::isComplete()).
    explicit Database(const QString &connectionName, DatabaseFormat format = defaultFormat());
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    [[nodiscard]] bool open(const QString &path, Access access = Access::ReadWrite);
    // A database on a PostgreSQL server instead of a file: `connection` in
    // libpq's syntax (see ServerLogin; no password in it). The same rules
    // hold: it must be a database of the format (its DATABASE_FORMAT row) of
    // a version this program knows (an older one is upgraded as a file is,
    // or refused read-only); read-only is a session whose
    // transactions are read-only (default_transaction_read_only); a write
    // that waits for another user's lock gives up as a file's would.
    // An unreachable server, a refused login or a missing database is a
    // failed open with a Portuguese lastError().
    [[nodiscard]] bool openServer(const QString &connection, Access access = Access::ReadWrite);
    // The last open was openServer() (also when it failed).
    bool isServer() const { return m_server; }
    void close();
    // Opened and not closed since (a server's connection lost meanwhile
    // included: the next operation makes it again).
    bool isOpen() const;
    bool isReadOnly() const { return m_access == Access::ReadOnly; }
    // The file's absolute path, or "database em servidor" for a server.
    QString path() const { return m_path; }
    QString lastError() const { return m_lastError; }
    // True when the last open was refused only because the database is of
    // an older version and the access was read-only: the location is right,
    // and opening it once with the owning program upgrades it.
    bool needsUpgrade() const { return m_needsUpgrade; }
    QString connectionName() const { return m_name; }
    const DatabaseFormat &format() const { return m_format; }
    // The open file lies on a network file system (see FileSystemType): it
    // is kept in the rollback journal, never WAL, and the program should
    // say that one file shared by several computers is at risk.
    bool onNetworkFileSystem() const { return m_onNetwork; }
    // The copy made by the last open that upgraded a file; empty otherwise
    // (a server database is never copied by the program).
    QString upgradeBackup() const { return m_upgradeBackup; }

    // The open connection; throws DatabaseError when there is none, or when
    // a lost server connection cannot be made again now.
    QSqlDatabase connection() const;
    // On a server: what its catalog says of the tables this connection's
    // datasets use, kept until the connection closes.
    ServerCatalog &serverCatalog() const { return m_serverCatalog; }

    // Installation only: makes a new database file at `path` from the SQL
    // `script` (which marks the file with the default format's application
    // id and version), then opens it and hands it to `fill` for the rows
    // whose values come from outside (fill throws DatabaseError to give up).
    // The file appears at `path` only when all of it succeeded, and an
    // existing file is never touched. On failure returns false and, when
    // `error` is given, why.
    [[nodiscard]] static bool createFile(const QString &path, const QString &script,
                                         const std::function<void(Database &)> &fill, QString *error);

    // Installation only: the same on a PostgreSQL server. `connection` (see
    // openServer()) names an existing, empty database; one that holds any
    // table is refused. The server `script` (which writes the format's
    // DATABASE_FORMAT row) and `fill` run in one transaction that commits
    // only when both succeeded and the database is then of the default
    // format, so a failure leaves the database empty.
    [[nodiscard]] static bool createOnServer(const QString &connection, const QString &script,
                                             const std::function<void(Database &)> &fill, QString *error);

    // A consistent copy of the SQLite file `from`, what its journal holds
    // included, whatever its format or version, into the new file `to`
    // (which must not exist); `from` is only read. On failure returns false
    // and, when `error` is given, why in Portuguese.
    [[nodiscard]] static bool copyFile(const QString &from, const QString &to, QString *error);

    // The format of files made by createFile() and of connections made
    // without one. Given once by the program's main() before the first
    // connection; throws std::invalid_argument for an incomplete format.
    static void setDefaultFormat(DatabaseFormat format);
    // Throws std::logic_error when the program gave none.
    static DatabaseFormat defaultFormat();

    // Who hears how an upgrade of a file being opened goes (see
    // UpgradeProgress): given once by the program's main(), for the window
    // it shows meanwhile. None by default.
    static void setUpgradeObserver(UpgradeObserver observer);

private:
    [[nodiscard]] static bool installTextRules(const QSqlDatabase &db);
    // The commit hook: refuses every commit to a file that is no longer
    // the one at the path it was opened from.
    static int refuseCommitToAnotherFile(void *database);
    [[nodiscard]] bool stillTheFileAtPath() const;
    [[nodiscard]] bool fail(const QString &message);
    // Refuses a file that is not of the format, is newer, or (read-only)
    // older; gives the file's schema version.
    [[nodiscard]] bool checkVersion(int *version);
    [[nodiscard]] bool chooseJournal();
    // openServer() without the format check.
    [[nodiscard]] bool connectServer(const QString &connection, Access access);
    // The session's settings (lock_timeout, read-only) on a server
    // connection just made.
    [[nodiscard]] bool startServerSession(const QSqlDatabase &db, QString *error) const;
    // Makes a server connection found lost again (see the class comment);
    // throws DatabaseError when it cannot.
    void reconnectWhenLost() const;
    // Refuses a server database that is not of the format or is newer;
    // gives its schema version.
    [[nodiscard]] bool checkServerFormat(int *version);
    // Throws DatabaseError when the open server database holds any table.
    void refuseServerWithTables();

    QString m_name;
    QString m_path;
    QString m_lastError;
    QString m_upgradeBackup;
    bool m_needsUpgrade = false;
    DatabaseFormat m_format;
    Access m_access = Access::ReadWrite;
    bool m_onNetwork = false;
    bool m_server = false;
    // The file opened: its path for the system, its device and inode.
    QByteArray m_nativePath;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    sqlite3 *m_handle = nullptr;
    mutable ServerCatalog m_serverCatalog;
    // Transactions (and savepoints) open on this connection, kept by
    // Transaction.
    int m_openTransactions = 0;
    friend class Transaction;
};
