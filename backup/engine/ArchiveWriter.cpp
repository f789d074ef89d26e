/*
 * Lays out an archive on a TArchiveStream named from the run's destination and base name. Callers
 * go header, table, then for each file its blocks and EndFile, and last Close. Blocks come either
 * from this object's own codec or already encoded by another codec, and both kinds go the same
 * way.
 */
#include "ArchiveWriter.h"

#include "ArchiveStream.h"
#include "BlockCodec.h"
#include "ormbib32.h"
#include "RunContext.h"

TArchiveWriter::TArchiveWriter(TRunContext &run, const TBlowFish *cipher, int level)
    : run_(run)
    , codec_(std::make_unique<TBlockCodec>(level, cipher))
    , encrypted_(cipher != nullptr)
{
    stream_ = std::make_unique<TArchiveStream>(run_, TStreamMode::Write,
                                               AddTrailingBackslash(run_.Settings().BackupDestination)
                                                   + run_.Settings().ArchiveBaseName);
}

TArchiveWriter::~TArchiveWriter() = default;

void TArchiveWriter::WriteHeader(TArchiveHeader header)
{
    // The header is taken by value, so the caller's comment is not converted.
    header.Comment = ArchiveCommentFromUtf8(header.Comment);
    const auto bytes = header.Pack();
    stream_->WriteData(bytes.data(), bytes.size());
}

void TArchiveWriter::WriteTable(const std::vector<TArchiveEntry> &entries)
{
    const auto count = PackFileCount(std::int32_t(entries.size()));
    stream_->WriteData(count.data(), count.size());
    // Each entry is a copy, so converting its path leaves the caller's table untouched.
    for (TArchiveEntry entry : entries) {
        entry.Path = ArchiveNameFromUtf8(entry.Path).Bytes;
        stream_->WriteEntry(entry);
    }
}

void TArchiveWriter::WriteBlock(const std::uint8_t *chunk, std::int32_t length)
{
    const TBlockCodec::Block block = codec_->Encode(chunk, length);
    std::uint8_t header[BlockHeaderSize];
    block.header.PackTo(header);
    stream_->WriteData(header, sizeof header);
    // The stored length depends on encryption, so the header alone cannot give it without
    // encrypted_.
    stream_->WriteData(block.data, std::size_t(block.header.DataLength(encrypted_)));
}

void TArchiveWriter::WriteEncodedBlock(const std::uint8_t *bytes, std::size_t count)
{
    stream_->WriteData(bytes, count);
}

void TArchiveWriter::EndFile()
{
    // An all-zero block header marks the end of a file's blocks.
    static constexpr std::uint8_t endMarker[BlockHeaderSize] = {};
    stream_->WriteData(endMarker, sizeof endMarker);
    if (stream_->IsTape()) {
        stream_->EndRecord();
        stream_->MarkFileEnd();
    }
}

void TArchiveWriter::UnloadTape()
{
    stream_->UnloadTape();
}

void TArchiveWriter::Close()
{
    stream_->Release();
    // Destroying the released stream does not abandon it; if Release throws, stream_ stays and is
    // abandoned later.
    stream_.reset();
}
