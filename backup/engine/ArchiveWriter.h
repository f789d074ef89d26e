// Writing side of an archive, beside TArchiveReader: opens the stream, writes
// the header and the file table, then each file's data blocks and its end
// marker. The backup run decides what goes in; this class decides how it is
// laid out.
#pragma once

#include "ArchiveFormat.h"

#include <cstdint>
#include <memory>
#include <vector>

class TRunContext;
class TArchiveStream;
class TBlockCodec;
class TBlowFish;

class TArchiveWriter
{
public:
    // Opens the stream on the medium the run's settings choose. level: 0
    // store, 1..9 zlib; cipher: null for plain blocks, else holding the key.
    TArchiveWriter(TRunContext &run, const TBlowFish *cipher, int level);
    // An archive not closed is abandoned: the medium drops what it can.
    ~TArchiveWriter();

    void WriteHeader(TArchiveHeader header);
    // Entries hold local (UTF-8) paths; each is stored as ArchiveNameFromUtf8 says.
    void WriteTable(const std::vector<TArchiveEntry> &entries);
    // One data block of 1..4096 file bytes.
    void WriteBlock(const std::uint8_t *chunk, std::int32_t length);
    // One data block encoded elsewhere: its packed header and stored data.
    void WriteEncodedBlock(const std::uint8_t *bytes, std::size_t count);
    // The end marker after a file's blocks (on tape: the record is filled and
    // a file mark follows).
    void EndFile();
    void UnloadTape();
    // Writes the last record and completes the archive; throws when it could
    // not be completed.
    void Close();

private:
    TRunContext &run_;
    std::unique_ptr<TBlockCodec> codec_;
    std::unique_ptr<TArchiveStream> stream_;
    bool encrypted_;
};
