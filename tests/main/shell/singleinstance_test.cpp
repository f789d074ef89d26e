// The single-instance guard: in one process through two guards, and across
// two real starts of the program.
#include "SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(SingleInstance, SecondGuardIsRefusedAndItsRequestReachesTheFirst)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    SingleInstance first(folder.path());
    ASSERT_TRUE(first.claim());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    SingleInstance second(folder.path());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(second.askRunningToRaise());
    EXPECT_TRUE(raised.wait(10000));
    EXPECT_EQ(raised.count(), 1);
}

TEST(SingleInstance, FreedGuardLetsTheNextStartRunAndLeftoverSocketIsReplaced)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        SingleInstance first(folder.path());
        ASSERT_TRUE(first.claim());
    }
    // A socket file left behind by a copy that died must not stop the next.
    QFile leftover(QDir(folder.path()).filePath("Vesmar.socket"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    SingleInstance next(folder.path());
    ASSERT_TRUE(next.claim());
    QSignalSpy raised(&next, &SingleInstance::raiseRequested);
    SingleInstance other(folder.path());
    EXPECT_FALSE(other.claim());
    EXPECT_TRUE(other.askRunningToRaise());
    EXPECT_TRUE(raised.wait(10000));
}

// A folder where no lock can be made must not pass for a running copy, or
// the program could never start.
TEST(SingleInstance, FolderWithoutRoomForALockRunsUnguarded)
{
    QTemporaryDir folder;
    QFile notAFolder(folder.filePath("file"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    SingleInstance guard(folder.filePath("file/runtime"));
    EXPECT_TRUE(guard.claim());
}

TEST(SingleInstance, NothingToRaiseWhenNoCopyListens)
{
    QTemporaryDir folder;
    SingleInstance lonely(folder.path());
    EXPECT_FALSE(lonely.askRunningToRaise());
}

// Two starts of the real program with one private home: the second tells
// the user and ends, the first keeps running.
TEST(SingleInstance, SecondStartOfTheProgramEndsWithTheMessage)
{
    // Test executables sit in tests/ beside the programs' bin/.
    const QString binDir =
        qEnvironmentVariable("VESMAR_BIN_DIR", QCoreApplication::applicationDirPath() + "/../bin");
    const QString program = QDir(binDir).filePath("Vesmar");
    if (!QFile::exists(program))
        GTEST_SKIP() << "Vesmar not built at " << program.toStdString();

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString runtime = home.filePath("runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("VESMAR_HOME", home.filePath("vesmar"));
    env.insert("VESMAR_SECOND_START_NO_BOX", "1");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    // The first copy is up once it holds the lock (it then waits on its
    // "no database" message, which is fine for this test).
    const QString lock = QDir(runtime).filePath("Vesmar.lock");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(lock); }, 60000));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(
        QString::fromUtf8(second.readAllStandardError()).contains("Este programa já esta em execução !!!"));

    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();

    // The first copy died without releasing anything: the next start must
    // run, not take the leftover lock for a running copy.
    QProcess next;
    next.setProcessEnvironment(env);
    next.start(program, {});
    ASSERT_TRUE(next.waitForStarted());
    const auto lockOwner = [&] {
        QFile file(lock);
        return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return lockOwner() == next.processId(); }, 60000));
    EXPECT_EQ(next.state(), QProcess::Running);
    next.kill();
    next.waitForFinished();
    EXPECT_FALSE(
        QString::fromUtf8(next.readAllStandardError()).contains("Este programa já esta em execução !!!"));
}

// Without a session runtime folder (a login over ssh) the guard lives in the
// user's cache folder, and starting prints no warning about it.
TEST(SingleInstance, FolderWithoutARuntimeDirectoryIsTheCacheAndNothingIsPrinted)
{
    QTemporaryDir home;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("XDG_CACHE_HOME", oldCache);
    });
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", home.path().toUtf8());

    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { warnings << text; });
    const QString folder = SingleInstance::defaultFolder();
    qInstallMessageHandler(previous);

    EXPECT_EQ(folder, QDir(home.path()).filePath("Vesmar"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    SingleInstance guard(folder);
    EXPECT_TRUE(guard.claim());

    // Qt is then given that folder, private to the user.
    SingleInstance::provideRuntimeFolder();
    EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), folder);
    EXPECT_EQ(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());

    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    EXPECT_EQ(SingleInstance::defaultFolder(), home.path());
}

} // namespace
