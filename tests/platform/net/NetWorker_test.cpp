// The worker a window uses: results arrive as signals on the window's
// thread, a cancel or a closed window ends the job promptly.
#include "NetPeers.h"
#include "NetWorker.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Each test gets its own HTTP server as a member, started when the fixture is built and killed
// when it is destroyed.
class NetWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_GT(http.port(), 0) << "the HTTP server did not start"; }

    HttpRequest request(const QString &path) const
    {
        HttpRequest request;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(http.port()).arg(path));
        // 60 s is far longer than the tests wait, so only a cancel or the worker's destruction can
        // end the /slow/30 jobs in time.
        request.totalTimeout = 60s;
        return request;
    }

    PeerProcess http{QStringLiteral("http_server.py"), {}};
};

TEST_F(NetWorkerTest, ReplyArrivesAsASignalOnTheOwnersThread)
{
    NetWorker worker;
    QSignalSpy finished(&worker, &NetWorker::httpFinished);
    Qt::HANDLE receivedOn = nullptr;
    // Records which thread runs the slot, so the test can check it is this test's thread, the one
    // that owns the worker.
    QObject::connect(&worker, &NetWorker::httpFinished, [&] { receivedOn = QThread::currentThreadId(); });

    ASSERT_TRUE(worker.startGet(request(QStringLiteral("/utf8"))));
    EXPECT_TRUE(worker.isBusy());
    // Only one job at a time: while busy, a second start is refused with false and does not
    // disturb the first.
    EXPECT_FALSE(worker.startGet(request(QStringLiteral("/latin1")))) << "a second job while one runs";
    // QSignalSpy::wait runs the event loop, which lets the result signal reach this thread.
    ASSERT_TRUE(finished.wait(20000));

    const auto reply = finished.first().first().value<HttpReply>();
    EXPECT_TRUE(reply.ok());
    // text() without a fallback still decodes here, because /utf8 declares its charset.
    EXPECT_EQ(reply.text(), QStringLiteral("São Paulo – Sé"));
    EXPECT_EQ(receivedOn, QThread::currentThreadId());
    EXPECT_FALSE(worker.isBusy());
}

TEST_F(NetWorkerTest, CancelEndsTheJobWithACancelledReply)
{
    NetWorker worker;
    QSignalSpy finished(&worker, &NetWorker::httpFinished);
    ASSERT_TRUE(worker.startGet(request(QStringLiteral("/slow/30"))));
    // The wait lets the job reach the server before it is cancelled.
    QTest::qWait(200);
    worker.cancel();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.first().first().value<HttpReply>().error.kind, NetError::Kind::Cancelled);
}

TEST_F(NetWorkerTest, DestroyingABusyWorkerEndsItsJobPromptly)
{
    auto worker = std::make_unique<NetWorker>();
    bool reported = false;
    QObject::connect(worker.get(), &NetWorker::httpFinished, [&] { reported = true; });
    ASSERT_TRUE(worker->startGet(request(QStringLiteral("/slow/30"))));
    QTest::qWait(200);
    QElapsedTimer clock;
    clock.start();
    // Destroying a busy worker must return in well under the 60 s request timeout.
    worker.reset();
    EXPECT_LT(clock.elapsed(), 10000);
    // The pause lets any queued signal be delivered. None may arrive from a worker that no longer
    // exists.
    QTest::qWait(100);
    EXPECT_FALSE(reported);
}

TEST(NetWorkerMail, EachRecipientIsReportedThenTheWholeRun)
{
    TestCertificate certificate;
    ASSERT_TRUE(certificate.ok());
    QTemporaryDir spool;
    PeerProcess smtp(QStringLiteral("smtp_server.py"),
                     {"--spool", spool.path(), "--mode", "starttls", "--cert", certificate.certificateFile(),
                      "--key", certificate.keyFile(), "--refuse", "b@example.org"});
    ASSERT_GT(smtp.port(), 0);
    SmtpServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = smtp.port();
    // Points the client at the self-signed certificate, so the TLS handshake can succeed.
    server.caFile = certificate.certificateFile();

    NetWorker worker;
    QSignalSpy each(&worker, &NetWorker::recipientFinished);
    QSignalSpy all(&worker, &NetWorker::mailFinished);
    ASSERT_TRUE(worker.startMail(
        server,
        {{{}, QStringLiteral("igreja@example.org")}, QStringLiteral("Aviso"), QStringLiteral("Texto")},
        {{{}, QStringLiteral("a@example.org")}, {{}, QStringLiteral("b@example.org")}}));
    ASSERT_TRUE(all.wait(30000));

    ASSERT_EQ(each.size(), 2);
    // recipientFinished carries the recipient's index, then its result.
    EXPECT_EQ(each[0][0].value<qsizetype>(), 0);
    EXPECT_TRUE(each[0][1].value<RecipientResult>().sent());
    EXPECT_EQ(each[1][1].value<RecipientResult>().error.kind, NetError::Kind::RecipientRefused);
    // mailFinished carries every result, in recipient order, after all per-recipient signals.
    const auto results = all.first().first().value<QList<RecipientResult>>();
    ASSERT_EQ(results.size(), 2);
    EXPECT_TRUE(results[0].sent());
    EXPECT_FALSE(results[1].sent());
}

} // namespace
