#pragma once

#include "Database.h"

#include <gtest/gtest.h>

#include <QString>

// Makes a database file of ours at `path` holding the tables of `sql`.
inline void createTestDatabase(const QString &path, const QString &sql)
{
    const QString script = QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;\n%3")
                               .arg(Database::ApplicationId)
                               .arg(Database::SchemaVersion)
                               .arg(sql);
    QString error;
    ASSERT_TRUE(Database::createFile(path, script, [](Database &) {}, &error)) << qPrintable(error);
}
