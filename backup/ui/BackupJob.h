// A job: what the wizard asks the status window to run — the operation, what
// to back up or restore, how, and where — as a plain value. The wizard fills
// it from its pages (TMainForm::CurrentJob); ApplyJob turns it into the
// engine's settings. Neither side reads the other's widgets.
#pragma once

#include "tessarnpro.h"

#include <QtGlobal>

#include <string>
#include <vector>

enum class TOperation : quint8 { Backup = 0, Restore = 1, Verify = 2 };

// The archive a restore or verify reads.
struct TArchiveLocation
{
    std::string SetPath; // first volume ("/media/pen/Backup.001"); unused on tape
    std::string Password; // empty: not encrypted
    bool Tape = false;
    bool Ftp = false;
    TFTPConnection Connection;
};

// The members stay grouped by the wizard page they come from (backup, then
// restore and verify), not sorted by size: one job at a time, the padding
// costs nothing.
// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding)
struct TBackupJob
{
    TOperation Operation = TOperation::Backup;
    bool CreateLog = false; // keep the log of a clean run too
    bool SkipLocks = false; // a file that cannot be opened is skipped without asking

    // Backup
    std::vector<std::string> IncludeNames;
    std::vector<std::string> ExcludeNames;
    std::string Destination;
    std::string BaseName;
    std::string Comment;
    TBackupMode Mode = BM_Full;
    TDateTime SpecialDate = 0; // BM_Special: files changed on or after it
    TCompressData Compression = CDM_NoCompression;
    bool Encrypt = false;
    std::string Password;
    bool HiddenFiles = false;
    bool OpenFiles = true;
    bool EraseTarget = true;
    bool VerifyAfter = false;
    bool KeepArchiveFlags = false;
    bool ToTape = false;
    bool ToFtp = false;
    TFTPConnection Ftp;

    // Restore and verify
    TArchiveLocation Source;
    std::vector<std::string> SelectedFiles; // full archived paths ticked in the restore tree
    bool RestoreToOriginal = true;
    std::string RestoreTo;
    bool RestoreAttributes = true;
    TRestoreMode RestoreMode = RM_All;
};

// Archive folder and base name, key, medium and FTP connection of location.
void ApplyArchiveLocation(TTessarnPro &engine, const TArchiveLocation &location);

// The engine's Threads from the environment variable TESDEMO_THREADS: a
// number from 0 (one per core) to 256; unset or anything else gives 0.
inline constexpr const char *ThreadsVariable = "TESDEMO_THREADS";
unsigned ThreadsFromEnvironment();

// The engine settings the job's operation needs. The log's name and the
// run-wide settings (events, messages, spanning) are the status window's.
void ApplyJob(TTessarnPro &engine, const TBackupJob &job);
