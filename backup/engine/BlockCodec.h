// Turns file chunks into archive blocks and back: deflate at the chosen level
// (kept only when shorter) and Blowfish ECB over the stored bytes. The zlib
// streams, the key schedule and the work buffers are made once per run; a
// block costs one stream reset and no allocation.
#pragma once

#include "ArchiveFormat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TBlowFish;

class TBlockCodec
{
public:
    // level: 0 store, 1..9 zlib level. cipher: null for plain blocks; it must
    // already hold the run's key schedule.
    TBlockCodec(int level, const TBlowFish *cipher);
    ~TBlockCodec();
    TBlockCodec(const TBlockCodec &) = delete;
    TBlockCodec &operator=(const TBlockCodec &) = delete;

    struct Block
    {
        TBlockHeader header;
        const std::uint8_t *data; // header.DataLength(encrypted) bytes
    };
    // chunk: 1..4096 file bytes.
    Block Encode(const std::uint8_t *chunk, std::int32_t length);

    // Where the caller reads a block's stored bytes (DataLength of its header).
    std::uint8_t *StoredBuffer() { return stored_.data(); }
    // Decrypts and inflates the stored bytes; returns header.RawLength file
    // bytes. Throws ETsn_ZipError when the block does not inflate to them.
    const std::uint8_t *Decode(const TBlockHeader &header, bool encrypted);

private:
    struct ZStreams;
    std::unique_ptr<ZStreams> z_;
    int level_;
    const TBlowFish *cipher_;
    // Room for a 4096-byte block plus cipher fill.
    std::array<std::uint8_t, BlockDataSize + 8> stored_{};
    std::array<std::uint8_t, BlockDataSize + 8> plain_{};
};
