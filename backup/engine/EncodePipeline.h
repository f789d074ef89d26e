// The blocks of a backup encoded on several threads. The caller fills
// batches with file bytes in archive order and submits them; workers
// compress, encrypt and checksum them, each with a codec of its own; the
// caller takes them back, oldest first, and writes them in that order. A
// fixed ring of batches bounds the memory: nothing is allocated per block.
#pragma once

#include "ArchiveFormat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <sys/stat.h>
#include <vector>

class TBlockCodec;
class TBlowFish;
class TTaskRunner;

// One read of one file (at most BatchBlocks blocks), and what became of it.
struct TEncodeBatch
{
    static constexpr std::size_t BatchBlocks = 16;
    static constexpr std::size_t InputSize = BatchBlocks * BlockDataSize;

    // Filled by the caller.
    std::size_t file = 0; // index in the table
    std::size_t length = 0; // file bytes in input
    bool endsFile = false; // the file's end marker follows these blocks
    bool wantCrc = false;
    struct stat opened
    {
    }; // the file as opened (with endsFile)
    std::vector<std::uint8_t> input = std::vector<std::uint8_t>(InputSize);

    // Filled by the worker: blocks of up to BlockDataSize file bytes, each
    // as its packed header and stored data, one after the other in output.
    std::size_t blocks = 0;
    std::array<std::size_t, BatchBlocks + 1> blockStart{};
    std::uint32_t crc = 0; // of the input, from Crc32Start (wantCrc)
    std::vector<std::uint8_t> output =
        std::vector<std::uint8_t>(BatchBlocks * (BlockHeaderSize + BlockDataSize + 8));
};

class TEncodePipeline
{
public:
    // level: 0 store, 1..9 zlib; cipher: null for plain blocks, else holding
    // the run's key schedule, shared read-only by the workers.
    TEncodePipeline(unsigned threads, int level, const TBlowFish *cipher);
    // Workers are stopped; batches not taken back are dropped.
    ~TEncodePipeline();
    TEncodePipeline(const TEncodePipeline &) = delete;
    TEncodePipeline &operator=(const TEncodePipeline &) = delete;

    bool Full() const { return submitted_ - taken_ == ring_.size(); }
    bool Empty() const { return submitted_ == taken_; }

    // The batch to fill next (only when not Full), then Submit it.
    TEncodeBatch &Next() { return ring_[submitted_ % ring_.size()]; }
    void Submit();
    // The oldest submitted batch once encoded (only when not Empty); it stays
    // valid until Release.
    TEncodeBatch &Oldest();
    void Release() { ++taken_; }

private:
    void Encode(unsigned worker, TEncodeBatch &batch);

    std::vector<TEncodeBatch> ring_;
    std::vector<std::unique_ptr<TBlockCodec>> codecs_;
    bool encrypted_;
    std::uint64_t submitted_ = 0;
    std::uint64_t taken_ = 0;
    std::unique_ptr<TTaskRunner> runner_;
};
