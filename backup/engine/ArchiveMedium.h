// The medium under an archive stream: where the archive's 4096-byte records
// go (disk volumes, a tape, an FTP server). TArchiveStream cuts the logical
// archive into records and hands each one to its medium; the medium never
// sees partial records.
//
// Error contract of every medium (the engine turns these into run results):
//   creation        ETsn_CreateStreamError "Backup file could not be created/accessed",
//                   tape: ETsn_TapeError with the tape texts, FTP: ETsn_FTPError
//                   "Cannot create a FTP connection";
//   WriteRecord     ETsn_DiskFullError "Disk full during write of archive" when the
//                   record did not reach the medium (a tape write failure: ETsn_TapeError;
//                   a dropped FTP connection: ETsn_FTPError "Connection to the FTP
//                   server lost during write of archive");
//   ReadRecord      ETsn_BackupReadError "Early end of file detected" or
//                   "File I/O error during read of backup archive";
//   user answers    ETsn_UserAbortion "Terminated by user during disk change".
// A medium never reports a record as written or read when it was not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TRunContext;

inline constexpr std::size_t ArchiveRecordSize = 4096;

enum class TStreamMode : std::uint8_t { Read = 0, Write = 1 };

class TArchiveMedium
{
public:
    virtual ~TArchiveMedium() = default;

    // Tape: each archived file ends on a record boundary, followed by a file mark.
    [[nodiscard]] virtual bool IsTape() const { return false; }
    // False while a disk medium waits between two volumes: nothing can be written.
    [[nodiscard]] virtual bool IsOpen() const { return true; }

    // Exactly ArchiveRecordSize bytes.
    virtual void WriteRecord(const std::uint8_t *record) = 0;
    virtual void ReadRecord(std::uint8_t *record) = 0;

    // Tape only: one file mark after a file's data (ETsn_TapeError
    // "Tape error during write of filemark" on failure).
    virtual void WriteFileMark() { }
    // Tape only: move forward over count file marks.
    virtual void SpaceFilemarks(std::int32_t count) { (void)count; }
    // Tape only: unload the cartridge (the engine's EjectTape).
    virtual void Unload() { }

    // Ends the archive after the last record: flushes and closes. May throw
    // (an FTP server refusing the transfer's end); the archive is then not good.
    virtual void Close() = 0;
    // The run failed after the medium was created: drop what can be dropped of
    // the unfinished archive. Must not throw.
    virtual void Abandon() noexcept { }
};

// Media provided beside the disk medium. archivePath is the archive name the
// run passes (destination + base name, extension already removed when the
// engine spans disks). Each raises the creation errors listed above.
std::unique_ptr<TArchiveMedium> CreateDiskMedium(TRunContext &run, TStreamMode mode,
                                                 const std::string &archivePath);
// Defined in MediumTape.cpp.
std::unique_ptr<TArchiveMedium> CreateTapeMedium(TRunContext &run, TStreamMode mode);
// Defined in MediumFtp.cpp; uses run.Settings().FTPConnection.
std::unique_ptr<TArchiveMedium> CreateFtpMedium(TRunContext &run, TStreamMode mode,
                                                const std::string &archivePath);
