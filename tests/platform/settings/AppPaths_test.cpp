/*
 * Checks where AppPaths puts the program folder, the settings file and the data folder once the
 * neutral names are given. The fixture saves and clears the home variable and both XDG variables,
 * then points the XDG ones into a temporary folder, so the installed layout resolves inside it. A
 * home from PROGRAMA_HOME or from setHome moves both folders, and setHome takes precedence. The
 * portable case needs a different executable folder, so it runs a copy of this test program, which
 * answers through the probe initializer and exits before any test runs.
 */
#include "AppPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <iostream>

namespace {

// The platform knows no program: these tests give it a neutral one.
const AppPaths::Names TestNames{QStringLiteral("Programa.ini"), QStringLiteral("Programa"),
                                QStringLiteral("Fabricante/Programa"), QStringLiteral("PROGRAMA_HOME")};

// Gives the names and restores the environment and the override a test
// changed.
class AppPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        AppPaths::setNames(TestNames);
        // Both each variable's value and whether it was set at all are kept, so TearDown can
        // restore an unset variable as unset rather than as empty.
        for (const char *name : {"PROGRAMA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.filePath("data")));
    }

    void TearDown() override
    {
        // The home override is process-wide, so it is cleared before the environment is restored.
        AppPaths::setHome({});
        for (const auto &[name, value, wasSet] : saved) {
            if (wasSet)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

    struct Saved
    {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> saved;
    QTemporaryDir tmp;
};

TEST_F(AppPathsTest, InstalledProgramUsesTheUserFolders)
{
    EXPECT_EQ(AppPaths::programFolder(), tmp.filePath("config/Programa"));
    EXPECT_EQ(AppPaths::settingsFile(), tmp.filePath("config/Programa/Programa.ini"));
    EXPECT_EQ(AppPaths::dataFolder(), tmp.filePath("data/Fabricante/Programa"));
    EXPECT_EQ(AppPaths::dataFile("Impressora/modelos/modelo02.rtm"),
              tmp.filePath("data/Fabricante/Programa/Impressora/modelos/modelo02.rtm"));
    // Resolving the paths only computes them; it creates none of the folders.
    EXPECT_FALSE(QDir(tmp.filePath("config")).exists()) << "resolving creates nothing";
}

TEST_F(AppPathsTest, HomeFromEnvironmentOrSetterMovesBothFolders)
{
    const QString fromEnv = tmp.filePath("env-home");
    const QString fromSetter = tmp.filePath("set-home");

    qputenv("PROGRAMA_HOME", QFile::encodeName(fromEnv));
    // A home from PROGRAMA_HOME holds the settings file directly and the data folder beneath it.
    EXPECT_EQ(AppPaths::settingsFile(), fromEnv + "/Programa.ini");
    EXPECT_EQ(AppPaths::dataFile("logo.bmp"), fromEnv + "/Fabricante/Programa/logo.bmp");

    // setHome takes precedence over the environment and drops a trailing slash. Clearing it with
    // an empty path falls back to PROGRAMA_HOME.
    AppPaths::setHome(fromSetter + "/");
    EXPECT_EQ(AppPaths::programFolder(), fromSetter);
    EXPECT_EQ(AppPaths::dataFolder(), fromSetter + "/Fabricante/Programa");

    AppPaths::setHome({});
    EXPECT_EQ(AppPaths::programFolder(), fromEnv);
}

// The portable install is decided by the folder of the running executable,
// so this test copies its own executable next to a Programa.ini and runs the
// copy with APPPATHS_PROBE set: the copy then prints what it resolves and
// ends before any test runs.
const bool probeAnswered = [] {
    // This runs during static initialization, before main and gtest start. Without APPPATHS_PROBE
    // it only sets probeAnswered to false. With it, the process prints its executable folder and
    // its settings file on two lines and exits with status 0.
    if (!qEnvironmentVariableIsSet("APPPATHS_PROBE"))
        return false;
    AppPaths::setNames(TestNames);
    std::cout << AppPaths::executableFolder().toStdString() << '\n'
              << AppPaths::settingsFile().toStdString() << std::endl;
    std::exit(0);
}();

TEST_F(AppPathsTest, PortableInstallKeepsSettingsBesideTheExecutable)
{
    const QString portable = QDir(tmp.filePath("portable")).absolutePath();
    ASSERT_TRUE(QDir().mkpath(portable));
    const QString copy = portable + "/apppaths_probe";
    // On Linux, /proc/self/exe links to the running test program. The empty Programa.ini written
    // next to the copy is what the copy must find.
    ASSERT_TRUE(QFile::copy(QFile::symLinkTarget("/proc/self/exe"), copy));
    QFile ini(portable + "/Programa.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();

    QProcess probe;
    // The environment is read after SetUp has run, so the copy also sees the temporary XDG folders
    // and must still choose the folder beside its own executable.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPPATHS_PROBE", "1");
    probe.setProcessEnvironment(env);
    probe.start(copy, QStringList());
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.readAllStandardOutput().toStdString(),
              (portable + "\n" + portable + "/Programa.ini\n").toStdString());
}

} // namespace
