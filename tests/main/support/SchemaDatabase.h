#pragma once

// A church database made straight from the installation's schema, without
// the installation step (no users, no church row): for tests that want an
// empty file or fill it themselves. Use inside ASSERT_NO_FATAL_FAILURE(…),
// a failure only ends this function.

#include "Database.h"

#include <QFile>
#include <QString>

#include <functional>

#include <gtest/gtest.h>

inline void createSchemaDatabase(const QString &path, const std::function<void(Database &)> &fill = {})
{
    QFile schema(QStringLiteral(VESMAR_RESOURCES_DIR "/schema.sql"));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly)) << qPrintable(schema.fileName());
    QString error;
    const auto addRows = [&fill](Database &db) {
        if (fill)
            fill(db);
    };
    ASSERT_TRUE(Database::createFile(path, QString::fromUtf8(schema.readAll()), addRows, &error))
        << error.toStdString();
}
