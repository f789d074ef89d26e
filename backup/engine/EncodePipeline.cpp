/*
 * Runs the ring of encode batches. The constructor gives each worker its own codec and a task
 * runner whose task number picks a slot, modulo the ring size. Submit releases one more task, and
 * Oldest waits for the task at taken_ before returning its slot. Encode cuts a batch's input into
 * blocks of at most BlockDataSize bytes and packs each header, then its stored data, into output,
 * recording the offsets in blockStart.
 */
#include "EncodePipeline.h"

#include "BlockCodec.h"
#include "TaskRunner.h"
#include "ormbib32.h"

#include <cstring>

namespace {

// Batches per worker: enough that a worker finds the next one ready while
// the caller reads or writes, few enough to keep memory small.
constexpr std::size_t BatchesPerWorker = 4;

} // namespace

TEncodePipeline::TEncodePipeline(unsigned threads, int level, const TBlowFish *cipher)
    : ring_(std::size_t(threads) * BatchesPerWorker)
    , encrypted_(cipher != nullptr)
{
    for (unsigned worker = 0; worker < threads; ++worker)
        codecs_.push_back(std::make_unique<TBlockCodec>(level, cipher));
    runner_ =
        std::make_unique<TTaskRunner>(threads, ring_.size(), [this](unsigned worker, std::uint64_t task) {
            // Task n uses slot n % ring size, the same slot Next handed out for the nth
            // submission.
            Encode(worker, ring_[task % ring_.size()]);
        });
}

TEncodePipeline::~TEncodePipeline()
{
    // Stops the workers explicitly, before any member their tasks use is destroyed.
    runner_.reset();
}

void TEncodePipeline::Submit()
{
    ++submitted_;
    runner_->Release(submitted_);
}

TEncodeBatch &TEncodePipeline::Oldest()
{
    runner_->Wait(taken_);
    return ring_[taken_ % ring_.size()];
}

void TEncodePipeline::Encode(unsigned worker, TEncodeBatch &batch)
{
    TBlockCodec &codec = *codecs_[worker];
    std::size_t out = 0;
    batch.blocks = 0;
    for (std::size_t at = 0; at < batch.length; at += BlockDataSize) {
        const auto length = std::int32_t(std::min<std::size_t>(BlockDataSize, batch.length - at));
        const TBlockCodec::Block block = codec.Encode(batch.input.data() + at, length);
        batch.blockStart[batch.blocks++] = out;
        block.header.PackTo(batch.output.data() + out);
        out += BlockHeaderSize;
        // The stored length comes from the header and depends on whether a cipher was given.
        const auto stored = std::size_t(block.header.DataLength(encrypted_));
        std::memcpy(batch.output.data() + out, block.data, stored);
        out += stored;
    }
    // Closes the offsets: block k spans blockStart[k] to blockStart[k+1], so a batch of 16 blocks
    // fills all 17 entries.
    batch.blockStart[batch.blocks] = out;
    if (batch.wantCrc)
        batch.crc = Crc32Update(Crc32Start, batch.input.data(), batch.length);
}
