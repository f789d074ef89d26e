// HTTP GET against a real Python HTTP server on 127.0.0.1.
#include "HttpClient.h"
#include "NetPeers.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

// One HTTP server process serves every test in the suite. It is started once before the first test
// and killed after the last, so no test should rely on state an earlier test left on the server.
class HttpClientTest : public ::testing::Test
{
protected:
    // If the script never prints its port, port() stays 0, and SetUp then fails each test instead
    // of sending requests to port 0.
    static void SetUpTestSuite() { server = new PeerProcess(QStringLiteral("http_server.py"), {}); }
    static void TearDownTestSuite()
    {
        // Deleting the PeerProcess kills the Python process through its destructor. The pointer is
        // reset so a later run of the suite does not see a stale value.
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_GT(server->port(), 0) << "the HTTP server did not start"; }

    static HttpRequest request(const QString &path)
    {
        HttpRequest request;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path));
        request.connectTimeout = 5s;
        request.totalTimeout = 10s;
        return request;
    }

    // Static because gtest builds a new fixture object for each test, while the server must
    // outlive them all.
    static PeerProcess *server;
};

PeerProcess *HttpClientTest::server = nullptr;

// Runs the same request-and-decode steps over three server routes, so a charset mix-up on one
// route shows up under its own trace label.
TEST_F(HttpClientTest, BodyIsDecodedFromTheCharsetTheServerDeclared)
{
    struct Case
    {
        const char *path;
        QByteArray charset;
        QString text;
    };
    // Each row names a route, the charset the reply must report (empty when the server declared
    // none) and the text expected after decoding.
    const Case cases[] = {
        {"/utf8", "utf-8", QStringLiteral("São Paulo – Sé")},
        {"/latin1", "iso-8859-1", QStringLiteral("Região Sé")},
        // None declared: the caller's fallback decides.
        {"/nocharset", "", QStringLiteral("Região")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const HttpReply reply = httpGet(request(QString::fromLatin1(c.path)));
        ASSERT_TRUE(reply.ok()) << reply.error.message.toStdString();
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.charset, c.charset);
        // The "iso-8859-1" argument is a fallback: only the /nocharset row needs it to get its
        // text, while the other two rows must decode with the charset they declared. The
        // "<undecodable>" default turns a failed decode into a readable mismatch instead of an
        // empty optional.
        EXPECT_EQ(reply.text("iso-8859-1").value_or(QStringLiteral("<undecodable>")), c.text);
    }
}

TEST_F(HttpClientTest, BytesNotValidInTheCharsetAreNotPassedOffAsText)
{
    const HttpReply reply = httpGet(request(QStringLiteral("/nocharset")));
    ASSERT_TRUE(reply.ok());
    // ISO-8859-1 "ã" is not UTF-8; nor is a charset Qt does not know.
    EXPECT_FALSE(reply.text("utf-8").has_value());
    EXPECT_FALSE(reply.text("x-no-such-charset").has_value());
}

TEST_F(HttpClientTest, ErrorStatusIsAFailureThatKeepsTheBody)
{
    // 301 gets the same checks as 404 and 500, so a redirect status also counts as a failure with
    // its own status and body, not as a reply from some other location.
    for (const int status : {500, 404, 301}) {
        SCOPED_TRACE(status);
        const HttpReply reply = httpGet(request(QStringLiteral("/status/%1").arg(status)));
        EXPECT_EQ(reply.error.kind, NetError::Kind::HttpStatus);
        EXPECT_EQ(reply.status, status);
        EXPECT_TRUE(reply.error.message.contains(QStringLiteral("status HTTP %1").arg(status)))
            << reply.error.message.toStdString();
        // The body must survive the failure so a caller can still show what the server said.
        EXPECT_EQ(reply.body, "status body");
    }
}

TEST_F(HttpClientTest, PathQueryAndHeadersReachTheServerAsGiven)
{
    HttpRequest get = request(QStringLiteral("/echo/web_cep.php"));
    QUrlQuery query;
    // The value holds a space, a non-ASCII letter and an ampersand. The echoed path below then
    // checks that each is percent-encoded: space as %20, ç as its UTF-8 bytes %C3%A7 and & as %26.
    query.addQueryItem(QStringLiteral("cep"), QStringLiteral("01001-000 ç&x"));
    get.url.setQuery(query);
    const QByteArray userAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV2";
    const QByteArray accept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
    get.headers = {{"User-Agent", userAgent}, {"Accept", accept}};

    const HttpReply reply = httpGet(get);
    ASSERT_TRUE(reply.ok()) << reply.error.message.toStdString();
    // The /echo routes answer with JSON holding the received path with its query, and the received
    // headers keyed by name.
    const QJsonObject echo = QJsonDocument::fromJson(reply.body).object();
    EXPECT_EQ(echo["path"].toString(), QStringLiteral("/echo/web_cep.php?cep=01001-000%20%C3%A7%26x"));
    const QJsonObject headers = echo["headers"].toObject();
    // toLatin1 turns the echoed header back into bytes, so it can be compared byte for byte with
    // the value that was set.
    EXPECT_EQ(headers["User-Agent"].toString().toLatin1(), userAgent);
    EXPECT_EQ(headers["Accept"].toString().toLatin1(), accept);
}

TEST_F(HttpClientTest, AnExactPreEncodedQueryIsSentUnchanged)
{
    HttpRequest get = request({});
    // The query is already percent-encoded, with escapes that are not valid UTF-8 and with '+'
    // signs. It must reach the server byte for byte, neither decoded nor encoded again.
    const QByteArray query = "msg=Ol%E1%2C+irm%E3os%21%0D%0A&to=5511";
    // fromEncoded takes the bytes as already encoded, and StrictMode makes QUrl reject anything
    // malformed rather than repair it. request() is not used for the path here because it takes
    // decoded text.
    get.url = QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(server->port()) + "/echo?" + query,
                                QUrl::StrictMode);
    const HttpReply reply = httpGet(get);
    ASSERT_TRUE(reply.ok()) << reply.error.message.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(reply.body).object()["path"].toString().toLatin1(), "/echo?" + query);
}

TEST_F(HttpClientTest, SlowReplyEndsAtTheTotalTimeout)
{
    HttpRequest get = request(QStringLiteral("/slow/30"));
    // The 1 s total limit is far shorter than the /slow/30 reply. The 20 s bound below allows for
    // slow machines but still fails if the limit is ignored.
    get.totalTimeout = 1s;
    QElapsedTimer clock;
    clock.start();
    const HttpReply reply = httpGet(get);
    EXPECT_EQ(reply.error.kind, NetError::Kind::Timeout);
    EXPECT_TRUE(reply.error.message.contains(QStringLiteral("não respondeu a tempo")));
    EXPECT_LT(clock.elapsed(), 20000);
}

TEST_F(HttpClientTest, CancelFromAnotherThreadEndsAWaitingRequest)
{
    HttpRequest get = request(QStringLiteral("/slow/30"));
    get.totalTimeout = 60s;
    CancelFlag cancel;
    HttpReply reply;
    QElapsedTimer clock;
    clock.start();
    // httpGet blocks, so it runs on its own thread while this thread sets the flag after 300 ms.
    // The flag must end the wait long before the 60 s total timeout.
    std::thread worker([&] { reply = httpGet(get, &cancel); });
    std::this_thread::sleep_for(300ms);
    cancel.cancel();
    // Joined before `reply` is read, because the worker thread writes it.
    worker.join();
    EXPECT_EQ(reply.error.kind, NetError::Kind::Cancelled);
    EXPECT_EQ(reply.error.message, QStringLiteral("Operação cancelada pelo usuário."));
    EXPECT_LT(clock.elapsed(), 20000);
}

TEST_F(HttpClientTest, RefusedConnectionIsReportedAsSuch)
{
    HttpRequest get = request({});
    // closedPort hands back a port that was just bound and released, so nothing should be
    // listening. Status 0 means no HTTP status line was ever received.
    get.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    const HttpReply reply = httpGet(get);
    EXPECT_EQ(reply.error.kind, NetError::Kind::ConnectRefused);
    EXPECT_EQ(reply.status, 0);
    EXPECT_TRUE(reply.error.message.contains(QStringLiteral("conexão recusada")))
        << reply.error.message.toStdString();
}

TEST_F(HttpClientTest, BodyPastTheLimitIsAnErrorNotATruncatedReply)
{
    HttpRequest get = request(QStringLiteral("/utf8"));
    // The /utf8 body is longer than 5 bytes, since its expected text alone has more characters
    // than that. The reply must be a TooLarge error, not the first 5 bytes passed off as the whole
    // body.
    get.maxBodyBytes = 5;
    const HttpReply reply = httpGet(get);
    EXPECT_EQ(reply.error.kind, NetError::Kind::TooLarge);
}

TEST_F(HttpClientTest, RequestsThatCouldEscapeHttpAreNotSent)
{
    HttpRequest fileUrl = request({});
    // A non-HTTP scheme must be refused before anything is sent.
    fileUrl.url = QUrl(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(httpGet(fileUrl).error.kind, NetError::Kind::InvalidRequest);

    HttpRequest injected = request(QStringLiteral("/echo"));
    // A value with CR LF would add a header line of its own on the wire. It must be refused as
    // InvalidRequest, and the empty body shows no reply was read.
    injected.headers = {{"User-Agent", "x\r\nX-Forged: 1"}};
    const HttpReply reply = httpGet(injected);
    EXPECT_EQ(reply.error.kind, NetError::Kind::InvalidRequest);
    EXPECT_TRUE(reply.body.isEmpty());
}

} // namespace
