#include "SchemaUpgrade.h"

#include "DatabaseError.h"
#include "SqliteHandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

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

bool exec(sqlite3 *handle, const QByteArray &sql, QString *error)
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
bool runSteps(const QSqlDatabase &db, sqlite3 *handle, int fromVersion, const DatabaseFormat &format,
              QString *error)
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

// The copy is only worth having once it is on the disk, not in a cache a
// power cut would lose while the upgrade goes on.
bool flushToDisk(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && ::fsync(file.handle()) == 0;
}

// SQLite's text for a file in use, full disk and the like, in Portuguese.
QString readable(const QString &technical)
{
    const QString translated = DatabaseError::translate(technical);
    return translated.isEmpty() ? technical : translated;
}

} // namespace

bool upgradeSchema(const QSqlDatabase &db, const QString &path, int fromVersion, const DatabaseFormat &format,
                   QString *error, QString *backupPath)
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

    const QString backup = freeBackupName(path, fromVersion);
    QSqlQuery copy(db);
    copy.prepare(QStringLiteral("VACUUM INTO ?"));
    copy.addBindValue(backup);
    if (!copy.exec()) {
        QFile::remove(backup);
        return failed(
            QStringLiteral("a cópia de segurança \"%1\" não pôde ser gravada (%2); nada foi alterado")
                .arg(backup, copy.lastError().text()));
    }
    copy.finish();
    if (!flushToDisk(backup))
        return failed(
            QStringLiteral("a cópia de segurança \"%1\" não pôde ser gravada no disco; nada foi alterado")
                .arg(backup));
    if (backupPath)
        *backupPath = backup;

    // PRAGMA foreign_keys does nothing inside a transaction: it is set first.
    QString why;
    if (!exec(handle, "PRAGMA foreign_keys = OFF", &why) || !exec(handle, "BEGIN IMMEDIATE", &why))
        return failed(readable(why));
    const int current = userVersion(db);
    if (current == format.version) // upgraded by another program meanwhile
        return exec(handle, "ROLLBACK", &why) || failed(why);
    if (current != fromVersion)
        why = QStringLiteral("outro programa mudou a versão do arquivo para %1").arg(current);
    if (!why.isEmpty() || !runSteps(db, handle, fromVersion, format, &why)) {
        QString ignored;
        exec(handle, "ROLLBACK", &ignored);
        return failed(
            QStringLiteral("%1; nada foi alterado, e a cópia \"%2\" guarda o banco de dados como estava")
                .arg(why, backup));
    }
    if (!exec(handle, "COMMIT", &why)) {
        QString ignored;
        exec(handle, "ROLLBACK", &ignored);
        return failed(readable(why));
    }
    return true;
}
