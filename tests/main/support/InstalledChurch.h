#pragma once

// A program folder in a temporary directory holding a church database made
// by the real installation step (ADMIN's password "Segredo1"), with the data
// module connected to it as the program would be.

#include "AppPaths.h"
#include "FrmDM.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

class InstalledChurch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        AppPaths::setHome(home.path());
        QProcess setup;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VESMAR_ADMIN_PASSWORD"), QStringLiteral("Segredo1"));
        setup.setProcessEnvironment(env);
        setup.start(programFolder().filePath(QStringLiteral("vesmar-setup")), {home.path()});
        ASSERT_TRUE(setup.waitForFinished(60000)) << setup.errorString().toStdString();
        ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().constData();
        DM = new TDM;
        ASSERT_TRUE(DM->isConnected()) << DM->connectionError().toStdString();
    }

    void TearDown() override
    {
        delete DM;
        DM = nullptr;
        AppPaths::setHome({});
    }

    // Where the build put the programs: VESMAR_BIN_DIR, or else "bin" beside
    // the folder of the test executables.
    static QDir programFolder()
    {
        if (const QString bin = qEnvironmentVariable("VESMAR_BIN_DIR"); !bin.isEmpty())
            return QDir(bin);
        return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
    }

    // First column of the first row of `sql`, read straight from the file.
    QVariant stored(const QString &sql)
    {
        QSqlQuery query(DM->ADOConexao.connection());
        if (!query.exec(sql) || !query.next())
            return QStringLiteral("<no row>");
        return query.value(0);
    }

    void exec(const QString &sql)
    {
        QSqlQuery query(DM->ADOConexao.connection());
        ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
    }

    QTemporaryDir home;
};
