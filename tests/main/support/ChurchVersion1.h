#pragma once

// A church database as the first released installation step made it
// (schema version 1, kept in church-schema-v1.sql beside this file), for
// the tests of the upgrade to the current version.

#include "SqliteHandle.h"

#include <QFile>
#include <QSqlDatabase>
#include <QString>

#include <gtest/gtest.h>

// Writes a version 1 church database at `path`, plus the rows of `rows`,
// owner-only as vesmar-setup makes it.
inline void writeVersion1ChurchDatabase(const QString &path, const QString &rows = {})
{
    QFile schema(qEnvironmentVariable("VESMAR_SOURCE_DIR")
                 + QStringLiteral("/tests/main/support/church-schema-v1.sql"));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly)) << qPrintable(schema.fileName());
    const QByteArray script = schema.readAll() + rows.toUtf8();
    const QString name = QStringLiteral("versao1-") + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        char *message = nullptr;
        const int rc = sqlite3_exec(sqliteHandle(db), script.constData(), nullptr, nullptr, &message);
        const QString why = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        db.close();
        ASSERT_EQ(rc, SQLITE_OK) << qPrintable(why);
    }
    QSqlDatabase::removeDatabase(name);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
}
