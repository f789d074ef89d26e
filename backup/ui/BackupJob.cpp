/*
 * Copies a wizard job's values into the engine's settings. ApplyJob picks the fields that the
 * job's operation uses, and restore and verify share ApplyArchiveLocation for the archive they
 * read. ThreadsFromEnvironment parses the thread count from the environment and gives 0 for any
 * text it does not accept.
 */
#include "BackupJob.h"

#include "UiPaths.h"

#include <QString>

#include <cstdlib>

void ApplyArchiveLocation(TTessarnPro &engine, const TArchiveLocation &location)
{
    // The set path splits in two: its folder becomes the destination, and its file name without
    // the extension becomes the base name.
    const QString set = QString::fromStdString(location.SetPath);
    engine.BackupDestination = FolderPart(set).toStdString();
    engine.ArchiveBaseName = NameWithoutExtension(set).toStdString();
    // Encryption follows the password alone: an empty password turns encryption off.
    engine.EncryptData = !location.Password.empty();
    engine.EncryptKey = location.Password;
    engine.BackupToTape = location.Tape;
    engine.BackupToFTP = location.Ftp;
    engine.FTPConnection = location.Connection;
}

void ApplyJob(TTessarnPro &engine, const TBackupJob &job)
{
    switch (job.Operation) {
    case TOperation::Backup:
        engine.ArchiveBaseName = job.BaseName;
        engine.BackupDestination = job.Destination;
        engine.BackupHiddenSysFiles = job.HiddenFiles;
        engine.BackupMode = job.Mode;
        engine.BackupOpenFiles = job.OpenFiles;
        engine.BackupToTape = job.ToTape;
        engine.BackupToFTP = job.ToFtp;
        engine.FTPConnection = job.Ftp;
        engine.Comment = job.Comment;
        engine.CompressData = job.Compression;
        engine.EncryptData = job.Encrypt;
        engine.EncryptKey = job.Password;
        engine.EraseTargetDir = job.EraseTarget;
        engine.ExcludeNames = job.ExcludeNames;
        engine.IncludeNames = job.IncludeNames;
        // Outside BM_Special the engine keeps whatever special date it already had.
        if (job.Mode == BM_Special)
            engine.SpecialBackupDate = job.SpecialDate;
        engine.VerifyDuringBackup = job.VerifyAfter;
        engine.KeepArchiveFlags = job.KeepArchiveFlags;
        break;
    case TOperation::Restore:
        ApplyArchiveLocation(engine, job.Source);
        // For a restore, the engine's include list carries the archive paths ticked in the tree.
        engine.IncludeNames = job.SelectedFiles;
        engine.RedirectRestore = !job.RestoreToOriginal;
        engine.RestoreAttributes = job.RestoreAttributes;
        engine.RestoreMode = job.RestoreMode;
        engine.RestoreTo = job.RestoreTo;
        break;
    case TOperation::Verify:
        ApplyArchiveLocation(engine, job.Source);
        break;
    }
}

unsigned ThreadsFromEnvironment()
{
    constexpr unsigned long MaxThreads = 256;
    const char *text = std::getenv(ThreadsVariable);
    // The first character must be a digit, so an empty value, a sign or a leading space gives 0
    // before strtoul could accept it.
    if (!text || *text < '0' || *text > '9')
        return 0;
    char *end = nullptr;
    const unsigned long threads = std::strtoul(text, &end, 10);
    // The whole text must be digits. "12" gives 12, "12x" stops at 'x' and gives 0, and "300"
    // exceeds 256 and gives 0. An overflowing value makes strtoul return ULONG_MAX, which also
    // gives 0.
    return *end == '\0' && threads <= MaxThreads ? unsigned(threads) : 0;
}
