#pragma once

#include "CancelFlag.h"
#include "HttpClient.h"
#include "SmtpClient.h"

#include <QList>
#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

// Runs one request or one mail run on a thread of its own and reports back
// with signals on the thread that owns the worker (the GUI thread), so a
// window stays responsive and can offer a cancel. One job at a time.
//
// Destroying the worker (its window closed) cancels the job and waits for
// it to end, about a second at most; results not yet delivered are dropped.
class NetWorker : public QObject
{
    Q_OBJECT

public:
    explicit NetWorker(QObject *parent = nullptr);
    ~NetWorker() override;

    bool isBusy() const { return m_thread != nullptr; }

    // Each returns false, and starts nothing, while a job is running.
    [[nodiscard]] bool startGet(const HttpRequest &request);
    [[nodiscard]] bool startMail(const SmtpServer &server, const MailMessage &message,
                                 const QList<MailAddress> &recipients);

    // The job ends within about a second and reports as usual, with
    // NetError::Kind::Cancelled for what it did not do.
    void cancel();

signals:
    void httpFinished(const HttpReply &reply);
    // After each recipient of a mail run, in order.
    void recipientFinished(qsizetype index, const RecipientResult &result);
    void mailFinished(const QList<RecipientResult> &results);
    // Emitted by finish() on the job's thread; a queued connection runs
    // `report` on the worker's thread.
    void jobEnded(const std::function<void()> &report, QPrivateSignal);

private:
    // Runs `job` on a new thread; `job` gets the run's cancel flag.
    [[nodiscard]] bool start(std::function<void(const CancelFlag &)> job);
    // Queues `report` to run on the worker's thread, when the job has ended.
    void finish(const std::function<void()> &report);

    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<CancelFlag> m_cancel;
};
