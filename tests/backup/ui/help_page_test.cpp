// F1 opens the help page wherever the program runs: beside it in the build
// tree, and where `cmake --install` puts it under any prefix.
#include "UiPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(HelpPage, TheInstalledProgramFindsTheInstalledPage)
{
    const QString bin = qEnvironmentVariable("VESMAR_BIN_DIR");
    ASSERT_FALSE(bin.isEmpty()) << "VESMAR_BIN_DIR is not set: run the test through ctest";
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.start(QStringLiteral("cmake"),
                  {QStringLiteral("--install"), QDir::cleanPath(bin + "/.."), QStringLiteral("--prefix"),
                   prefix.path(), QStringLiteral("--component"), QStringLiteral("TesDemo")});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QString page = prefix.path() + "/share/TesDemo/TesDemo.html";
    EXPECT_EQ(HelpFilePath(prefix.path() + "/bin/TesDemo"), page);
    const QByteArray source = readAll(qEnvironmentVariable("VESMAR_SOURCE_DIR") + "/backup/ui/TesDemo.html");
    EXPECT_FALSE(source.isEmpty());
    EXPECT_EQ(readAll(page), source);

    // A page beside the program comes first (the build tree); with none
    // anywhere, the one beside it is named.
    QFile beside(prefix.path() + "/bin/TesDemo.html");
    ASSERT_TRUE(QDir().mkpath(prefix.path() + "/bin") && beside.open(QIODevice::WriteOnly));
    beside.close();
    EXPECT_EQ(HelpFilePath(prefix.path() + "/bin/TesDemo"), beside.fileName());
    EXPECT_EQ(HelpFilePath(prefix.path() + "/elsewhere/bin/TesDemo"),
              prefix.path() + "/elsewhere/bin/TesDemo.html");
}

} // namespace
