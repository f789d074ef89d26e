#pragma once

#include "Database.h"
#include "NeutralDatabase.h"
#include "SqliteHandle.h"

#include <gtest/gtest.h>

#include <QString>

// Makes a database file of the tests' format at `path` holding the tables
// of `sql`.
inline void createTestDatabase(const QString &path, const QString &sql)
{
    const QString script = NeutralDatabase::marks() + u'\n' + sql;
    QString error;
    ASSERT_TRUE(Database::createFile(
        path, script, [](Database &) {}, &error))
        << qPrintable(error);
}

// Writes `script` into a new SQLite file at `path` as it is, with no check
// and no upgrade: files of any version and any program.
inline void writeRawDatabase(const QString &path, const QString &script)
{
    const QString name = QStringLiteral("raw-") + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        char *message = nullptr;
        const int rc =
            sqlite3_exec(sqliteHandle(db), script.toUtf8().constData(), nullptr, nullptr, &message);
        const QString why = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        db.close();
        ASSERT_EQ(rc, SQLITE_OK) << qPrintable(why);
    }
    QSqlDatabase::removeDatabase(name);
}
