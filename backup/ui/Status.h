// The status window: runs one job (a backup, restore or verify handed over by
// the wizard), shows its progress, asks the user the engine's questions (next
// disk, a file that cannot be read) and reports the outcome in Portuguese.
// The window that opened it is hidden during the run and shown again after.
#pragma once

#include "BackupJob.h"
#include "RunOutcome.h"
#include "tessarnpro.h"
#include "ui_Status.h"

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>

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
    bool AbortRequested = false;

    TTessarnPro Tessarn;
    // The status bar's line: the current phase, then the run's result.
    QLabel *StatusText = nullptr;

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
    void RunBackup();
    void RunRestore();
    void RunVerify();
    void FinishOperation();
    void showStatus(const QString &text);
    void showPhase(const QString &text);
    void useLog(bool keep, const char *operation);
    // True at most once per PaintInterval: labels, bars and pending events.
    bool PaintDue();
    QString runCaption() const;
    QString logFileName(const char *operation) const;

    void TessarnStartFileScan(const std::string &dirName, TReaction &reaction);
    void TessarnScanNextDir(const std::string &dirName, TReaction &reaction);
    void TessarnScanNextFile(const std::string &fileName, TReaction &reaction);
    void TessarnEndFileScan(const std::string &dirName, TReaction &reaction);
    void TessarnNextBlock(const std::string &name, std::int64_t done, std::int64_t total);
    void TessarnStatistic(TBackupStatistic &statistic, bool &cancel);
    // Paints the progress last reported and takes pending events, when due.
    void Refresh();
    void ShowProgress();
    void ShowStatistic(const TBackupStatistic &statistic);
    void TessarnNextDisk(std::int32_t diskNo, TReaction &reaction);
    void TessarnWarning(TWarningType type, const std::string &atFile, TReaction &reaction);
    void askAboutFile(const QString &question, const std::string &fileName, TReaction &reaction);

    QWidget *m_owner;
    static constexpr qint64 PaintInterval = 100; // ms
    QElapsedTimer paintClock_;
    bool keepLog_ = false;
    // What the engine reported last, painted by the next due Refresh.
    std::int64_t fileDone_ = 0, fileTotal_ = 0;
    std::optional<TBackupStatistic> statistic_;
    bool scanning_ = false;
    std::string scannedFolder_, scannedFile_;
};
