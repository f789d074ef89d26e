#include "TaskRunner.h"

#include <sched.h>
#include <utility>

TTaskRunner::TTaskRunner(unsigned threads, std::size_t window, TWork work)
    : work_(std::move(work))
    , done_(window, 0)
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
    std::uint64_t added = 0;
    {
        const std::lock_guard lock(mutex_);
        if (count <= releasedCount_)
            return;
        added = count - releasedCount_;
        releasedCount_ = count;
    }
    // One new task wakes one worker, not all of them.
    if (added == 1)
        released_.notify_one();
    else
        released_.notify_all();
}

void TTaskRunner::Wait(std::uint64_t task)
{
    const std::size_t place = std::size_t(task % done_.size());
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return done_[place] == task + 1; });
    if (failures_[place])
        std::rethrow_exception(std::exchange(failures_[place], nullptr));
}

void TTaskRunner::Serve(unsigned worker)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        released_.wait(lock, [&] { return stopping_ || claimedCount_ < releasedCount_; });
        if (stopping_)
            return;
        const std::uint64_t task = claimedCount_++;
        lock.unlock();
        std::exception_ptr failure;
        try {
            work_(worker, task);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        const std::size_t place = std::size_t(task % done_.size());
        done_[place] = task + 1;
        failures_[place] = failure;
        // Only the caller waits here.
        finished_.notify_one();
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
