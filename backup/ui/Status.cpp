/*
 * Drives one engine run from the status dialog. The constructor fixes the engine's defaults and
 * hooks its events, and showEvent queues FormActivate, which picks the caption and log, applies
 * the job and starts the paint timer and RunJob on runThread_. Handlers on the run's thread write
 * into reported_ under reportedMutex_ and post scan-phase changes; PaintProgress copies that
 * snapshot on each timer tick. Questions pass through AskUser so message boxes open on the GUI
 * thread. When the thread reports Finished, RunEnded stops the timer and FinishOperation paints
 * once more, settles the log file and shows the outcome; only then do done and closeEvent let the
 * window go.
 */
#include "Status.h"

#include "Animate.h"
#include "ErrorReport.h"
#include "RunOutcome.h"
#include "UiPaths.h"
#include "Version.h"
#include "ViewLog.h"

#include "ormbib32.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// The caption before a run; showEvent and FormActivate compare the title to it so a run starts
// only once per window, since FormActivate replaces it.
const QString InitialCaption = QStringLiteral("Status da Operação");

// Formats a duration as hh:mm:ss counted from midnight, with negative input clamped to zero.
// Example: 3723000 ms gives 01:02:03.
QString clockText(qint64 milliseconds)
{
    return QTime(0, 0).addMSecs(qMax<qint64>(0, milliseconds)).toString(QStringLiteral("hh:mm:ss"));
}

// Wraps FormatByteCount's text as a QString for the labels.
QString byteCount(std::int64_t n)
{
    return QString::fromStdString(FormatByteCount(n));
}

} // namespace

TStatusForm::TStatusForm(QWidget *owner, const TBackupJob &job)
    : QDialog(owner,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint)
    , Job(job)
    , m_owner(owner)
{
    setupUi(this);
    QFont large = PercentLabel->font();
    large.setPointSize(large.pointSize() + 8);
    PercentLabel->setFont(large);
    ViewLogButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    AbortButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(AbortButton, &QPushButton::clicked, this, &TStatusForm::AbortButtonClick);
    // The status line wraps instead of being cut ("... Veja o registro.").
    StatusText = new QLabel(StatusBar);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setWordWrap(true);
    StatusBar->addWidget(StatusText, 1);
    connect(ViewLogButton, &QPushButton::clicked, this, &TStatusForm::ViewLogButtonClick);

    // Engine settings for every job; ApplyJob, called in FormActivate, applies the job on top of
    // these, and useLog sets the log mode and name.
    Tessarn.LogFileMode = LFM_NoLog;
    Tessarn.EncryptData = false;
    Tessarn.CompressData = CDM_NoCompression;
    // The run has a thread of its own: no event loop to let run.
    Tessarn.RunInBackground = false;
    Tessarn.Messages = {
        "Please insert the Disk No. %d into drive %s and press OK or ABORT to stop processing"};
    Tessarn.RecurseSubDir = false;
    Tessarn.BackupHiddenSysFiles = false;
    Tessarn.BackupOpenFiles = true;
    Tessarn.BackupMode = BM_Full;
    Tessarn.VerifyDuringBackup = false;
    Tessarn.HandleOpenError = AW_RETRY;
    Tessarn.HandleFileReadError = AW_RETRY;
    Tessarn.BackupToTape = false;
    Tessarn.BackupToFTP = false;
    Tessarn.EraseTargetDir = true;
    Tessarn.SpanDisks = true;
    Tessarn.KeepArchiveFlags = false;
    Tessarn.AskForFirstDisk = true;
    // CRCs are what lets a restore tell a damaged file or a wrong password.
    Tessarn.NoFileCRCs = false;
    Tessarn.TapeFileMarks = true;
    Tessarn.EjectTape = false;
    Tessarn.RedirectRestore = false;
    Tessarn.FlatRestore = false;
    Tessarn.RestoreMode = RM_All;
    Tessarn.RestoreAttributes = true;
    Tessarn.Threads = ThreadsFromEnvironment();
    bindEngineEvents();
    // RunEnded turns the thread's Finished signal into the closing steps on the window.
    connect(&runThread_, &TRunThread::Finished, this, &TStatusForm::RunEnded);
    connect(&paintTimer_, &QTimer::timeout, this, &TStatusForm::PaintProgress);
    // The interval is set here, but the timer is started only in FormActivate, so no paint happens
    // before the run begins.
    paintTimer_.setInterval(PaintInterval);

    // Centres the dialog on the owner's frame and hides the owner, which done shows again. owner
    // must not be null here, since its geometry is read.
    const QRect main = owner->geometry();
    move(main.left() + (main.width() - width()) / 2, main.top() + (main.height() - height()) / 2);
    owner->hide();
}

// Closed during a run (the program ends): the run stops at its next block or
// file, its questions are answered with an abort, and the window waits for it.
TStatusForm::~TStatusForm()
{
    // The flag is raised before End so the run's next check sees it.
    AbortRequested = true;
    runThread_.End();
}

// The engine raises its events on the run's thread: progress is noted for
// the next paint, questions wait for the GUI thread's answer.
void TStatusForm::bindEngineEvents()
{
    using namespace std::placeholders;
    Tessarn.OnStatistic = std::bind(&TStatusForm::TessarnStatistic, this, _1, _2);
    Tessarn.OnNextBlock = std::bind(&TStatusForm::TessarnNextBlock, this, _1, _2, _3);
    // Disk prompts always go to the user; the inner lambda holds its own copy of diskNo.
    Tessarn.OnNextDisk = [this](std::int32_t diskNo, TReaction &reaction) {
        AskUser(reaction, [this, diskNo](TReaction &answer) { TessarnNextDisk(diskNo, answer); });
    };
    Tessarn.OnCantOpenFile = [this](const std::string &file, TReaction &reaction) {
        // With SkipLocks, files that cannot be opened or read are skipped without a question.
        if (Job.SkipLocks) {
            reaction = AW_IGNORE;
            return;
        }
        AskUser(reaction, [this, file](TReaction &answer) {
            askAboutFile(QStringLiteral("Impossível abrir arquivo ,\n"), file, answer);
        });
    };
    Tessarn.OnCantReadFromFile = [this](const std::string &file, TReaction &reaction) {
        if (Job.SkipLocks) {
            reaction = AW_IGNORE;
            return;
        }
        AskUser(reaction, [this, file](TReaction &answer) {
            askAboutFile(QStringLiteral("Impossível ler do arquivo,\n"), file, answer);
        });
    };
    // Scan warnings go to the log; a disk without room for the new archive
    // and the previous one is the user's choice.
    Tessarn.OnWarning = [this](TWarningType type, const std::string &atFile, TReaction &reaction) {
        // Other warning types leave reaction as the engine passed it.
        if (type == NoRoomForPrevious)
            AskUser(reaction, [this, atFile](TReaction &answer) { TessarnWarning(atFile, answer); });
    };
    Tessarn.OnStartFileScan = std::bind(&TStatusForm::TessarnStartFileScan, this, _1, _2);
    Tessarn.OnScanNextDir = std::bind(&TStatusForm::TessarnScanNextDir, this, _1, _2);
    Tessarn.OnScanNextFile = std::bind(&TStatusForm::TessarnScanNextFile, this, _1, _2);
    Tessarn.OnEndFileScan = std::bind(&TStatusForm::TessarnEndFileScan, this, _1, _2);
}

void TStatusForm::AskUser(TReaction &reaction, const std::function<void(TReaction &)> &ask)
{
    // The engine's reaction is copied into the GUI-side lambda as the starting answer, so a
    // question that leaves it untouched returns the engine's own value; the result of
    // runThread_.Ask then replaces reaction.
    const TReaction given = reaction;
    reaction = runThread_.Ask([ask, given] {
        TReaction answer = given;
        ask(answer);
        return answer;
    });
}

// The run starts once the window is on screen, inside its own event loop.
void TStatusForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A title other than InitialCaption means the run has already started, so showing the window
    // again after a minimise does not start another.
    if (windowTitle() == InitialCaption)
        QTimer::singleShot(0, this, &TStatusForm::FormActivate);
}

QString TStatusForm::runCaption() const
{
    // The result is compared with the current title in ShowStatistic and changeEvent, so its text
    // must be the same on every call.
    switch (Job.Operation) {
    case TOperation::Restore:
        return QStringLiteral("Status da Restauração");
    case TOperation::Verify:
        return QStringLiteral("Status da Verificação");
    case TOperation::Backup:
        break;
    }
    return QStringLiteral("Status do Backup ");
}

void TStatusForm::FormActivate()
{
    // Guards against a second activation: the title test fails once the caption is set, and
    // IsRunning covers a run still going.
    if (windowTitle() != InitialCaption || runThread_.IsRunning())
        return;
    AbortRequested = false;
    Finished = false;
    // For a backup this time covers the scan; TessarnEndFileScan resets it when copying begins, so
    // elapsed time and speed cover the copy only.
    StartTime = QDateTime::currentDateTime();
    setWindowTitle(runCaption());
    switch (Job.Operation) {
    case TOperation::Restore:
        showPhase(QStringLiteral("Restauração em progresso..."));
        useLog(Job.CreateLog, "Restore ");
        break;
    case TOperation::Verify:
        showPhase(QStringLiteral("Verificação em progresso..."));
        useLog(Job.CreateLog, "Verify ");
        break;
    // Backup shows no phase yet: TessarnStartFileScan shows the scan and TessarnEndFileScan the
    // copy.
    case TOperation::Backup:
        useLog(Job.CreateLog, "Backup ");
        break;
    }
    ApplyJob(Tessarn, Job);
    // The timer starts before the thread, so the first reports are painted within PaintInterval.
    paintTimer_.start();
    runThread_.Start([this] { RunJob(); });
}

void TStatusForm::RunJob()
{
    // A failure the engine does not turn into a code still ends the run
    // properly, so the window can be closed and the main window comes back.
    try {
        switch (Job.Operation) {
        case TOperation::Restore:
            ResultCode = Tessarn.Restore();
            break;
        case TOperation::Verify:
            ResultCode = Tessarn.Verify();
            break;
        case TOperation::Backup:
            ResultCode = Tessarn.Backup();
            break;
        }
    } catch (const std::exception &error) {
        // The message is kept for RunEnded, which shows it on the GUI thread before the outcome.
        runFailure_ = error.what();
        ResultCode = TsnOtherError;
    }
}

void TStatusForm::RunEnded()
{
    // Stopping the timer first leaves FinishOperation's own PaintProgress as the final paint.
    paintTimer_.stop();
    if (runFailure_)
        ShowStandardError(QString::fromStdString(*runFailure_));
    FinishOperation();
}

QString TStatusForm::logFileName(const char *operation) const
{
    // The name is the data folder, the operation word with its trailing space, then month-day-year
    // and hour-minute-second joined with dashes, so no slash enters the file name.
    return ProgramDataFolder() + QLatin1String(operation)
        + QDateTime::currentDateTime().toString(QStringLiteral("MM-dd-yyyy hh-mm-ss"))
        + QStringLiteral(".LOG");
}

// Every run writes its log, so the reasons of a failure are never lost; the
// user's "create log" choice decides whether the log of a clean run stays.
void TStatusForm::useLog(bool keep, const char *operation)
{
    // FinishOperation reads keepLog_ to decide whether a completed run's log is removed.
    keepLog_ = keep;
    const QString name = logFileName(operation);
    // A log the user did not ask for never stops the run: without a folder
    // to write it in, the run goes on without one.
    const QFileInfo folder(FolderPart(name));
    Tessarn.LogFileMode = keep || (folder.isDir() && folder.isWritable()) ? LFM_CreateNew : LFM_NoLog;
    // The name is stored even with LFM_NoLog; FinishOperation and ViewLogButtonClick then simply
    // find no file under it.
    Tessarn.LogFileName = name.toStdString();
}

void TStatusForm::showStatus(const QString &text)
{
    StatusText->setText(text);
}

void TStatusForm::showPhase(const QString &text)
{
    // Shared by restore, verify and the copy phase of a backup: it brings back the bar and the
    // copy animation that the scan phase hides.
    showStatus(text);
    ProgressBar->show();
    Animate->SetClip(TAnimate::TClip::CopyFiles);
    Animate->Start();
}

// The handlers below run on the run's thread, except where said.

void TStatusForm::TessarnStartFileScan(const std::string &dirName, TReaction &reaction)
{
    // On abort the scan display is skipped entirely.
    if (AbortRequested) {
        reaction = AW_ABORT;
        return;
    }
    {
        // Only the fields the scan changes are written, and the lock is released before posting.
        const std::lock_guard lock(reportedMutex_);
        reported_.scanning = true;
        reported_.folder = dirName;
    }
    // The folder is converted on the run's thread and captured by value, so the posted job holds
    // its own text.
    runThread_.Post([this, folder = QString::fromStdString(dirName)] {
        showStatus(QStringLiteral("Solicitando lista de arquivos..."));
        ProgressBar->hide();
        Animate->SetClip(TAnimate::TClip::FindFolder);
        Animate->Start();
        CurrentDirectoryLabel->setText(folder);
    });
}

void TStatusForm::TessarnScanNextDir(const std::string &dirName, TReaction &reaction)
{
    // Unlike the start and end handlers, these still record the name after setting AW_ABORT.
    if (AbortRequested)
        reaction = AW_ABORT;
    const std::lock_guard lock(reportedMutex_);
    reported_.folder = dirName;
}

void TStatusForm::TessarnScanNextFile(const std::string &fileName, TReaction &reaction)
{
    if (AbortRequested)
        reaction = AW_ABORT;
    const std::lock_guard lock(reportedMutex_);
    reported_.file = fileName;
}

void TStatusForm::TessarnEndFileScan(const std::string &, TReaction &reaction)
{
    if (AbortRequested) {
        reaction = AW_ABORT;
        return;
    }
    {
        const std::lock_guard lock(reportedMutex_);
        reported_.scanning = false;
    }
    // The destination folder is created when the scan ends, so a backup to a new folder has
    // somewhere to write.
    QDir().mkpath(QString::fromStdString(Tessarn.BackupDestination));
    runThread_.Post([this] {
        CurrentDirectoryLabel->clear();
        CurrentFileLabel->clear();
        showPhase(QStringLiteral("Backup em progresso..."));
        // StartTime is reset on the GUI thread, where ShowStatistic reads it.
        StartTime = QDateTime::currentDateTime();
    });
}

void TStatusForm::TessarnNextBlock(const std::string &, std::int64_t done, std::int64_t total)
{
    // A backup stops at its next block; the engine takes its own abort
    // error as the end a cancelled statistic gives.
    if (AbortRequested)
        throw ETsn_UserAbortion("User aborted backup operation");
    const std::lock_guard lock(reportedMutex_);
    // Per-file progress; PaintProgress scales it when the total is beyond the int range.
    reported_.fileDone = done;
    reported_.fileTotal = total;
}

void TStatusForm::TessarnStatistic(TBackupStatistic &statistic, bool &cancel)
{
    // cancel is only ever raised here, so a value the engine already set is kept.
    if (AbortRequested)
        cancel = true;
    const std::lock_guard lock(reportedMutex_);
    // The whole statistic is copied into reported_.
    reported_.statistic = statistic;
}

// On the GUI thread, every PaintInterval during the run and once after it.
void TStatusForm::PaintProgress()
{
    std::unique_lock lock(reportedMutex_);
    // The snapshot is copied under the lock and painted after unlocking, so the run's handlers
    // wait only for the copy.
    const TReported reported = reported_;
    lock.unlock();
    // While scanning, only the folder and file names are shown; the statistic and the per-file bar
    // wait for the copy phase.
    if (reported.scanning) {
        CurrentDirectoryLabel->setText(QString::fromStdString(reported.folder));
        CurrentFileLabel->setText(QString::fromStdString(reported.file));
        return;
    }
    if (reported.fileTotal > 0) {
        // Progress bars hold int: scale large files to per mille.
        const bool large = reported.fileTotal > std::numeric_limits<int>::max();
        FileProgressBar->setRange(0, large ? 1000 : static_cast<int>(reported.fileTotal));
        FileProgressBar->setValue(large ? static_cast<int>(reported.fileDone * 1000 / reported.fileTotal)
                                        : static_cast<int>(reported.fileDone));
    }
    if (reported.statistic)
        ShowStatistic(*reported.statistic);
}

void TStatusForm::ShowStatistic(const TBackupStatistic &statistic)
{
    // CurrentFile is split at its last slash; a name without one leaves the folder label empty.
    const QString current = QString::fromStdString(statistic.CurrentFile);
    CurrentDirectoryLabel->setText(FolderPart(current));
    CurrentFileLabel->setText(NamePart(current));

    // Restore counts the bytes written out, backup and verify the bytes read in.
    const std::int64_t processed =
        Job.Operation == TOperation::Restore ? statistic.BytesWritten : statistic.BytesRead;
    BytesProcessedLabel->setText(byteCount(processed));
    std::int64_t remaining = statistic.TotalBytes - processed;
    // Remaining is clamped to zero when the figures overshoot or the run reports 100 percent.
    if (remaining < 0 || statistic.Percent == 100)
        remaining = 0;
    BytesRemainingLabel->setText(byteCount(remaining));

    const QDateTime now = QDateTime::currentDateTime();
    const qint64 elapsed = StartTime.msecsTo(now);
    TimeProcessedLabel->setText(clockText(elapsed));
    // Remaining time extrapolates linearly from elapsed: at 25 percent after 120000 ms,
    // (100-25)*120000/25 = 360000 ms, shown as 00:06:00; at 0 percent it shows one hour.
    const qint64 estimate = statistic.Percent != 0 ? (100 - statistic.Percent) * elapsed / statistic.Percent
                                                   : qint64(60) * 60 * 1000;
    TimeRemainingLabel->setText(clockText(estimate));
    if (elapsed > 0) {
        const double minutes = elapsed / 60000.0;
        // Speed is bytes per minute: 30,000,000 bytes in 120000 ms is 2 minutes, so 15,000,000 per
        // minute before byteCount formats it.
        SpeedLabel->setText(byteCount(std::llround(processed / minutes)) + QStringLiteral("/min"));
    } else {
        SpeedLabel->setText(QStringLiteral("0/min"));
    }
    // Bytes read over bytes written: 10,000,000 read and 4,000,000 written shows 1:2.5; with
    // nothing written yet it shows 1:0.0.
    const double ratio = statistic.BytesWritten != 0
        ? static_cast<double>(statistic.BytesRead) / static_cast<double>(statistic.BytesWritten)
        : 0.0;
    CompressionLabel->setText(QStringLiteral("1:") + QString::asprintf("%3.1f", ratio));
    ProgressBar->setValue(statistic.Percent);
    PercentLabel->setText(QString::number(statistic.Percent) + QLatin1Char('%'));

    // Minimised, the window's title carries the progress to the task bar.
    if (Minimized)
        setWindowTitle(VersionInfo().InternalName + QStringLiteral(" - ") + QString::number(statistic.Percent)
                       + QLatin1Char('%'));
    else if (windowTitle() != runCaption())
        setWindowTitle(runCaption());
}

// The questions: on the GUI thread while the run waits.

void TStatusForm::TessarnNextDisk(std::int32_t diskNo, TReaction &reaction)
{
    // The disk number is shown before asking, so the count is on screen even if the user cancels.
    DisksLabel->setText(QString::number(diskNo));
    const QString medium = Tessarn.BackupToTape ? QStringLiteral("tape") : QStringLiteral("disco");
    QString prompt = QStringLiteral("Por favor, insira ") + medium + QLatin1Char(' ')
        + QString::number(diskNo) + QLatin1Char('.');
    // A removable disk is written where it is mounted: say where that is.
    if (!Tessarn.BackupToTape && !Tessarn.BackupToFTP)
        prompt += QStringLiteral("\n\n") + QString::fromStdString(Tessarn.BackupDestination);
    const auto answer =
        QMessageBox::information(this, m_owner->windowTitle(), prompt, QMessageBox::Ok | QMessageBox::Cancel);
    // Any answer but OK, including closing the box, aborts the run and raises AbortRequested so
    // later handlers stop too.
    if (answer != QMessageBox::Ok) {
        reaction = AW_ABORT;
        AbortRequested = true;
    }
}

void TStatusForm::TessarnWarning(const std::string &atFile, TReaction &reaction)
{
    // No is the default button, so pressing Enter keeps the previous backup.
    const auto answer = QMessageBox::question(
        this, m_owner->windowTitle(),
        QStringLiteral("O disco está cheio e ainda guarda o Backup anterior em\n")
            + QString::fromStdString(atFile)
            + QStringLiteral("\n\nSim: apagar o Backup anterior deste disco e continuar nele.\n"
                             "Não: manter o Backup anterior e continuar em outro disco."),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    // Yes maps to AW_RETRY and No to AW_IGNORE for the engine; Cancel or closing the box aborts.
    if (answer == QMessageBox::Yes) {
        reaction = AW_RETRY;
    } else if (answer == QMessageBox::No) {
        reaction = AW_IGNORE;
    } else {
        reaction = AW_ABORT;
        AbortRequested = true;
    }
}

void TStatusForm::askAboutFile(const QString &question, const std::string &fileName, TReaction &reaction)
{
    const auto answer =
        QMessageBox::information(this, m_owner->windowTitle(), question + QString::fromStdString(fileName),
                                 QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
    // Every answer other than Retry or Ignore aborts.
    if (answer == QMessageBox::Retry) {
        reaction = AW_RETRY;
    } else if (answer == QMessageBox::Ignore) {
        reaction = AW_IGNORE;
    } else {
        reaction = AW_ABORT;
        AbortRequested = true;
    }
}

void TStatusForm::FinishOperation()
{
    // The last figures of the run, whenever the last paint was.
    PaintProgress();
    const TRunOutcome outcome =
        DescribeRun(Job.Operation, ResultCode, AbortRequested, Tessarn.ArchiveEncrypted(),
                    Tessarn.FailedFiles(), Tessarn.Warnings());
    const QString logFile = QString::fromStdString(Tessarn.LogFileName);
    // Only a Completed run the user did not ask to log loses its log; failed runs and runs with
    // errors keep it.
    if (outcome.kind == TRunOutcome::Kind::Completed && !keepLog_)
        QFile::remove(logFile);
    // The button appears only for a log still on disk after that.
    if (QFileInfo::exists(logFile))
        ViewLogButton->show();
    Animate->Stop();
    ProgressBar->hide();
    // From here the same button closes the window, since AbortButtonClick accepts once Finished is
    // set.
    AbortButton->setText(QStringLiteral("Close"));
    AbortButton->setEnabled(true);
    setWindowTitle(runCaption());

    showStatus(outcome.status);
    const QString text = outcome.details.isEmpty()
        ? outcome.status
        : outcome.status + QStringLiteral("\n\n") + outcome.details;
    switch (outcome.kind) {
    case TRunOutcome::Kind::Failed:
        QMessageBox::critical(this, windowTitle(), text);
        break;
    case TRunOutcome::Kind::CompletedWithErrors:
        QMessageBox::warning(this, windowTitle(), text);
        break;
    case TRunOutcome::Kind::Completed:
        QMessageBox::information(this, windowTitle(), text);
        break;
    }
    // Set last, after the modal message box, so done and closeEvent keep the window until the user
    // has seen the outcome.
    Finished = true;
}

void TStatusForm::AbortButtonClick()
{
    // After the run the button closes the dialog through accept, which done now lets through.
    if (Finished) {
        accept();
        return;
    }
    const auto answer = QMessageBox::question(this, QStringLiteral("Cancelar"),
                                              QStringLiteral("Deseja realmente cancelar a operação atual ?"),
                                              QMessageBox::Yes | QMessageBox::No);
    // Finished is checked again because the run can end while the question is open.
    if (answer != QMessageBox::Yes || Finished)
        return;
    // The button stays disabled until FinishOperation re-enables it as Close, so the question is
    // not asked twice.
    AbortButton->setEnabled(false);
    showStatus(QStringLiteral("Cancelando..."));
    // Only the flag is set; the run notices it at its next handler and ends through RunEnded as
    // usual.
    AbortRequested = true;
}

void TStatusForm::ViewLogButtonClick()
{
    const QString logFile = QString::fromStdString(Tessarn.LogFileName);
    // The viewer is modal and lives on the stack; a failed load shows nothing.
    TViewLogForm viewer(logFile, this);
    if (QFileInfo::exists(logFile) && viewer.LoadFromFile(logFile))
        viewer.exec();
    // The viewer's delete button can remove the log, so the button's state follows whether the
    // file still exists.
    ViewLogButton->setEnabled(QFileInfo::exists(logFile));
}

// The window stays until the run has ended; Esc and the close box do nothing
// before that.
void TStatusForm::done(int result)
{
    // accept, reject and Esc all arrive here, and before Finished none of them closes the window.
    if (!Finished)
        return;
    QDialog::done(result);
    // The owner hidden by the constructor returns only when the dialog actually closes.
    m_owner->show();
}

// Closing the window during the run asks, as Abort does, and the window
// stays until the run has ended.
void TStatusForm::closeEvent(QCloseEvent *event)
{
    if (!Finished) {
        event->ignore();
        // Only a running thread with an enabled Abort button asks; once a cancel is under way the
        // close box does nothing.
        if (runThread_.IsRunning() && AbortButton->isEnabled())
            AbortButtonClick();
        return;
    }
    QDialog::closeEvent(event);
}

void TStatusForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // ShowStatistic checks Minimized to put the percent in the title; on restore the run
        // caption returns at once, without waiting for the next statistic.
        Minimized = isMinimized();
        if (!Minimized && windowTitle() != InitialCaption && windowTitle() != runCaption())
            setWindowTitle(runCaption());
    }
}
