// Numbered tasks on a set of worker threads. The caller releases tasks 0, 1,
// 2 ... as their input becomes ready and waits for the ones whose results it
// needs; each task runs once, on whichever worker is free. Results are kept
// by the caller in a ring of `window` places indexed by task % window: the
// caller must have waited for task t before it releases task t + window.
#pragma once

#include <atomic>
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

    // wakeBacklog: a sleeping worker is woken once that many released
    // tasks wait unclaimed (or the caller waits for one of them); each wake
    // costs a system call, so tasks too short to be worth one can be given
    // to a worker that wakes for several.
    TTaskRunner(unsigned threads, std::size_t window, TWork work, std::uint64_t wakeBacklog = 1);
    // Tasks not yet started are dropped; running ones are finished first.
    ~TTaskRunner();
    TTaskRunner(const TTaskRunner &) = delete;
    TTaskRunner &operator=(const TTaskRunner &) = delete;

    // Tasks below count may run.
    void Release(std::uint64_t count);
    // Returns once task has run; rethrows what it threw. Only released
    // tasks are waited for.
    void Wait(std::uint64_t task);

private:
    void Serve(unsigned worker);
    // The next released task, claimed for the calling worker; false when
    // none is left.
    bool Claim(std::uint64_t &task);
    void WakeWorkers(bool all);
    void Stop();

    // A task handed over or finished costs no lock and no system call
    // unless the other side sleeps: the counters are atomic, and a side
    // that is about to sleep says so (under mutex_) before it checks once
    // more, so the other side, which reads that after its own change,
    // wakes it (a wake-up taken through mutex_, so it cannot come before
    // the sleep).
    TWork work_;
    std::uint64_t wakeBacklog_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::condition_variable finished_;
    std::atomic<std::uint64_t> releasedCount_ = 0;
    std::atomic<std::uint64_t> claimedCount_ = 0;
    std::atomic<unsigned> sleepingWorkers_ = 0;
    std::atomic<bool> callerSleeps_ = false;
    // Per ring place: task + 1 once that task has run; its failure is
    // stored before.
    std::vector<std::atomic<std::uint64_t>> done_;
    std::vector<std::exception_ptr> failures_;
    std::atomic<bool> stopping_ = false;
    std::vector<std::thread> threads_;
};

// Threads a run uses when asked for 0 ("as many as the machine has"): the
// cores this process may run on.
unsigned AvailableCores();
