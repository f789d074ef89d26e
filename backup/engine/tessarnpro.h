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
#include <sys/stat.h>
#include <vector>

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

    // Opens a regular file for reading without ever blocking (FIFOs and
    // devices are refused); -1 on failure. info, when given, receives the
    // file as opened.
    static int OpenRegularFile(const std::string &path, struct stat *info = nullptr);

    const std::vector<TArchiveEntry> &FileEntries() const { return report_.FileEntries; }
    const std::vector<TFailedFile> &FailedFiles() const { return report_.FailedFiles; }
    // After a run that read an archive (restore, verify, ReadArchiveInfo):
    // the archive's header says its data is encrypted.
    [[nodiscard]] bool ArchiveEncrypted() const { return report_.ArchiveEncrypted; }
    const std::vector<TRunWarning> &Warnings() const { return report_.Warnings; }
    const TBackupStatistic &Statistic() const { return report_.Statistic; }
    std::int32_t ExtendedErrorCode() const { return 0; }

private:
    TRunReport report_;
};
