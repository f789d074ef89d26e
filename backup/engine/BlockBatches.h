// Archive blocks in batches, the unit of work of the worker threads
// (TBatchRing): a backup's batch is reads of files, encoded into blocks; a
// restore's batch is stored blocks of files, decoded into file bytes. A
// batch holds a piece of a large file or many small files: a small file
// does not cost a hand-over of its own. Each worker uses a codec of its
// own; the key schedule is shared read-only.
#pragma once

#include "ArchiveFormat.h"
#include "ArchiveState.h"

#include <array>
#include <cstdint>
#include <exception>
#include <vector>

class TBlockCodec;

inline constexpr std::size_t BatchBlocks = 16;
// Blocks a batch holds at most: many small files of one block each.
inline constexpr std::size_t BatchMaxBlocks = 4 * BatchBlocks;
// Batches in the ring per worker: enough that a worker finds the next one
// ready while the caller reads or writes, few enough to keep memory small.
inline constexpr std::size_t BatchesPerWorker = 4;
// A restore's decoding worker sleeps until this many batches wait for one:
// a batch of stored blocks is decoded in less time than the system call
// that wakes a worker costs the run (on the virtual machine of the
// benchmark, 4 cores, the bench's corpus: 0.93 s to 0.87 s, medians of 9).
inline constexpr std::size_t DecodeWakeBacklog = 4;

// Reads of files in table order, each as the one-thread loop reads it (at
// most BatchBlocks blocks), one after the other in input: one read of a large
// file, or many small files, so a small file does not cost a hand-over to a
// worker of its own.
struct TEncodeBatch
{
    TEncodeBatch() { parts.reserve(MaxParts); }

    static constexpr std::size_t InputSize = BatchBlocks * BlockDataSize;
    static constexpr std::size_t MaxBlocks = BatchMaxBlocks;
    static constexpr std::size_t MaxParts = MaxBlocks; // reads

    struct TPart
    {
        // Filled by the caller.
        std::size_t file = 0; // index in the table
        std::size_t length = 0; // file bytes in input, after the parts before
        bool endsFile = false; // the file's end marker follows these blocks
        bool wantCrc = false;
        TFileSignature opened; // the file as opened (with endsFile)
        // Filled by the worker.
        std::size_t firstBlock = 0; // in blockStart
        std::uint32_t crc = 0; // of its bytes, from Crc32Start (wantCrc)
    };

    // Blocks a read of length bytes is cut into.
    static constexpr std::size_t BlocksOf(std::size_t length)
    {
        return (length + BlockDataSize - 1) / BlockDataSize;
    }
    // Whether a read of length bytes still fits.
    [[nodiscard]] bool Fits(std::size_t length) const
    {
        return parts.size() < MaxParts && this->length + length <= InputSize
            && blocks + BlocksOf(length) <= MaxBlocks;
    }
    // A new part of length bytes at the end of input (check Fits first).
    TPart &Add(std::size_t file, std::size_t length);
    void Clear()
    {
        parts.clear();
        length = 0;
        blocks = 0;
    }

    // Filled by the caller.
    std::vector<TPart> parts;
    std::size_t length = 0; // bytes in input
    std::size_t blocks = 0; // blocks the parts make
    std::vector<std::uint8_t> input = std::vector<std::uint8_t>(InputSize);

    // Filled by the worker: the blocks of every part, each as its packed
    // header and stored data, one after the other in output (stored data is
    // at most the file bytes and a cipher block's fill).
    std::array<std::size_t, MaxBlocks + 1> blockStart{};
    std::vector<std::uint8_t> output =
        std::vector<std::uint8_t>(InputSize + MaxBlocks * (BlockHeaderSize + 8));
};

// codec: the worker's, holding the run's level and key schedule.
void EncodeBatch(TBlockCodec &codec, bool encrypted, TEncodeBatch &batch);

// Blocks of files as read from the archive, in its order (the end of one
// file and the start of the next, or many small files), and their file
// bytes once decoded: at most MaxBlocks blocks, and room for BatchBlocks
// blocks of the largest kind, stored and decoded.
struct TDecodeBatch
{
    static constexpr std::size_t RoomSize = BatchBlocks * BlockDataSize;
    static constexpr std::size_t MaxBlocks = BatchMaxBlocks;

    TDecodeBatch() { parts.reserve(MaxBlocks); }

    // The blocks of one file in the batch.
    struct TPart
    {
        // Filled by the caller.
        std::size_t file = 0; // index in the table
        bool decode = false; // the file's bytes are wanted
        bool endsFile = false; // the file's end marker was read after these blocks
        std::size_t firstBlock = 0;
        std::size_t blocks = 0;
        std::size_t plainStart = 0; // where its bytes go in plain
        // Filled by the worker (when decode).
        std::size_t decoded = 0; // blocks decoded; below blocks when one did not inflate
        std::size_t length = 0; // file bytes in plain
        std::uint32_t crc = 0; // of its bytes, from Crc32Start
        bool inflated = false; // a compressed block inflated to its length
    };

    // Whether one more block of any size fits (and a part for it, when new).
    [[nodiscard]] bool HasRoom(bool newPart) const
    {
        return blocks < MaxBlocks && (!newPart || parts.size() < MaxBlocks)
            && storedStart[blocks] + BlockDataSize <= RoomSize && plainBytes + BlockDataSize <= RoomSize;
    }
    void Clear()
    {
        parts.clear();
        blocks = 0;
        plainBytes = 0;
        storedStart[0] = 0;
        readError = nullptr;
    }

    // Filled by the caller.
    std::vector<TPart> parts;
    std::size_t blocks = 0;
    std::size_t plainBytes = 0; // the blocks' raw lengths
    std::array<TBlockHeader, MaxBlocks> headers{};
    std::array<std::size_t, MaxBlocks + 1> storedStart{};
    std::vector<std::uint8_t> stored = std::vector<std::uint8_t>(RoomSize);
    // Reading the archive failed after these blocks; nothing of the last
    // part's file follows.
    std::exception_ptr readError;

    // Filled by the worker.
    std::vector<std::uint8_t> plain = std::vector<std::uint8_t>(RoomSize);
};

// Decodes the parts whose bytes are wanted.
void DecodeBatch(TBlockCodec &codec, bool encrypted, TDecodeBatch &batch);
// Decodes one part, up to the first block that does not inflate.
void DecodePart(TBlockCodec &codec, bool encrypted, TDecodeBatch &batch, TDecodeBatch::TPart &part);
