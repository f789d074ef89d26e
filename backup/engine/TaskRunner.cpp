#include "TaskRunner.h"

#include <algorithm>
#include <sched.h>
#include <utility>

TTaskRunner::TTaskRunner(unsigned threads, std::size_t window, TWork work, std::uint64_t wakeBacklog)
    : work_(std::move(work))
    , wakeBacklog_(std::max<std::uint64_t>(1, wakeBacklog))
    , done_(window)
    , failures_(window)
{
    threads_.reserve(threads);
    try {
        for (unsigned worker = 0; worker < threads; ++worker)
            threads_.emplace_back([this, worker] { Serve(worker); });
    } catch (...) {
        Stop();
        throw;
    }
}

TTaskRunner::~TTaskRunner()
{
    Stop();
}

void TTaskRunner::Stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    for (auto &thread : threads_)
        if (thread.joinable())
            thread.join();
}

void TTaskRunner::Release(std::uint64_t count)
{
    const std::uint64_t before = releasedCount_.load();
    if (count <= before)
        return;
    releasedCount_.store(count);
    if (sleepingWorkers_.load() == 0 || count - claimedCount_.load() < wakeBacklog_)
        return; // an awake worker, or the caller's Wait, takes them
    if (count - before == 1)
        WakeWorkers(false); // one new task wakes one worker, not all of them
    else
        WakeWorkers(true);
}

void TTaskRunner::WakeWorkers(bool all)
{
    // Through the lock: a worker that said it sleeps is then asleep.
    {
        const std::lock_guard lock(mutex_);
    }
    if (all)
        released_.notify_all();
    else
        released_.notify_one();
}

void TTaskRunner::Wait(std::uint64_t task)
{
    const std::size_t place = std::size_t(task % done_.size());
    if (done_[place].load() != task + 1) {
        // Not begun and under the backlog that wakes a worker: wake one now.
        if (claimedCount_.load() <= task && sleepingWorkers_.load() > 0)
            WakeWorkers(false);
        std::unique_lock lock(mutex_);
        callerSleeps_ = true;
        finished_.wait(lock, [&] { return done_[place].load() == task + 1; });
        callerSleeps_ = false;
    }
    if (failures_[place])
        std::rethrow_exception(std::exchange(failures_[place], nullptr));
}

bool TTaskRunner::Claim(std::uint64_t &task)
{
    task = claimedCount_.load();
    while (task < releasedCount_.load())
        if (claimedCount_.compare_exchange_weak(task, task + 1))
            return true;
    return false;
}

void TTaskRunner::Serve(unsigned worker)
{
    for (;;) {
        std::uint64_t task = 0;
        if (!Claim(task)) {
            std::unique_lock lock(mutex_);
            ++sleepingWorkers_;
            released_.wait(lock, [&] { return stopping_ || claimedCount_.load() < releasedCount_.load(); });
            --sleepingWorkers_;
            if (stopping_)
                return;
            continue;
        }
        if (stopping_)
            return;
        // Work left behind this task for another worker: the wake costs
        // this worker, not the caller. (Claimed is read first: it never
        // passes released.)
        const std::uint64_t claimed = claimedCount_.load();
        if (sleepingWorkers_.load() > 0 && releasedCount_.load() - claimed >= wakeBacklog_)
            WakeWorkers(false);
        std::exception_ptr failure;
        try {
            work_(worker, task);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::size_t place = std::size_t(task % done_.size());
        failures_[place] = failure;
        done_[place].store(task + 1);
        // Only the caller waits here.
        if (callerSleeps_) {
            {
                const std::lock_guard lock(mutex_);
            }
            finished_.notify_one();
        }
    }
}

unsigned AvailableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}
