/*
 * Runs each job on a QThread of its own with a fresh shared CancelFlag. A job ends by calling
 * finish, which emits jobEnded from the job's thread. The queued connection made in the
 * constructor then joins and releases that thread on the worker's thread before running the report
 * lambda, which emits the public signal. cancel() and the destructor raise the flag.
 */
#include "NetWorker.h"

NetWorker::NetWorker(QObject *parent)
    : QObject(parent)
{
    // The job's last act; on our thread the job's thread is joined before
    // anyone hears the job is over (so a slot may start the next one).
    connect(
        this, &NetWorker::jobEnded, this,
        [this](const std::function<void()> &report) {
            // jobEnded is the job's last act, so this join waits only for the thread to finish
            // returning.
            m_thread->wait();
            m_thread.reset();
            report();
        },
        Qt::QueuedConnection);
}

NetWorker::~NetWorker()
{
    if (m_thread) {
        m_cancel->cancel();
        m_thread->wait();
    }
}

bool NetWorker::startGet(const HttpRequest &request)
{
    return start([this, request](const CancelFlag &cancel) {
        const HttpReply reply = httpGet(request, &cancel);
        // The reply is copied into the lambda, since the job's stack is gone when it runs.
        finish([this, reply] { emit httpFinished(reply); });
    });
}

bool NetWorker::startMail(const SmtpServer &server, const MailMessage &message,
                          const QList<MailAddress> &recipients)
{
    return start([this, server, message, recipients](const CancelFlag &cancel) {
        const QList<RecipientResult> results = sendMailToEach(
            server, message, recipients, &cancel, [this](qsizetype index, const RecipientResult &result) {
                // Queued from the same thread to the same object, these arrive in order and ahead
                // of mailFinished.
                QMetaObject::invokeMethod(
                    this, [this, index, result] { emit recipientFinished(index, result); },
                    Qt::QueuedConnection);
            });
        finish([this, results] { emit mailFinished(results); });
    });
}

void NetWorker::cancel()
{
    if (m_cancel)
        m_cancel->cancel();
}

bool NetWorker::start(std::function<void(const CancelFlag &)> job)
{
    if (m_thread)
        return false;
    m_cancel = std::make_shared<CancelFlag>();
    // The thread holds its own share of the flag, so it stays alive whatever later happens to
    // m_cancel.
    m_thread.reset(QThread::create([job = std::move(job), cancel = m_cancel] { job(*cancel); }));
    m_thread->start();
    return true;
}

void NetWorker::finish(const std::function<void()> &report)
{
    emit jobEnded(report, QPrivateSignal());
}
