/*
 * Gathers the engine's small writes and reads into records of ArchiveRecordSize bytes and moves
 * only whole records through a medium picked once in the constructor. Writing fills record_ from
 * position_ and flushes it when full. Reading refills it when position_ reaches the end. EndRecord
 * and Release send a partly filled record padded with 0xFF. The destructor abandons the medium
 * unless Release finished.
 */
#include "ArchiveStream.h"

#include "RunContext.h"

#include <algorithm>
#include <cstring>

std::string RemoveArchiveExtension(const std::string &name)
{
    // A dot before the last slash belongs to a folder, so "a.b/c" (slash 3, dot 1) comes back
    // unchanged.
    const auto slash = name.rfind('/');
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name;
    return name.substr(0, dot);
}

TArchiveStream::TArchiveStream(TRunContext &run, TStreamMode mode, const std::string &archiveName)
    : run_(run)
    , mode_(mode)
    , baseName_(run.Settings().SpanDisks ? RemoveArchiveExtension(archiveName) : archiveName)
{
    if (run.Settings().BackupToTape)
        medium_ = CreateTapeMedium(run, mode);
    else if (run.Settings().BackupToFTP)
        medium_ = CreateFtpMedium(run, mode, baseName_);
    else
        medium_ = CreateDiskMedium(run, mode, baseName_);
    // Unused bytes of a record stay 0xFF, which is the padding of a partial record.
    record_.fill(0xFF);
    // Reading starts with position_ at the record's end, so the first ReadData fetches a record
    // before copying.
    position_ = mode == TStreamMode::Read ? ArchiveRecordSize : 0;
}

TArchiveStream::~TArchiveStream()
{
    if (!released_)
        medium_->Abandon();
}

void TArchiveStream::WriteData(const void *bytes, std::size_t count)
{
    // Counts the caller's bytes at once; the padding of a partial record is added later by
    // EndRecord or Release.
    run_.Report().Statistic.BytesWritten += std::int64_t(count);
    const auto *from = static_cast<const std::uint8_t *>(bytes);
    while (count > 0) {
        const std::size_t n = std::min(count, ArchiveRecordSize - position_);
        std::memcpy(record_.data() + position_, from, n);
        pending_ = true;
        position_ += n;
        from += n;
        count -= n;
        if (position_ == ArchiveRecordSize)
            FlushRecord();
    }
}

void TArchiveStream::ReadData(void *destination, std::size_t count)
{
    auto *to = static_cast<std::uint8_t *>(destination);
    const std::size_t wanted = count;
    while (count > 0) {
        if (position_ == ArchiveRecordSize)
            FillRecord();
        const std::size_t n = std::min(count, ArchiveRecordSize - position_);
        std::memcpy(to, record_.data() + position_, n);
        position_ += n;
        to += n;
        count -= n;
    }
    // Counted only once all bytes arrived; a throw from FillRecord leaves BytesRead unchanged.
    run_.Report().Statistic.BytesRead += std::int64_t(wanted);
}

void TArchiveStream::WriteEntry(const TArchiveEntry &entry)
{
    const auto bytes = entry.Pack();
    WriteData(bytes.data(), bytes.size());
}

TArchiveEntry TArchiveStream::ReadEntry()
{
    std::array<std::uint8_t, ArchiveEntrySize> bytes;
    ReadData(bytes.data(), bytes.size());
    return TArchiveEntry::Unpack(bytes.data());
}

// A record that does not reach the medium is not pending any more, so that
// Release after the failure does not try to write it again.
void TArchiveStream::FlushRecord()
{
    pending_ = false;
    position_ = 0;
    medium_->WriteRecord(record_.data());
    if (medium_->IsTape())
        record_.fill(0xFF);
}

void TArchiveStream::FillRecord()
{
    medium_->ReadRecord(record_.data());
    position_ = 0;
}

void TArchiveStream::EndRecord()
{
    if (mode_ == TStreamMode::Write) {
        if (pending_ && medium_->IsOpen()) {
            // The padding counts as written: with 4096-byte records and position_ 1000, 3096 bytes
            // are added.
            run_.Report().Statistic.BytesWritten += std::int64_t(ArchiveRecordSize - position_);
            FlushRecord();
        }
    } else {
        // The rest of the current record is dropped; the next ReadData fetches a fresh one.
        position_ = ArchiveRecordSize;
    }
    record_.fill(0xFF);
}

void TArchiveStream::MarkFileEnd()
{
    if (mode_ == TStreamMode::Write && medium_->IsTape())
        medium_->WriteFileMark();
}

void TArchiveStream::SpaceFilemarks(std::int32_t count)
{
    medium_->SpaceFilemarks(count);
    // The buffered record no longer matches the tape position, so it is discarded.
    EndRecord();
}

void TArchiveStream::UnloadTape()
{
    medium_->Unload();
}

void TArchiveStream::Release()
{
    if (mode_ == TStreamMode::Write && pending_ && medium_->IsOpen()) {
        run_.Report().Statistic.BytesWritten += std::int64_t(ArchiveRecordSize - position_);
        FlushRecord();
    }
    medium_->Close();
    // Set only after Close returns, so a throw from FlushRecord or Close leaves the destructor to
    // abandon the medium.
    released_ = true;
}
