// The status window: runs one job (a backup, restore or verify handed over by
// the wizard), shows its progress, asks the user the engine's questions (next
// disk, a file that cannot be read) and reports the outcome in Portuguese.
// The window that opened it is hidden during the run and shown again after.
//
// The run goes on a thread of its own (TRunThread): the engine's events
// there note the progress, which the window paints every PaintInterval, and
// wait for the answers to the questions, which the window asks. The window's
// members the run reads are the job, the abort flag and the engine itself,
// which the window touches only before and after the run, or while the run
// waits for an answer.
#pragma once

#include "BackupJob.h"
#include "RunOutcome.h"
#include "RunThread.h"
#include "tessarnpro.h"
#include "ui_Status.h"

#include <QDateTime>
#include <QDialog>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

class TStatusForm : public QDialog, public Ui::TStatusForm
{
    Q_OBJECT
public:
    TStatusForm(QWidget *owner, const TBackupJob &job);
    ~TStatusForm() override;

    // What the window runs once shown.
    TBackupJob Job;

    qint32 ResultCode = 0;
    QDateTime StartTime;
    bool Minimized = false;
    bool Finished = false;
    // Set by the window, read by the run at its next block, file or question.
    std::atomic<bool> AbortRequested = false;

    TTessarnPro Tessarn;
    // The status bar's line: the current phase, then the run's result.
    QLabel *StatusText = nullptr;

    // Paints the progress the run reported last (the paint timer's work).
    void PaintProgress();

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void FormActivate();
    void AbortButtonClick();
    void ViewLogButtonClick();

private:
    void bindEngineEvents();
    // On the run's thread: the job's run, its result into ResultCode.
    void RunJob();
    void RunEnded();
    void FinishOperation();
    void showStatus(const QString &text);
    void showPhase(const QString &text);
    void useLog(bool keep, const char *operation);
    QString runCaption() const;
    QString logFileName(const char *operation) const;

    void TessarnStartFileScan(const std::string &dirName, TReaction &reaction);
    void TessarnScanNextDir(const std::string &dirName, TReaction &reaction);
    void TessarnScanNextFile(const std::string &fileName, TReaction &reaction);
    void TessarnEndFileScan(const std::string &dirName, TReaction &reaction);
    void TessarnNextBlock(const std::string &name, std::int64_t done, std::int64_t total);
    void TessarnStatistic(TBackupStatistic &statistic, bool &cancel);
    void ShowStatistic(const TBackupStatistic &statistic);
    // On the run's thread: ask(reaction) runs on the GUI thread while the
    // run waits; reaction is AW_ABORT when the window closes first.
    void AskUser(TReaction &reaction, const std::function<void(TReaction &)> &ask);
    // The questions, on the GUI thread.
    void TessarnNextDisk(std::int32_t diskNo, TReaction &reaction);
    void TessarnWarning(const std::string &atFile, TReaction &reaction);
    void askAboutFile(const QString &question, const std::string &fileName, TReaction &reaction);

    QWidget *m_owner;
    static constexpr int PaintInterval = 100; // ms
    QTimer paintTimer_;
    bool keepLog_ = false;
    // The text of an exception that ended the run without a code.
    std::optional<std::string> runFailure_;
    // What the run reported last, written on its thread and painted by
    // PaintProgress.
    struct TReported
    {
        std::int64_t fileDone = 0, fileTotal = 0;
        std::optional<TBackupStatistic> statistic;
        bool scanning = false;
        std::string folder, file;
    };
    std::mutex reportedMutex_;
    TReported reported_;
    // Last: its thread ends before anything it uses goes.
    TRunThread runThread_;
};
