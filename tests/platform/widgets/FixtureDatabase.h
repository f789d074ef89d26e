#pragma once

#include "Database.h"
#include "NeutralDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

// A small SQLite file at `path`, marked with the tests' neutral database
// format so Database opens it, holding what `statements` create and insert.
inline void createFixtureDatabase(const QString &path, const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        const QStringList marks = {
            QStringLiteral("PRAGMA application_id = %1").arg(NeutralDatabase::ApplicationId),
            QStringLiteral("PRAGMA user_version = %1").arg(NeutralDatabase::SchemaVersion)};
        for (const QString &sql : marks + statements) {
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}
