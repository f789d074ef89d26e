#include "SchemaUpgrade.h"

#include "DatabaseError.h"
#include "SqliteHandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name beside `path` holding the old version, never an existing file.
QString freeBackupName(const QString &path, int version)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem =
        info.dir().filePath(info.completeBaseName() + QStringLiteral("-versao%1").arg(version));
    QString candidate = stem + suffix;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
    return candidate;
}

[[nodiscard]] bool exec(sqlite3 *handle, const QByteArray &sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(handle, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(message ? message : sqlite3_errmsg(handle));
    sqlite3_free(message);
    return false;
}

int userVersion(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// The first row PRAGMA foreign_key_check finds, as a sentence; empty when
// every reference holds.
QString brokenReference(const QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA foreign_key_check"))) {
        *error = query.lastError().text();
        return *error;
    }
    if (!query.next())
        return {};
    return QStringLiteral("a tabela %1 tem registros que apontam para registros inexistentes de %2")
        .arg(query.value(0).toString(), query.value(2).toString());
}

// Runs the steps and raises the version inside one transaction; false with
// `error` set when anything fails (the caller rolls back).
[[nodiscard]] bool runSteps(const QSqlDatabase &db, sqlite3 *handle, int fromVersion,
                            const DatabaseFormat &format, QString *error)
{
    for (const SchemaStep &step : format.stepsAfter(fromVersion)) {
        if (!exec(handle, step.sql.toUtf8(), error)) {
            *error = QStringLiteral("passo %1: %2").arg(step.version).arg(*error);
            return false;
        }
    }
    if (const QString broken = brokenReference(db, error); !broken.isEmpty()) {
        *error = broken;
        return false;
    }
    return exec(handle, QStringLiteral("PRAGMA user_version = %1").arg(format.version).toUtf8(), error);
}

// The start of the temporary names of the copies of `path`.
QString partialCopyPrefix(const QString &path)
{
    return QFileInfo(path).fileName() + QStringLiteral(".copia-");
}

// Removes the temporary copies of `path` left by upgrades that were cut
// short. The program writing one holds a lock on it for as long as it
// runs; a copy nobody holds is an orphan.
void removeOrphanCopies(const QString &path)
{
    const QDir folder = QFileInfo(path).dir();
    for (const QString &name :
         folder.entryList({partialCopyPrefix(path) + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray file = QFile::encodeName(folder.filePath(name));
        const int handle = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (handle < 0)
            continue;
        if (::flock(handle, LOCK_EX | LOCK_NB) == 0)
            ::unlink(file.constData());
        ::close(handle);
    }
}

// SQLite's text for a file in use, full disk and the like, in Portuguese.
QString readable(const QString &technical)
{
    const QString translated = DatabaseError::translate(technical);
    return translated.isEmpty() ? technical : translated;
}

// Flushes the folder of `file`, which holds its name, to the disk. A file
// system that cannot flush a folder (EINVAL) keeps its names its own way,
// and nothing more can be done there.
[[nodiscard]] bool syncFolderOf(const QString &file, QString *error)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const bool synced = ::fsync(folder) == 0 || errno == EINVAL;
    if (!synced)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    ::close(folder);
    return synced;
}

// A copy of the whole file, written under a temporary name beside `path`
// with the file's own permissions and locked while it grows, then flushed
// to the disk and renamed to `backup` (never over another file). On failure
// nothing is left and `error` says why.
[[nodiscard]] bool writeCopy(const QSqlDatabase &db, const QString &path, const QString &backup,
                             QString *error)
{
    removeOrphanCopies(path);
    struct stat original
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &original) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QTemporaryFile partial(
        QFileInfo(path).dir().filePath(partialCopyPrefix(path) + QStringLiteral("XXXXXX")));
    if (!partial.open() || ::fchmod(partial.handle(), original.st_mode & 07777) != 0
        || ::flock(partial.handle(), LOCK_EX | LOCK_NB) != 0) {
        *error = partial.errorString();
        return false;
    }
    // VACUUM INTO writes into an empty file that exists.
    QSqlQuery copy(db);
    copy.prepare(QStringLiteral("VACUUM INTO ?"));
    copy.addBindValue(partial.fileName());
    if (!copy.exec()) {
        *error = readable(copy.lastError().databaseText());
        return false;
    }
    copy.finish();
    // The copy is only worth having once it is on the disk, not in a cache
    // a power cut would lose while the upgrade goes on.
    if (::fsync(partial.handle()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    partial.setAutoRemove(false);
    if (!partial.rename(backup)) {
        *error = partial.errorString();
        QFile::remove(partial.fileName());
        return false;
    }
    // And so is its name: a copy that a power cut could still take away is
    // no copy to upgrade after.
    if (!syncFolderOf(backup, error)) {
        QFile::remove(backup);
        return false;
    }
    return true;
}

// Tells the observer how far the upgrade is, on every call SQLite makes to
// its progress handler.
struct ProgressReport
{
    const UpgradeObserver &observer;
    UpgradeProgress progress;

    void enter(UpgradeProgress::Stage stage)
    {
        progress.stage = stage;
        if (observer)
            observer(progress);
    }
    static int tick(void *report)
    {
        auto *self = static_cast<ProgressReport *>(report);
        self->observer(self->progress);
        return 0; // go on
    }
};

// SQLite calls the handler after about this many steps of its machine: a
// few milliseconds of work.
constexpr int StepsBetweenReports = 100000;

} // namespace

bool upgradeSchema(const QSqlDatabase &db, const QString &path, int fromVersion, const DatabaseFormat &format,
                   QString *error, QString *backupPath, const UpgradeObserver &observer)
{
    const auto failed = [&](QString why) {
        if (why.endsWith(u'.'))
            why.chop(1);
        *error = QStringLiteral("Não foi possível atualizar o banco de dados \"%1\" da versão %2 para a "
                                "versão %3: %4.")
                     .arg(path)
                     .arg(fromVersion)
                     .arg(format.version)
                     .arg(why);
        return false;
    };
    sqlite3 *handle = sqliteHandle(db);
    if (!handle)
        return failed(QStringLiteral("não há conexão com o banco de dados"));
    if (format.stepsAfter(fromVersion).empty())
        return failed(QStringLiteral("este programa não sabe atualizar a versão %1").arg(fromVersion));

    ProgressReport report{observer, {UpgradeProgress::Stage::Copying, path, fromVersion, format.version}};
    if (observer)
        sqlite3_progress_handler(handle, StepsBetweenReports, ProgressReport::tick, &report);
    // Whatever way this ends, SQLite forgets the handler (it points at this
    // frame) and the observer hears that it is over.
    struct Ending
    {
        sqlite3 *handle;
        ProgressReport &report;
        ~Ending()
        {
            sqlite3_progress_handler(handle, 0, nullptr, nullptr);
            report.enter(UpgradeProgress::Stage::Finished);
        }
    } ending{handle, report};

    report.enter(UpgradeProgress::Stage::Copying);
    const QString backup = freeBackupName(path, fromVersion);
    QString why;
    if (!writeCopy(db, path, backup, &why))
        return failed(
            QStringLiteral("a cópia de segurança \"%1\" não pôde ser gravada (%2); nada foi alterado")
                .arg(backup, why));
    if (backupPath)
        *backupPath = backup;

    report.enter(UpgradeProgress::Stage::Upgrading);
    // PRAGMA foreign_keys does nothing inside a transaction: it is set first.
    if (!exec(handle, "PRAGMA foreign_keys = OFF", &why) || !exec(handle, "BEGIN IMMEDIATE", &why))
        return failed(readable(why));
    const int current = userVersion(db);
    if (current == format.version) // upgraded by another program meanwhile
        return exec(handle, "ROLLBACK", &why) || failed(why);
    if (current != fromVersion)
        why = QStringLiteral("outro programa mudou a versão do arquivo para %1").arg(current);
    if (!why.isEmpty() || !runSteps(db, handle, fromVersion, format, &why)) {
        QString ignored;
        static_cast<void>(exec(handle, "ROLLBACK", &ignored)); // what went wrong is told
        return failed(
            QStringLiteral("%1; nada foi alterado, e a cópia \"%2\" guarda o banco de dados como estava")
                .arg(why, backup));
    }
    if (!exec(handle, "COMMIT", &why)) {
        QString ignored;
        static_cast<void>(exec(handle, "ROLLBACK", &ignored)); // what went wrong is told
        return failed(readable(why));
    }
    return true;
}
