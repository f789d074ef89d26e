// TTessarnPro: the backup engine. Set its properties, call one run (Backup,
// Restore, Verify or ReadArchiveInfo), read the result code and, afterwards,
// FileEntries and the statistic. Progress and questions reach the caller
// through the On... events, on the caller's thread (worker threads only
// encode and check data, see Threads).
//
// Runs return 0 or an error code (TsnErrorText gives its English text).
// Some failures pass on to the caller as exceptions instead: the parameter
// errors of ReadArchiveInfo, engine errors a run has no code for (a checksum
// error outside a restore, a file write error in a backup, an abort or medium
// question in ReadArchiveInfo) and exceptions that are not the engine's own.
// The runs log the text of code 99 before such an exception leaves them.
#pragma once

#include "ArchiveFormat.h"
#include "tsnerrors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TArchiveStream;
class TLogFile;
class TBlowFish;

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

// One object per run: its properties stay grouped by the step they configure
// (log, encryption, selection, destination, restore), not sorted by size.
// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding)
class TTessarnPro
{
public:
    TTessarnPro();
    ~TTessarnPro();
    TTessarnPro(const TTessarnPro &) = delete;
    TTessarnPro &operator=(const TTessarnPro &) = delete;

    // --- runs ---------------------------------------------------------------
    int Backup();
    int Restore();
    int Verify();
    int ReadArchiveInfo();

    // --- shared routines ----------------------------------------------------
    static std::string ErrorText(int code) { return TsnErrorText(code); }
    void LogLine(const std::string &text);
    // Asks for volume n: OnNextDisk, else the default prompt, else AW_ABORT
    // (with nobody to ask, waiting for a disk would never end).
    TReaction AskNextDisk(std::int32_t n);
    void WaitForFirstVolume();
    // 0 same, 1 first not openable, 2 second not openable, 3 different, 4 read error.
    static int CompareFiles(const std::string &first, const std::string &second);
    static std::string GetTempDirectory();
    // Lets the caller's event loop run (OnProcessMessages) when RunInBackground is on.
    void ProcessMessages();

    // Opens a regular file for reading without ever blocking (FIFOs and
    // devices are refused); -1 on failure.
    static int OpenRegularFile(const std::string &path);

    const std::vector<TArchiveEntry> &FileEntries() const { return fileEntries_; }
    const std::vector<TFailedFile> &FailedFiles() const { return failedFiles_; }
    // After a run that read an archive (restore, verify, ReadArchiveInfo):
    // the archive's header says its data is encrypted.
    [[nodiscard]] bool ArchiveEncrypted() const { return archiveEncrypted_; }
    // Counts a file of this run as failed and logs text as an "ERROR #n" line
    // (nothing when text is empty: the caller logged it its own way).
    void NoteFailure(const std::string &path, TFileFailure reason, int error, const std::string &text,
                     const std::string &keptAs = {});
    const std::vector<TRunWarning> &Warnings() const { return warnings_; }
    // Counts a warning of this run and logs text as a "WARNING :" line.
    void NoteWarning(TRunWarning warning, const std::string &text);
    const TBackupStatistic &Statistic() const { return statistic_; }
    TBackupStatistic &Statistic() { return statistic_; }
    std::int32_t ExtendedErrorCode() const { return 0; }

    // --- properties ---------------------------------------------------------
    TLogFileMode LogFileMode = LFM_NoLog;
    std::string LogFileName;
    bool EncryptData = false;
    std::string EncryptKey;
    TCompressData CompressData = CDM_NoCompression;
    std::string Comment;
    bool RunInBackground = false;
    std::vector<std::string> Messages;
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

    // --- events -------------------------------------------------------------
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

private:
    friend class TArchiveStream;
    friend class TRunFrame;
    friend class TBackupRun;
    friend class TArchiveReader;
    friend class TRestoreRun;
    friend class TVerifyRun;

    std::vector<TArchiveEntry> fileEntries_;
    std::vector<TFailedFile> failedFiles_;
    std::vector<TRunWarning> warnings_;
    bool archiveEncrypted_ = false;
    TBackupStatistic statistic_;
    std::unique_ptr<TLogFile> log_;
    std::unique_ptr<TBlowFish> cipher_;
};
