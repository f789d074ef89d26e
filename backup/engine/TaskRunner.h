// Numbered tasks on a set of worker threads. The caller releases tasks 0, 1,
// 2 ... as their input becomes ready and waits for the ones whose results it
// needs; each task runs once, on whichever worker is free. Results are kept
// by the caller in a ring of `window` places indexed by task % window: the
// caller must have waited for task t before it releases task t + window.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TTaskRunner
{
public:
    // work(worker, task): worker is 0 .. threads-1, so each worker can keep
    // state of its own (a compressor) indexed by it.
    using TWork = std::function<void(unsigned worker, std::uint64_t task)>;

    TTaskRunner(unsigned threads, std::size_t window, TWork work);
    // Tasks not yet started are dropped; running ones are finished first.
    ~TTaskRunner();
    TTaskRunner(const TTaskRunner &) = delete;
    TTaskRunner &operator=(const TTaskRunner &) = delete;

    // Tasks below count may run.
    void Release(std::uint64_t count);
    // Returns once task has run; rethrows what it threw.
    void Wait(std::uint64_t task);

private:
    void Serve(unsigned worker);
    void Stop();

    TWork work_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::condition_variable finished_;
    std::uint64_t releasedCount_ = 0;
    std::uint64_t claimedCount_ = 0;
    // Per ring place: task + 1 once that task has run.
    std::vector<std::uint64_t> done_;
    std::vector<std::exception_ptr> failures_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Threads a run uses when asked for 0 ("as many as the machine has"): the
// cores this process may run on.
unsigned AvailableCores();
