#pragma once

// A program folder in a temporary directory holding a church database made
// by the real installation step (ADMIN's password "Segredo1"), with the data
// module connected to it as the program would be.
//
// The installation runs once per test program; every test gets a fresh copy
// of its database and settings. ADMIN's password hash in that copy uses
// TestPasswordIterations rather than the program's 600,000 iterations:
// checking a password reads the count from the stored hash, so logins in
// window tests stay fast and still go through the real check.

#include "AppPaths.h"
#include "FrmDM.h"
#include "IniFile.h"
#include "PasswordHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

constexpr int TestPasswordIterations = 1000;

namespace installed_church {

// Where the build put the programs: VESMAR_BIN_DIR, or else "bin" beside
// the folder of the test executables.
inline QDir programFolder()
{
    if (const QString bin = qEnvironmentVariable("VESMAR_BIN_DIR"); !bin.isEmpty())
        return QDir(bin);
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
}

struct Original
{
    QTemporaryDir folder;
    QString error; // empty when the installation worked
};

// The installation every test copies, made at the first use.
inline const Original &original()
{
    static Original made = [] {
        Original o;
        QProcess setup;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VESMAR_ADMIN_PASSWORD"), QStringLiteral("Segredo1"));
        setup.setProcessEnvironment(env);
        setup.setProcessChannelMode(QProcess::MergedChannels);
        setup.start(programFolder().filePath(QStringLiteral("vesmar-setup")), {o.folder.path()});
        if (!setup.waitForFinished(60000) || setup.exitCode() != 0) {
            o.error = QStringLiteral("vesmar-setup: %1 %2")
                          .arg(setup.errorString(), QString::fromUtf8(setup.readAll()));
            return o;
        }
        const QString cheap = PasswordHash::hash(QStringLiteral("Segredo1"), TestPasswordIterations);
        Database db(QStringLiteral("installed-church-original"), churchDatabaseFormat());
        if (!db.open(QDir(o.folder.path()).filePath(QStringLiteral("DataBase/Vesmar.db")))) {
            o.error = db.lastError();
            return o;
        }
        QSqlQuery update(db.connection());
        update.prepare(QStringLiteral("UPDATE TBL_ACESSO SET SENHA = ? WHERE USUARIO = 'ADMIN'"));
        update.addBindValue(cheap);
        if (!update.exec() || update.numRowsAffected() != 1)
            o.error = QStringLiteral("ADMIN: %1").arg(update.lastError().text());
        return o;
    }();
    return made;
}

} // namespace installed_church

// Puts a copy of the installed church into `folder`: DataBase/Vesmar.db,
// the empty photo folder DataBase/Fotos/ and Vesmar.ini naming both.
inline void installChurchDatabase(const QString &folder)
{
    const installed_church::Original &original = installed_church::original();
    ASSERT_TRUE(original.error.isEmpty()) << qPrintable(original.error);
    const QDir from(original.folder.path());
    const QDir to(folder);
    ASSERT_TRUE(to.mkpath(QStringLiteral("DataBase/Fotos")));
    for (const char *name : {"DataBase/Vesmar.db", "Vesmar.ini"})
        ASSERT_TRUE(QFile::copy(from.filePath(QLatin1String(name)), to.filePath(QLatin1String(name))))
            << name << " already in " << qPrintable(folder);
    IniFile ini(to.filePath(QStringLiteral("Vesmar.ini")));
    ini.beginUpdate();
    ini.writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho"),
                    to.filePath(QStringLiteral("DataBase/Vesmar.db")));
    ini.writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho_fotos"),
                    to.filePath(QStringLiteral("DataBase/Fotos")) + u'/');
    ini.endUpdate();
}

class InstalledChurch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        AppPaths::setHome(home.path());
        ASSERT_NO_FATAL_FAILURE(install(home.path()));
        DM = new TDM;
        ASSERT_TRUE(DM->isConnected()) << DM->connectionError().toStdString();
    }

    void TearDown() override
    {
        delete DM;
        DM = nullptr;
        AppPaths::setHome({});
    }

    // Puts the church where the data module will find it (see
    // ChurchOnBothBackends for a server).
    virtual void install(const QString &folder) { installChurchDatabase(folder); }

    static QDir programFolder() { return installed_church::programFolder(); }

    // First column of the first row of `sql`, read straight from the database.
    QVariant stored(const QString &sql)
    {
        QSqlQuery query(DM->ADOConexao.connection());
        if (!query.exec(sql) || !query.next())
            return QStringLiteral("<no row>");
        return query.value(0);
    }

    // The first column of every row of `sql`, as text.
    QStringList storedRows(const QString &sql)
    {
        QSqlQuery query(DM->ADOConexao.connection());
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << query.lastError().text().toStdString();
        QStringList rows;
        while (query.next())
            rows << query.value(0).toString();
        return rows;
    }

    void exec(const QString &sql)
    {
        QSqlQuery query(DM->ADOConexao.connection());
        ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
    }

    QTemporaryDir home;
};
