// SMTP against a real aiosmtpd on 127.0.0.1 with a self-signed certificate;
// what arrives is read back with Python's own e-mail parser.
#include "NetPeers.h"
#include "SmtpClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace std::chrono_literals;
using Kind = NetError::Kind;
using Security = SmtpServer::Security;

namespace {

const QString User = QStringLiteral("secretaria");
// The password has non-ASCII characters, so login must carry them intact. Error details are also
// searched for it to check it is never repeated.
const QString Password = QStringLiteral("pw-çã-123");

// The certificate is made once and shared by the whole suite. Each test has its own spool
// directory and starts its own server, if any.
class SmtpClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { certificate = new TestCertificate; }
    static void TearDownTestSuite()
    {
        delete certificate;
        certificate = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(certificate->ok()) << "openssl could not make the test certificate"; }

    // mode: starttls, implicit or plain (smtp_server.py); extra: its other options.
    void startServer(const QString &mode, const QStringList &extra = {})
    {
        // The server stores each accepted message in the spool and requires a login with User and
        // Password.
        server = std::make_unique<PeerProcess>(
            QStringLiteral("smtp_server.py"),
            QStringList{"--spool", spool.path(), "--mode", mode, "--cert", certificate->certificateFile(),
                        "--key", certificate->keyFile(), "--user", User, "--password", Password}
                + extra);
        // An ASSERT in a void helper only returns from the helper, so the caller goes on running;
        // the test is still marked failed.
        ASSERT_GT(server->port(), 0) << "the SMTP server did not start";
    }

    SmtpServer settings(Security security) const
    {
        SmtpServer settings;
        settings.host = QStringLiteral("127.0.0.1");
        // With no server, a closed port is used so the connection is refused, which the
        // "connection refused" case depends on.
        settings.port = server ? server->port() : closedPort();
        settings.security = security;
        settings.user = User;
        settings.password = Password;
        // Trusting the test certificate is the default; some failure cases clear the CA file or
        // point it elsewhere.
        settings.caFile = certificate->certificateFile();
        settings.connectTimeout = 10s;
        settings.messageTimeout = 20s;
        return settings;
    }

    // Messages received so far, in arrival order.
    QList<QJsonObject> received() const
    {
        QList<QJsonObject> messages;
        const QDir dir(spool.path());
        // Reads 1.json, 2.json and so on until the first missing number, which is how the list
        // keeps arrival order.
        for (int n = 1; dir.exists(QStringLiteral("%1.json").arg(n)); ++n)
            messages.append(readSpooledMail(dir.filePath(QStringLiteral("%1.json").arg(n))));
        return messages;
    }

    static QList<MailAddress> addresses(const QStringList &list)
    {
        QList<MailAddress> result;
        for (const QString &address : list)
            result.append({{}, address});
        return result;
    }

    // Reduces results to their kinds, so one comparison covers every recipient and a mismatch
    // prints them all.
    static QList<Kind> kinds(const QList<RecipientResult> &results)
    {
        QList<Kind> list;
        for (const RecipientResult &result : results)
            list.append(result.error.kind);
        return list;
    }

    static inline TestCertificate *certificate = nullptr;
    QTemporaryDir spool;
    std::unique_ptr<PeerProcess> server;
    const MailMessage message{{QStringLiteral("Secretaria"), QStringLiteral("secretaria@igreja.example")},
                              QStringLiteral("Aviso"),
                              QStringLiteral("Culto às 19h")};
};

TEST_F(SmtpClientTest, StartTlsSendsOneMessagePerRecipientOverOneConnection)
{
    startServer(QStringLiteral("starttls"));
    const MailMessage notice{
        {QStringLiteral("Secretaria da Igreja São João"), QStringLiteral("sec@igreja.example")},
        QStringLiteral("Reunião de oração – sábado às 19h"),
        QStringLiteral("Queridos irmãos,\nA reunião será no salão.\n\nDeus abençoe!")};
    // The third recipient has no name, so its To header should be the bare address.
    const QList<MailAddress> to{{QStringLiteral("Ana Conceição"), QStringLiteral("ana@example.org")},
                                {QStringLiteral("Bruno"), QStringLiteral("bruno@example.org")},
                                {{}, QStringLiteral("carla@example.org")}};
    QList<qsizetype> reported;
    // No cancel flag is given; the callback records each index as it is reported.
    const QList<RecipientResult> results =
        sendMailToEach(settings(Security::StartTls), notice, to, nullptr,
                       [&](qsizetype index, const RecipientResult &) { reported.append(index); });

    ASSERT_EQ(results.size(), 3);
    for (const RecipientResult &result : results)
        EXPECT_TRUE(result.sent()) << result.error.message.toStdString() << " / "
                                   << result.error.detail.toStdString();
    // Each recipient is reported once, in recipient order, before sendMailToEach returns.
    EXPECT_EQ(reported, (QList<qsizetype>{0, 1, 2}));

    const QList<QJsonObject> mails = received();
    ASSERT_EQ(mails.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject &mail = mails[i];
        // Each message's envelope holds only its own recipient, so no one sees the others.
        EXPECT_EQ(mail["rcpt_tos"].toArray(), QJsonArray{to[i].address});
        EXPECT_EQ(mail["to_address"].toString(), to[i].address);
        EXPECT_EQ(mail["to_name"].toString(), to[i].name);
        EXPECT_EQ(mail["mail_from"].toString(), QStringLiteral("sec@igreja.example"));
        EXPECT_EQ(mail["from_name"].toString(), notice.from.name);
        EXPECT_EQ(mail["subject"].toString(), notice.subject);
        // The LF line breaks in the text arrive as CRLF.
        EXPECT_EQ(mail["body"].toString(),
                  QStringLiteral("Queridos irmãos,\r\nA reunião será no salão.\r\n\r\nDeus abençoe!"));
        EXPECT_FALSE(mail["date"].toString().isEmpty());
        EXPECT_FALSE(mail["message_id"].toString().isEmpty());
        EXPECT_TRUE(mail["authenticated"].toBool());
        EXPECT_TRUE(mail["crlf_only"].toBool());
        EXPECT_LE(mail["longest_line"].toInt(), 78);
        // The client's port is the connection's: one port, one connection.
        EXPECT_EQ(mail["peer_port"], mails[0]["peer_port"]);
    }
}

TEST_F(SmtpClientTest, ImplicitTlsSends)
{
    startServer(QStringLiteral("implicit"));
    const QList<RecipientResult> results = sendMailToEach(
        settings(Security::ImplicitTls), message, addresses({"ana@example.org", "bruno@example.org"}));
    EXPECT_EQ(kinds(results), (QList<Kind>{Kind::None, Kind::None}))
        << results.value(0).error.detail.toStdString();
    const QList<QJsonObject> mails = received();
    ASSERT_EQ(mails.size(), 2);
    // The second message is also authenticated, so the login holds for every message sent on the
    // connection.
    EXPECT_TRUE(mails[1]["authenticated"].toBool());
    EXPECT_EQ(mails[1]["body"].toString(), QStringLiteral("Culto às 19h"));
}

TEST_F(SmtpClientTest, RefusedAndInvalidRecipientsDoNotStopTheOthers)
{
    // The server refuses the RCPT for bruno and refuses the message data for fabio; the detail
    // checks below expect replies 550 and 554.
    startServer(QStringLiteral("starttls"),
                {"--refuse", "bruno@example.org", "--reject-message", "fabio@example.org"});
    const QList<RecipientResult> results =
        sendMailToEach(settings(Security::StartTls), message,
                       addresses({"ana@example.org", "bruno@example.org", "carla@example.org",
                                  "dora@example.org>\r\nRCPT TO:<eve@example.org", "edu@example.org",
                                  "fabio@example.org", "gil@example.org"}));

    // Dora's address holds CR LF and is refused locally as InvalidRequest. No refusal, local or
    // from the server, ends the session for the recipients after it.
    EXPECT_EQ(kinds(results),
              (QList<Kind>{Kind::None, Kind::RecipientRefused, Kind::None, Kind::InvalidRequest, Kind::None,
                           Kind::MessageRefused, Kind::None}));
    EXPECT_EQ(results[1].error.message,
              QStringLiteral("O servidor recusou o destinatário bruno@example.org."));
    EXPECT_TRUE(results[1].error.detail.contains(QStringLiteral("550")))
        << results[1].error.detail.toStdString();
    EXPECT_TRUE(results[3].error.message.startsWith(QStringLiteral("Endereço de e-mail inválido")));
    EXPECT_EQ(results[5].error.message,
              QStringLiteral("O servidor recusou a mensagem para fabio@example.org."));
    EXPECT_TRUE(results[5].error.detail.contains(QStringLiteral("554")))
        << results[5].error.detail.toStdString();

    QStringList delivered;
    for (const QJsonObject &mail : received())
        for (const auto &rcpt : mail["rcpt_tos"].toArray())
            delivered.append(rcpt.toString());
    // Only the four good addresses got mail, and eve never appears, so the CR LF in dora's address
    // could not add a recipient.
    EXPECT_EQ(delivered,
              (QStringList{"ana@example.org", "carla@example.org", "edu@example.org", "gil@example.org"}));
}

TEST_F(SmtpClientTest, FailuresOfTheSessionAreGivenToEveryRecipientAndNothingIsSent)
{
    // Each case gives a server mode (empty means no server), extra server options, client
    // security, a change to the settings, and the expected kind and message text.
    struct Case
    {
        const char *name;
        QString mode;
        QStringList options;
        Security security;
        std::function<void(SmtpServer &)> change;
        Kind kind;
        QString text;
    };
    const QList<Case> cases{
        {"wrong password",
         "starttls",
         {},
         Security::StartTls,
         [](SmtpServer &s) { s.password = QStringLiteral("errada"); },
         Kind::AuthRefused,
         QStringLiteral("Usuário ou senha recusados")},
        {"certificate not trusted",
         "starttls",
         {},
         Security::StartTls,
         [](SmtpServer &s) { s.caFile.clear(); },
         Kind::Tls,
         QStringLiteral("certificado")},
        {"CA file missing",
         "starttls",
         {},
         Security::StartTls,
         [](SmtpServer &s) { s.caFile = s.caFile + QStringLiteral(".missing"); },
         Kind::Tls,
         QStringLiteral("certificados confiáveis (CA)")},
        {"implicit TLS, certificate not trusted",
         "implicit",
         {},
         Security::ImplicitTls,
         [](SmtpServer &s) { s.caFile.clear(); },
         Kind::Tls,
         QStringLiteral("certificado")},
        {"server without STARTTLS",
         "plain",
         {},
         Security::StartTls,
         [](SmtpServer &) {},
         Kind::Tls,
         QStringLiteral("STARTTLS")},
        {"TLS spoken to a plain server",
         "plain",
         {},
         Security::ImplicitTls,
         [](SmtpServer &) {},
         Kind::Tls,
         QStringLiteral("TLS")},
        {"connection refused",
         "",
         {},
         Security::StartTls,
         [](SmtpServer &) {},
         Kind::ConnectRefused,
         QStringLiteral("conexão recusada")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Kills the previous case's server, so each case starts from a fresh process or, with an
        // empty mode, none at all.
        server.reset();
        if (!c.mode.isEmpty())
            startServer(c.mode, c.options);
        SmtpServer smtp = settings(c.security);
        // Applied after settings(), so each case changes just one thing from a working setup.
        c.change(smtp);
        const QList<RecipientResult> results =
            sendMailToEach(smtp, message, addresses({"ana@example.org", "bruno@example.org"}));
        // The one session failure is copied to both recipients.
        EXPECT_EQ(kinds(results), (QList<Kind>{c.kind, c.kind}))
            << results.value(0).error.detail.toStdString();
        EXPECT_TRUE(results.value(1).error.message.contains(c.text))
            << results.value(1).error.message.toStdString();
        // The password must never appear in an error detail, even when login is refused.
        EXPECT_FALSE(results.value(1).error.detail.contains(Password));
        // The spool is shared by all cases; it stays empty only because no case may deliver
        // anything.
        EXPECT_TRUE(received().isEmpty());
    }
}

TEST_F(SmtpClientTest, ServerThatNeverAnswersTimesOutOnceForTheWholeRun)
{
    // --silent makes the server never answer, and the client has a 1 s connect limit.
    startServer(QStringLiteral("starttls"), {"--silent"});
    SmtpServer smtp = settings(Security::StartTls);
    smtp.connectTimeout = 1s;
    QElapsedTimer clock;
    clock.start();
    const QList<RecipientResult> results =
        sendMailToEach(smtp, message,
                       addresses({"a@example.org", "b@example.org", "c@example.org", "d@example.org",
                                  "e@example.org", "f@example.org"}));
    // All six recipients get Timeout, yet the elapsed-time check below shows there was one wait,
    // not six.
    EXPECT_EQ(kinds(results), QList<Kind>(6, Kind::Timeout));
    EXPECT_TRUE(results[5].error.message.contains(QStringLiteral("não respondeu a tempo")));
    // One wait, not one per recipient.
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(SmtpClientTest, ServerLostMidwayLeavesTheRestReportedUnsent)
{
    startServer(QStringLiteral("starttls"));
    const QList<RecipientResult> results =
        sendMailToEach(settings(Security::StartTls), message,
                       addresses({"ana@example.org", "bruno@example.org", "carla@example.org"}), nullptr,
                       [&](qsizetype index, const RecipientResult &) {
                           // Killing the server after the first report loses the connection
                           // partway through the run.
                           if (index == 0)
                               server->stop();
                       });
    ASSERT_EQ(results.size(), 3);
    EXPECT_TRUE(results[0].sent());
    EXPECT_FALSE(results[1].sent());
    EXPECT_FALSE(results[2].sent());
    // The recipients left after the loss share one error kind and a non-empty message.
    EXPECT_EQ(results[2].error.kind, results[1].error.kind);
    EXPECT_FALSE(results[2].error.message.isEmpty());
    EXPECT_EQ(received().size(), 1);
}

TEST_F(SmtpClientTest, CancelStopsTheRunAndMarksTheRestCancelled)
{
    startServer(QStringLiteral("starttls"));
    CancelFlag cancel;
    const QList<RecipientResult> results =
        sendMailToEach(settings(Security::StartTls), message,
                       addresses({"ana@example.org", "bruno@example.org", "carla@example.org"}), &cancel,
                       [&](qsizetype, const RecipientResult &) { cancel.cancel(); });
    EXPECT_EQ(kinds(results), (QList<Kind>{Kind::None, Kind::Cancelled, Kind::Cancelled}));
    EXPECT_EQ(received().size(), 1);
}

TEST_F(SmtpClientTest, CancelFromAnotherThreadEndsAWaitForAServer)
{
    startServer(QStringLiteral("starttls"), {"--silent"});
    SmtpServer smtp = settings(Security::StartTls);
    smtp.connectTimeout = 60s;
    smtp.messageTimeout = 60s;
    CancelFlag cancel;
    QList<RecipientResult> results;
    QElapsedTimer clock;
    clock.start();
    // sendMailToEach blocks on the silent server, so it runs on another thread. The flag is raised
    // after 300 ms, well inside the 60 s limits, and must end the wait for both recipients.
    std::thread worker([&] {
        results = sendMailToEach(smtp, message, addresses({"a@example.org", "b@example.org"}), &cancel);
    });
    std::this_thread::sleep_for(300ms);
    cancel.cancel();
    worker.join();
    EXPECT_EQ(kinds(results), (QList<Kind>{Kind::Cancelled, Kind::Cancelled}));
    EXPECT_LT(clock.elapsed(), 20000);
}

} // namespace
