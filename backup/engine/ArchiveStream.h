// TArchiveStream: the only path between the engine and an archive. The engine
// writes or reads the logical archive in small pieces; the stream gathers them
// into 4096-byte records and moves whole records to or from its medium.
#pragma once

#include "ArchiveFormat.h"
#include "ArchiveMedium.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TRunContext;

class TArchiveStream
{
public:
    // Chooses the medium (tape, else FTP, else disk) from the run's settings
    // and opens it. With SpanDisks the name's extension is removed first.
    TArchiveStream(TRunContext &run, TStreamMode mode, const std::string &archiveName);
    // Abandons the medium when Release was not reached (a failed run).
    ~TArchiveStream();

    TArchiveStream(const TArchiveStream &) = delete;
    TArchiveStream &operator=(const TArchiveStream &) = delete;

    void WriteData(const void *bytes, std::size_t count);
    // Delivers exactly count bytes or throws ETsn_BackupReadError (or the
    // medium's error).
    void ReadData(void *destination, std::size_t count);
    void WriteEntry(const TArchiveEntry &entry);
    TArchiveEntry ReadEntry();

    // Write: sends a record that holds pending bytes (the rest is fill).
    // Read: skips the rest of the current record.
    void EndRecord();
    // Tape, write mode: one file mark.
    void MarkFileEnd();
    // Tape, read mode: move over count file marks, then restart on a record.
    void SpaceFilemarks(std::int32_t count);
    void UnloadTape();

    // Writes the last record and closes the medium. Throws when the archive
    // could not be completed; the run then fails.
    void Release();

    [[nodiscard]] bool IsTape() const { return medium_->IsTape(); }
    const std::string &BaseName() const { return baseName_; }

private:
    void FlushRecord();
    void FillRecord();

    TRunContext &run_;
    TStreamMode mode_;
    std::string baseName_;
    std::unique_ptr<TArchiveMedium> medium_;
    std::array<std::uint8_t, ArchiveRecordSize> record_;
    std::size_t position_ = 0;
    bool pending_ = false;
    bool released_ = false;
};

// The name without the extension of its last component ("dir/x.bak" -> "dir/x").
std::string RemoveArchiveExtension(const std::string &name);
