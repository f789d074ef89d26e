// The status window runs the engine on a thread of its own: the GUI thread
// stays free during the run, progress is painted at most every tenth of a
// second, and Abort, closing the window and the disk questions keep working
// while the run goes.
#include "../engine/EngineFixture.h"
#include "ModalDriver.h"
#include "Status.h"
#include "Version.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

namespace {

class StatusThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReadVersionInfo();
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        source = root / "dados";
        destination = root / "copias";
        fs::create_directories(destination);
    }

    // A backup of source into destination/Backup.001, as the wizard hands it over.
    TBackupJob BackupJob() const
    {
        TBackupJob job;
        job.IncludeNames = {source.string() + "/*.* /S"};
        job.Destination = destination.string();
        job.BaseName = "Backup";
        return job;
    }

    // From the run's thread: the window does what the user would, later, on its own thread.
    static void OnGuiThread(QObject *context, std::function<void()> action)
    {
        QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
    }

    // From the run's thread: waits (at most ten seconds) until done() holds.
    static void WaitFor(const std::function<bool()> &done)
    {
        for (int i = 0; i < 1000 && !done(); ++i)
            QThread::msleep(10);
    }

    QTemporaryDir dir;
    fs::path root, source, destination;
    QWidget owner;
    TModalDriver driver;
};

// Each block of the run waits for a turn of the GUI thread's event loop, so
// the run ends only if the loop keeps turning all through it; meanwhile the
// window shows the file being saved, changing at most every tenth of a second.
TEST_F(StatusThreadTest, GuiThreadStaysFreeAndProgressIsPaintedAtMostEveryTenthOfASecond)
{
    constexpr int Files = 150;
    for (int i = 0; i < Files; ++i)
        WriteBytes(source / QStringLiteral("%1.txt").arg(i, 3, 10, QLatin1Char('0')).toStdString(), "x");
    TStatusForm status(&owner, BackupJob());
    QSemaphore turn;
    std::atomic<int> blocksWithoutTurn = 0;
    const TBLockStatEvent shown = status.Tessarn.OnNextBlock;
    status.Tessarn.OnNextBlock = [&](const std::string &name, std::int64_t done, std::int64_t total) {
        if (!turn.tryAcquire(1, 10000))
            ++blocksWithoutTurn;
        QThread::msleep(4); // long enough for the progress to be seen
        shown(name, done, total);
    };

    int turns = 0;
    QElapsedTimer clock;
    QStringList shownFiles;
    std::vector<qint64> shownAt;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++turns;
        if (turn.available() == 0)
            turn.release();
        // While the data goes: not during the scan nor once the run has ended.
        if (status.Finished || !status.ProgressBar->isVisible())
            return;
        const QString file = status.CurrentFileLabel->text();
        if (!file.isEmpty() && (shownFiles.isEmpty() || shownFiles.last() != file)) {
            shownFiles << file;
            shownAt.push_back(clock.elapsed());
        }
    });
    ticker.start(1);
    clock.start();
    status.exec();

    EXPECT_EQ(status.ResultCode, 0);
    EXPECT_EQ(blocksWithoutTurn, 0) << "the GUI thread was held during the run";
    EXPECT_GE(turns, Files);
    ASSERT_GE(shownFiles.size(), 3) << "the run took " << clock.elapsed() << " ms";
    // A paint's own work may shift when it is seen by a few milliseconds, hence the one extra.
    EXPECT_LE(qint64(shownFiles.size()), (shownAt.back() - shownAt.front()) / 100 + 2)
        << shownFiles.join(' ').toStdString();
    EXPECT_EQ(status.PercentLabel->text(), "100%") << "the last figures are shown at the end";
    EXPECT_EQ(status.CurrentFileLabel->text(), "149.txt");
}

// Abort, confirmed while a large file is being saved, stops the run at the
// next block, and the run ends as any abort does: cancelled, no archive left.
TEST_F(StatusThreadTest, AbortStopsTheBackupAtTheNextBlock)
{
    WriteBytes(source / "culto.mp4", NoiseBytes(2 << 20)); // 512 blocks
    TStatusForm status(&owner, BackupJob());
    std::atomic<int> blocks = 0;
    const TBLockStatEvent shown = status.Tessarn.OnNextBlock;
    status.Tessarn.OnNextBlock = [&](const std::string &name, std::int64_t done, std::int64_t total) {
        if (++blocks == 20) {
            OnGuiThread(status.AbortButton, [&status] { status.AbortButton->click(); });
            WaitFor([&status] { return status.AbortRequested.load(); });
        }
        shown(name, done, total);
    };
    driver.Answer(QMessageBox::Yes, "Deseja realmente cancelar a operação atual ?");
    status.exec();

    EXPECT_TRUE(driver.AllHandled());
    EXPECT_EQ(blocks, 20) << "no block after the one during which the user confirmed";
    EXPECT_EQ(driver.StatusTexts, QStringList{"Operação de Backup foi cancelada."});
    EXPECT_EQ(driver.Messages.last(),
              "Operação de Backup foi cancelada.\n\nAbortado por requisição do usuário.");
    EXPECT_TRUE(fs::is_empty(destination)) << "no half-written archive";
}

// A disk that fills up mid-run: the window asks for each next disk while the
// run waits, the user changes disks, and the archive spans them whole.
TEST_F(StatusThreadTest, DiskChangeIsAskedWhileTheRunWaitsForTheAnswer)
{
    for (unsigned i = 0; i < 3; ++i)
        WriteBytes(source / ("foto" + std::to_string(i) + ".jpg"), NoiseBytes(30000, i + 1));
    const fs::path shelf = root / "guardados";
    fs::create_directories(shelf);
    QStringList asked;
    QStringList disksShown;
    TStatusForm status(&owner, BackupJob());
    for (int handler = 0; handler < 20; ++handler)
        driver.Then([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box || !box->text().startsWith("Por favor, insira disco ")
                || box->text().contains("disco 1."))
                return false;
            asked << box->text().section('\n', 0, 0);
            disksShown << status.DisksLabel->text();
            // The full disk leaves the drive, an empty one goes in.
            for (const auto &volume : fs::directory_iterator(destination))
                fs::rename(volume.path(), shelf / volume.path().filename());
            TModalDriver::ClickLater(box->button(QMessageBox::Ok));
            return true;
        });
    {
        const FileSizeLimit diskSize(5 * 4096);
        status.exec();
    }
    EXPECT_EQ(driver.StatusTexts, QStringList{"Operação de Backup completada."});
    ASSERT_GE(asked.size(), 3);
    for (int i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i], QStringLiteral("Por favor, insira disco %1.").arg(i + 2));
        EXPECT_EQ(disksShown[i], QString::number(i + 2));
    }

    // Every disk's volume back in one folder: a verify goes through them all.
    for (const auto &volume : fs::directory_iterator(shelf))
        fs::rename(volume.path(), destination / volume.path().filename());
    TBackupJob verify;
    verify.Operation = TOperation::Verify;
    verify.Source.SetPath = (destination / "Backup.001").string();
    TStatusForm check(&owner, verify);
    check.exec();
    EXPECT_EQ(driver.StatusTexts.last(), "Operação de Verificação completada.");
}

// Closing the window during the run asks, as Abort does: "Não" lets the run
// go on to its end, "Sim" cancels it; the window stays until the run ends.
TEST_F(StatusThreadTest, ClosingTheWindowDuringTheRunAsksAsAbortDoes)
{
    WriteBytes(source / "culto.mp4", NoiseBytes(1 << 20));
    const struct
    {
        QMessageBox::StandardButton answer;
        const char *status;
    } cases[] = {
        {QMessageBox::No, "Operação de Backup completada."},
        {QMessageBox::Yes, "Operação de Backup foi cancelada."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        TStatusForm status(&owner, BackupJob());
        std::atomic<bool> answered = false;
        const TBLockStatEvent shown = status.Tessarn.OnNextBlock;
        std::atomic<int> blocks = 0;
        status.Tessarn.OnNextBlock = [&](const std::string &name, std::int64_t done, std::int64_t total) {
            if (++blocks == 10) {
                OnGuiThread(&status, [&status] { status.close(); });
                WaitFor([&] { return answered && (c.answer == QMessageBox::No || status.AbortRequested); });
            }
            shown(name, done, total);
        };
        driver.Then([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box || box->text() != "Deseja realmente cancelar a operação atual ?")
                return false;
            QObject::connect(box, &QMessageBox::finished, [&answered] { answered = true; });
            TModalDriver::ClickLater(box->button(c.answer));
            return true;
        });
        driver.StatusTexts.clear();
        status.exec();
        EXPECT_TRUE(driver.AllHandled());
        EXPECT_TRUE(answered);
        EXPECT_EQ(driver.StatusTexts, QStringList{QString::fromUtf8(c.status)});
    }
}

// The window destroyed while the run waits for an answer (the program
// ends): the question is answered with an abort, the run ends without the
// archive, and nothing waits for ever.
TEST_F(StatusThreadTest, WindowDestroyedWhileTheRunWaitsForAnAnswerEndsTheRun)
{
    WriteBytes(source / "ata.txt", "Ata da assembleia\n");
    auto status = std::make_unique<TStatusForm>(&owner, BackupJob());
    std::atomic<bool> asking = false;
    std::atomic<bool> ask = false;
    std::atomic<int> answer = -1;
    const TNextDiskEvent askForDisk = status->Tessarn.OnNextDisk;
    status->Tessarn.OnNextDisk = [&](std::int32_t disk, TReaction &reaction) {
        asking = true;
        WaitFor([&] { return ask.load(); });
        askForDisk(disk, reaction);
        answer = reaction;
    };
    status->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asking.load(); }, 10000));
    // From here on no event is taken: the question the run now sends stays unanswered.
    ask = true;
    QThread::msleep(50);
    status.reset();
    EXPECT_EQ(answer, AW_ABORT);
    EXPECT_TRUE(fs::is_empty(destination)) << "no half-written archive";
}

} // namespace
