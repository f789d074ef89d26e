// Opening documents through the real xdg-open, with a stand-in viewer
// registered as the desktop's program for text files.
#include "GenericDesktop.h"
#include "OfficeFixtures.h"

#include "DocumentLauncher.h"
#include "OfficeError.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

using namespace officetest;

namespace {

class DesktopLauncher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        desktop.setVariable("VESMAR_TEST_VIEWED", QFile::encodeName(viewed()));
        const QString viewer = folder.filePath(QStringLiteral("viewer.sh"));
        writeFile(viewer,
                  "#!/bin/sh\n"
                  "echo \"$1\" >> \"$VESMAR_TEST_VIEWED\"\n"
                  "if [ -n \"$VESMAR_TEST_VIEWER_STAYS\" ]; then\n"
                  "  echo $$ > \"$VESMAR_TEST_VIEWED.pid\"; exec sleep \"$VESMAR_TEST_VIEWER_STAYS\"\n"
                  "fi\n"
                  "exit \"${VESMAR_TEST_VIEWER_EXIT:-0}\"\n");
        QFile::setPermissions(viewer, QFile::ReadOwner | QFile::ExeOwner);
        desktop.associate("text/plain", viewer);

        document = folder.filePath(QStringLiteral("Carta de São João.txt"));
        writeFile(document, "Prezado irmão\n");
    }

    QString viewed() const { return folder.filePath(QStringLiteral("viewed")); }

    // xdg-open's scripts are slow on a busy machine: the tests that expect it
    // to finish give it all the time it needs.
    QString openFailure(const QString &path, int settleMs = 120'000)
    {
        try {
            office::DesktopLauncher(settleMs).open(path);
        } catch (const office::OfficeError &error) {
            return error.message();
        }
        return QString();
    }

    GenericDesktop desktop;
    QTemporaryDir folder;
    QString document;
};

TEST_F(DesktopLauncher, OpensTheDocumentWithTheDesktopsProgram)
{
    EXPECT_EQ(openFailure(document), QString());
    EXPECT_EQ(QString::fromUtf8(readFile(viewed())), document + u'\n');
}

TEST_F(DesktopLauncher, FailuresAreReported)
{
    desktop.setVariable("VESMAR_TEST_VIEWER_EXIT", "1");
    EXPECT_TRUE(
        openFailure(document).endsWith(QStringLiteral("o programa associado a este tipo de arquivo falhou.")))
        << openFailure(document).toStdString();

    QFile::remove(desktop.mimeAppsList());
    EXPECT_TRUE(openFailure(document).endsWith(
        QStringLiteral("nenhum programa está associado a este tipo de arquivo.")))
        << openFailure(document).toStdString();

    EXPECT_TRUE(openFailure(folder.filePath(QStringLiteral("sumiu.txt")))
                    .endsWith(QStringLiteral("o arquivo não existe.")));
}

// Outside a desktop session xdg-open waits for the program: the launcher
// returns while the program keeps running, and does not end it.
TEST_F(DesktopLauncher, ProgramThatStaysOpenIsLeftRunning)
{
    desktop.setVariable("VESMAR_TEST_VIEWER_STAYS", "60");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(openFailure(document, 1500), QString());
    EXPECT_LT(timer.elapsed(), 20'000);

    // xdg-open's scripts may still be looking for the program when open() returns.
    const QString pidFile = viewed() + QStringLiteral(".pid");
    for (int i = 0; i < 300 && QFileInfo(pidFile).size() == 0; ++i)
        QThread::msleep(100);
    const pid_t viewer = pid_t(readFile(pidFile).trimmed().toInt());
    ASSERT_GT(viewer, 0);
    QThread::msleep(300);
    EXPECT_EQ(::kill(viewer, 0), 0) << "the viewer was ended";
    ::kill(viewer, SIGTERM);
}

TEST(DocumentLauncherReplacement, TestsCanPutARecorderInPlace)
{
    struct Recorder : office::DocumentLauncher
    {
        QStringList opened;
        void open(const QString &path) override { opened << path; }
    } recorder;
    office::DocumentLauncher &desktop = office::DocumentLauncher::current();
    {
        office::DocumentLauncher::Replacement replacement(recorder);
        office::DocumentLauncher::current().open(QStringLiteral("/tmp/x.xlsx"));
    }
    EXPECT_EQ(recorder.opened, QStringList{QStringLiteral("/tmp/x.xlsx")});
    EXPECT_EQ(&office::DocumentLauncher::current(), &desktop);
    EXPECT_NE(dynamic_cast<office::DesktopLauncher *>(&desktop), nullptr);
}

} // namespace
