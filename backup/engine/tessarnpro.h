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

#include "RunContext.h"
#include "tsnerrors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TArchiveStream;
class TLogFile;
class TBlowFish;

// One object per run: set its settings and events (RunContext.h says what a
// run reads and what it reports), call a run, read the report.
class TTessarnPro : public TRunSettings, public TRunEvents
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

    const std::vector<TArchiveEntry> &FileEntries() const { return report_.FileEntries; }
    const std::vector<TFailedFile> &FailedFiles() const { return report_.FailedFiles; }
    // After a run that read an archive (restore, verify, ReadArchiveInfo):
    // the archive's header says its data is encrypted.
    [[nodiscard]] bool ArchiveEncrypted() const { return report_.ArchiveEncrypted; }
    // Counts a file of this run as failed and logs text as an "ERROR #n" line
    // (nothing when text is empty: the caller logged it its own way).
    void NoteFailure(const std::string &path, TFileFailure reason, int error, const std::string &text,
                     const std::string &keptAs = {});
    const std::vector<TRunWarning> &Warnings() const { return report_.Warnings; }
    // Counts a warning of this run and logs text as a "WARNING :" line.
    void NoteWarning(TRunWarning warning, const std::string &text);
    const TBackupStatistic &Statistic() const { return report_.Statistic; }
    TBackupStatistic &Statistic() { return report_.Statistic; }
    std::int32_t ExtendedErrorCode() const { return 0; }

private:
    friend class TArchiveStream;
    friend class TRunFrame;
    friend class TBackupRun;
    friend class TArchiveReader;
    friend class TRestoreRun;
    friend class TVerifyRun;

    TRunReport report_;
    std::unique_ptr<TLogFile> log_;
    std::unique_ptr<TBlowFish> cipher_;
};
