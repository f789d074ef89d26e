// Runs one engine run on a thread of its own, so the window that started it
// stays responsive. The run reaches the GUI thread in two ways: Post (show
// something, nothing to wait for) and Ask (a question to the user: the run
// waits for the answer). One run at a time.
//
// End() (also done by the destructor) answers every question not yet
// answered, and every later one, with AW_ABORT at once, drops what is posted
// and waits for the run to return: the owner first makes the run stop (its
// abort flag), so a window closed during a run never waits on a question
// nobody will see.
#pragma once

#include "tessarnpro.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

class TRunThread : public QObject
{
    Q_OBJECT
public:
    explicit TRunThread(QObject *parent = nullptr);
    ~TRunThread() override;
    TRunThread(const TRunThread &) = delete;
    TRunThread &operator=(const TRunThread &) = delete;

    [[nodiscard]] bool IsRunning() const { return thread_ != nullptr; }

    // Starts run on a new thread; false, and nothing started, while a run
    // goes. Finished follows on this object's thread once run has returned.
    bool Start(std::function<void()> run);

    // From the run's thread: question runs on this object's thread and its
    // answer is returned; AW_ABORT without asking once End() was called.
    TReaction Ask(std::function<TReaction()> question);
    // From the run's thread: action runs on this object's thread later.
    void Post(std::function<void()> action);

    // Answers every question with AW_ABORT from now on and waits for the run.
    void End();

signals:
    // The run has returned and its thread has ended.
    void Finished();

private:
    struct TChannel;
    // Shared with the questions in flight: one answered after End() writes
    // into the channel, never into this object.
    std::shared_ptr<TChannel> channel_;
    std::unique_ptr<QThread> thread_;
};
