// A fixed ring of batches worked on by a set of threads: the caller fills
// the next free batch and submits it, workers process submitted batches in
// any order, and the caller takes them back oldest first. The ring's size
// bounds the memory; nothing is allocated after construction.
#pragma once

#include "TaskRunner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

template<class TBatch> class TBatchRing
{
public:
    // work(worker, batch) runs on a worker thread; worker is 0 .. threads-1.
    // wakeBacklog: as TTaskRunner's.
    TBatchRing(unsigned threads, std::size_t batchesPerWorker, std::function<void(unsigned, TBatch &)> work,
               std::uint64_t wakeBacklog = 1)
        : ring_(std::size_t(threads) * batchesPerWorker)
        , work_(std::move(work))
        , runner_(std::make_unique<TTaskRunner>(
              threads, ring_.size(),
              [this](unsigned worker, std::uint64_t task) { work_(worker, ring_[task % ring_.size()]); },
              wakeBacklog))
    { }
    // Workers are stopped first; batches not taken back are dropped.
    ~TBatchRing() { runner_.reset(); }
    TBatchRing(const TBatchRing &) = delete;
    TBatchRing &operator=(const TBatchRing &) = delete;

    bool Full() const { return submitted_ - taken_ == ring_.size(); }
    bool Empty() const { return submitted_ == taken_; }

    // The batch to fill next (only when not Full), then Submit it.
    TBatch &Next() { return ring_[submitted_ % ring_.size()]; }
    void Submit()
    {
        ++submitted_;
        runner_->Release(submitted_);
    }
    // The oldest submitted batch once processed (only when not Empty); it
    // stays valid until Release.
    TBatch &Oldest()
    {
        runner_->Wait(taken_);
        return ring_[taken_ % ring_.size()];
    }
    void Release() { ++taken_; }

private:
    std::vector<TBatch> ring_;
    std::function<void(unsigned, TBatch &)> work_;
    std::uint64_t submitted_ = 0;
    std::uint64_t taken_ = 0;
    std::unique_ptr<TTaskRunner> runner_;
};
