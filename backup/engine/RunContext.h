// What a run of the backup engine reads and what it reports, in one place.
//
// TTessarnPro (tessarnpro.h) is its settings and its events, as the caller
// set them, and keeps what its last run reported. A run (Backup, Restore,
// Verify, ReadArchiveInfo) and everything it drives (the archive reader and
// writer, the stream, the disk, tape and FTP media, the archive state) reach
// the engine only through the run's TRunContext:
//
//   reads    Settings(): TRunSettings, the selection, key, paths, media and
//            restore options; a run never changes them (ReadArchiveInfo
//            alone sets Comment, to the comment of the archive it read);
//   asks     Events(): TRunEvents, the caller's callbacks, always raised on
//            the caller's thread;
//   reports  Report(): TRunReport, the file table, the statistic, the failed
//            files, the warnings and whether the archive is encrypted; the
//            caller reads it from TTessarnPro once the run has returned, and
//            during the run through the statistic the events carry;
//   keeps    the run's log and its cipher, which last one run.
#pragma once

#include "ArchiveFormat.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TBlowFish;
class TLogFile;

enum TReaction : std::uint8_t { AW_RETRY, AW_IGNORE, AW_ABORT };
enum TLogFileMode : std::uint8_t { LFM_NoLog, LFM_CreateNew, LFM_Append };
enum TCompressData : std::uint8_t { CDM_NoCompression, CDM_QuickCompression, CDM_MaxCompression };
enum TBackupMode : std::uint8_t { BM_Full, BM_Incremental, BM_Differential, BM_Special };
enum TRestoreMode : std::uint8_t { RM_All, RM_Newer, RM_NewerAndNew };
// MissingDir: an include entry found nothing. PathTooLong: a file whose path
// does not fit the archive's 128-byte field was left out. SpecialFile: a FIFO,
// socket or device was left out (reading it could block the run for ever).
// NoRoomForPrevious: a spanned disk archive filled the disk (AtFile: its
// folder) that still holds the previous archive of that name; the answer
// AW_RETRY removes the previous archive there and goes on on this disk,
// AW_IGNORE keeps it and asks for the next disk, AW_ABORT stops the run.
enum TWarningType : std::uint8_t { MissingDir, PathTooLong, SpecialFile, NoRoomForPrevious };

// Byte counters are 64-bit so archives beyond 2 GiB count correctly.
struct TBackupStatistic
{
    std::int32_t Percent = 0;
    std::int64_t TotalBytes = 0;
    std::int64_t BytesRead = 0;
    std::int64_t BytesWritten = 0;
    std::int64_t BytesVerified = 0;
    std::int32_t FilesDone = 0;
    std::string CurrentFile;
    std::int64_t CurrentFileSize = 0;
    // Files of this run that were not backed up, restored or verified whole
    // (FailedFiles() says which and why). A run can return 0 with files failed.
    std::int32_t FilesFailed = 0;
};

// Why a file of a run was not backed up, restored or verified whole.
enum class TFileFailure : std::uint8_t {
    CannotOpen, // missing, locked or not readable at backup
    CannotRead, // a read failed, or the file changed while it was read
    PathTooLong, // the path does not fit the archive's field
    SpecialFile, // a FIFO, socket or device
    OutsideDestination, // the archived path would lead outside the destination
    LinkInDestination, // a folder on the way below the destination is a link
    CannotWrite, // the restored or extracted copy could not be written
    Damaged, // the extracted bytes differ from the entry's size or CRC
    Missing, // verify: the file on disk is missing or locked
    Differs, // verify: the file on disk differs from the archive
    // restore: nothing in the archive (no file CRC, no compressed block so
    // far) proved the password, so an existing file was not replaced; the
    // restored bytes were written beside it (KeptAs)
    PasswordUnchecked,
};

struct TFailedFile
{
    std::string Path;
    TFileFailure Reason;
    int Error = 0; // errno where the system gave one
    std::string KeptAs; // where the restored bytes went instead, if anywhere
};

// Something of a run that went wrong without failing a file: the run still
// did its work, but not all of it, and says so.
enum class TRunWarning : std::uint8_t {
    // The archive state (what incremental and differential backups go by)
    // could not be written: the next such backup takes every file again.
    ArchiveStateNotSaved,
    // Restore and verify of an encrypted archive: nothing in the run (no
    // file CRC that matched, no compressed block that inflated) proved the
    // password, and decrypted bytes were written or compared. With a wrong
    // password the restored files hold noise of the right size, and a file
    // verified ok only matches what this password decrypts: the files must
    // be looked at.
    PasswordNotChecked,
    // Restore: files whose bytes are whole and in place did not take their
    // archived attributes and date, or the permissions of the file they
    // replaced (a file system without permissions refuses them); the log
    // names each.
    AttributesNotSet,
};

struct TFTPConnection
{
    std::string HostName;
    std::int32_t Port = 0;
    std::string UserName;
    std::string Password;
};

using TScanEvent = std::function<void(const std::string &DirName, TReaction &Reaction)>;
using TAskFileReaction = std::function<void(const std::string &FileName, TReaction &Reaction)>;
using TWarningEvent =
    std::function<void(TWarningType TypeOfWarning, const std::string &AtFile, TReaction &Reaction)>;
using TBLockStatEvent = std::function<void(const std::string &Name, std::int64_t Done, std::int64_t Total)>;
using TStatisticEvent = std::function<void(TBackupStatistic &StatData, bool &CancelOperation)>;
using TNextDiskEvent = std::function<void(std::int32_t DiskNo, TReaction &Reaction)>;
// Shows the default disk prompt (Messages line 0 formatted) with OK and Abort;
// OK answers AW_IGNORE, Abort AW_ABORT.
using TDiskPromptEvent = std::function<TReaction(const std::string &Prompt)>;

inline constexpr const char *DefaultDiskPrompt =
    "Please insert the Disk No. %d into drive %s and press OK or ABORT to stop processing";

// What a run reads. The members stay grouped by the step they configure
// (log, encryption, selection, destination, restore), not sorted by size.
// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding)
struct TRunSettings
{
    TLogFileMode LogFileMode = LFM_NoLog;
    std::string LogFileName;
    bool EncryptData = false;
    std::string EncryptKey;
    TCompressData CompressData = CDM_NoCompression;
    std::string Comment;
    bool RunInBackground = false;
    // Line 0: the default disk prompt (%d the disk, %s the destination).
    std::vector<std::string> Messages{DefaultDiskPrompt};
    std::vector<std::string> IncludeNames;
    std::vector<std::string> ExcludeNames;
    bool RecurseSubDir = false;
    bool BackupHiddenSysFiles = false;
    bool BackupOpenFiles = false;
    TBackupMode BackupMode = BM_Full;
    TDateTime SpecialBackupDate = 0;
    bool VerifyDuringBackup = false;
    TReaction HandleOpenError = AW_RETRY;
    TReaction HandleFileReadError = AW_RETRY;
    std::string BackupDestination;
    std::string ArchiveBaseName;
    bool BackupToTape = false;
    bool BackupToFTP = false;
    bool EraseTargetDir = false;
    bool SpanDisks = false;
    // With SpanDisks on disk: volumes of this many bytes (whole 4096-byte
    // records), one after another in the destination folder without a disk
    // change; 0: each volume takes what its disk holds.
    std::int64_t VolumeSize = 0;
    bool KeepArchiveFlags = false;
    bool AskForFirstDisk = false;
    bool NoFileCRCs = false;
    bool TapeFileMarks = false; // no effect: a file mark follows every file on tape
    bool EjectTape = false;
    TFTPConnection FTPConnection;
    bool RedirectRestore = false;
    std::string RestoreTo;
    bool FlatRestore = false;
    TRestoreMode RestoreMode = RM_All;
    bool RestoreAttributes = false;
    // Threads that compress, encrypt and check the blocks: 0 for one per
    // core. With 1 everything runs on the caller's thread; any number gives
    // the same archive, byte for byte. Events are raised on the caller's
    // thread whatever the number.
    unsigned Threads = 0;
    // Where the archive state of the files lives (Linux files have no archive
    // bit). Empty: $XDG_DATA_HOME/TesDemo/archive-state (or ~/.local/share/...).
    std::string ArchiveStateFile;
};

// The caller's callbacks: progress, questions and the host's hooks.
struct TRunEvents
{
    TStatisticEvent OnStatistic;
    TStatisticEvent OnResetAttributes;
    TNextDiskEvent OnNextDisk;
    TScanEvent OnStartFileScan;
    TScanEvent OnScanNextDir;
    TAskFileReaction OnScanNextFile;
    TWarningEvent OnWarning;
    TScanEvent OnEndFileScan;
    TAskFileReaction OnCantOpenFile;
    TAskFileReaction OnCantReadFromFile;
    TBLockStatEvent OnNextBlock;
    // Host hooks in place of the platform: the default disk prompt box and the
    // processing of pending window messages.
    TDiskPromptEvent OnDiskPrompt;
    std::function<void()> OnProcessMessages;
};

// What a run reports.
struct TRunReport
{
    // The archive's file table: what a backup wrote, or what the read
    // archive lists (restore, verify, ReadArchiveInfo).
    std::vector<TArchiveEntry> FileEntries;
    TBackupStatistic Statistic;
    std::vector<TFailedFile> FailedFiles;
    std::vector<TRunWarning> Warnings;
    // After a run that read an archive: its header says its data is encrypted.
    bool ArchiveEncrypted = false;
};

enum class TRunKind : std::uint8_t { Backup, Restore, Verify, ArchiveInfo };

// One run's view of the engine (see the top of this header).
class TRunContext
{
public:
    // Starts a run: the failed files, the warnings and the encryption flag
    // of the report start empty (the table and the statistic are the run's
    // to reset), and the log is opened as LogFileMode asks (never for
    // ArchiveInfo); a log that cannot be opened passes on.
    TRunContext(const TRunSettings &settings, const TRunEvents &events, TRunReport &report, TRunKind kind);
    ~TRunContext();
    TRunContext(const TRunContext &) = delete;
    TRunContext &operator=(const TRunContext &) = delete;

    [[nodiscard]] const TRunSettings &Settings() const { return settings_; }
    [[nodiscard]] const TRunEvents &Events() const { return events_; }
    [[nodiscard]] TRunReport &Report() { return report_; }
    [[nodiscard]] TRunKind Kind() const { return kind_; }
    // Keyed by whoever encodes or decodes with it.
    [[nodiscard]] TBlowFish &Cipher() { return *cipher_; }
    // Null when the run writes no log.
    [[nodiscard]] TLogFile *Log() { return log_.get(); }
    // Ends the log: written out, nothing more goes into it.
    void CompleteLog();

    // A line of the log; control characters in it are written escaped.
    void LogLine(const std::string &text);
    // Counts a file of this run as failed and logs text as an "ERROR #n" line
    // (nothing when text is empty: the caller logged it its own way).
    void NoteFailure(const std::string &path, TFileFailure reason, int error, const std::string &text,
                     const std::string &keptAs = {});
    // Counts a warning of this run and logs text as a "WARNING :" line.
    void NoteWarning(TRunWarning warning, const std::string &text);

    // Asks for volume n: OnNextDisk, else the default prompt, else AW_ABORT
    // (with nobody to ask, waiting for a disk would never end).
    [[nodiscard]] TReaction AskNextDisk(std::int32_t n) const;
    // Spanned disk archives: asks for the disk until the first volume is there.
    void WaitForFirstVolume() const;
    // Lets the caller's event loop run (OnProcessMessages) when RunInBackground is on.
    void ProcessMessages() const;

private:
    const TRunSettings &settings_;
    const TRunEvents &events_;
    TRunReport &report_;
    TRunKind kind_;
    std::unique_ptr<TLogFile> log_;
    std::unique_ptr<TBlowFish> cipher_;
};
