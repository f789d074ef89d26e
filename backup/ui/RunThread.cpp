/*
 * Runs one job on a worker QThread and lets it reach this object's thread through queued calls.
 * Post queues an action; Ask queues a question and blocks the worker on a condition variable until
 * the answer or End arrives. The TChannel is shared with the queued lambdas, so its mutex and
 * ending flag stay valid for them even once this object is gone. End marks the channel as ending
 * and joins the worker.
 */
#include "RunThread.h"

#include <condition_variable>
#include <mutex>
#include <optional>

struct TRunThread::TChannel
{
    std::mutex mutex;
    std::condition_variable answered;
    // Set only by End and never cleared: from then on Start refuses, Ask returns AW_ABORT and
    // queued calls do nothing.
    bool ending = false;
};

TRunThread::TRunThread(QObject *parent)
    : QObject(parent)
    , channel_(std::make_shared<TChannel>())
{ }

TRunThread::~TRunThread()
{
    End();
}

bool TRunThread::Start(std::function<void()> run)
{
    {
        const std::lock_guard lock(channel_->mutex);
        if (thread_ || channel_->ending)
            return false;
    }
    thread_.reset(QThread::create([this, run = std::move(run)] {
        run();
        // The run's last act: on our thread its thread is joined before
        // anyone hears that the run is over.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!thread_)
                    return; // End() has joined it already
                // The worker only has to return from its lambda, so this wait is short. Joining
                // before Finished lets a slot call Start again at once.
                thread_->wait();
                thread_.reset();
                emit Finished();
            },
            Qt::QueuedConnection);
    }));
    thread_->start();
    return true;
}

TReaction TRunThread::Ask(std::function<TReaction()> question)
{
    // Asked on our own thread (no run in between): nobody else would answer.
    if (QThread::currentThread() == thread())
        return question();
    const auto channel = channel_;
    // Shared so the queued lambda can still write its answer after Ask has already returned
    // AW_ABORT because of End.
    const auto answer = std::make_shared<std::optional<TReaction>>();
    {
        const std::lock_guard lock(channel->mutex);
        if (channel->ending)
            return AW_ABORT;
    }
    QMetaObject::invokeMethod(
        this,
        [channel, answer, question = std::move(question)] {
            {
                const std::lock_guard lock(channel->mutex);
                if (channel->ending)
                    return;
            }
            const TReaction reaction = question();
            const std::lock_guard lock(channel->mutex);
            *answer = reaction;
            channel->answered.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(channel->mutex);
    // Woken by the lambda's notify or by End's. The predicate decides, so a spurious wakeup just
    // waits again.
    channel->answered.wait(lock, [&] { return answer->has_value() || channel->ending; });
    return answer->value_or(AW_ABORT);
}

void TRunThread::Post(std::function<void()> action)
{
    QMetaObject::invokeMethod(
        this,
        [channel = channel_, action = std::move(action)] {
            {
                const std::lock_guard lock(channel->mutex);
                if (channel->ending)
                    return;
            }
            action();
        },
        Qt::QueuedConnection);
}

void TRunThread::End()
{
    {
        const std::lock_guard lock(channel_->mutex);
        channel_->ending = true;
    }
    channel_->answered.notify_all();
    if (thread_) {
        thread_->wait();
        thread_.reset();
    }
}
