// E-mail and SMS to many members, as the e-mail window sends them.
//
//   bench_messages [recipients]      (default 1000)
//
// Against aiosmtpd (STARTTLS, login, the test certificate) and the SMS
// gateway stand-in, both on 127.0.0.1: messages per second through the
// window's senders (NetWorker's mail run; EnvioSms over PedidoSms' requests),
// each beside a bare libcurl loop over one reused handle measured in the
// same run, and the longest the GUI thread went without running its events
// while the window's senders worked.
#include "EnvioSms.h"
#include "MailMessage.h"
#include "NetPeers.h"
#include "NetWorker.h"
#include "PedidoSms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>

#include <curl/curl.h>

#include <cstdio>
#include <functional>

using namespace std::chrono_literals;

namespace {

const QString kUser = QStringLiteral("secretaria");
const QString kPassword = QStringLiteral("senha-bench");

struct Measure
{
    double seconds = 0;
    int failures = 0;
    qint64 longestGapMs = 0; // GUI thread, window senders only
};

// Runs the event loop until `done` is set, timing the gaps between ticks of
// a 5 ms timer: how long the GUI thread was kept from its events.
qint64 runLoopUntil(const bool &done)
{
    QEventLoop loop;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.restart());
        if (done)
            loop.quit();
    });
    sinceTick.start();
    tick.start();
    loop.exec();
    return longest;
}

// --- window senders ---------------------------------------------------------

// Runs a window sender as the window does: `start()` begins the run; its
// per-recipient signal `each` moves a progress bar; its final signal `done`
// gives the results, whose failures `failed(result)` tells apart.
template<class Sender, class Each, class Done, class Failed>
Measure runSender(Sender &sender, Each each, Done done, Failed failed, int total,
                  const std::function<void()> &start)
{
    QProgressBar progress;
    progress.setRange(0, total);
    Measure m;
    bool finished = false;
    QObject::connect(&sender, each, [&](qsizetype i, const auto &) { progress.setValue(int(i) + 1); });
    QObject::connect(&sender, done, [&](const auto &results) {
        for (const auto &r : results)
            m.failures += failed(r) ? 1 : 0;
        finished = true;
    });
    QElapsedTimer clock;
    clock.start();
    start();
    m.longestGapMs = runLoopUntil(finished);
    m.seconds = clock.nsecsElapsed() / 1e9;
    return m;
}

Measure mailThroughWorker(const SmtpServer &server, const MailMessage &message, const QList<MailAddress> &to)
{
    NetWorker worker;
    return runSender(
        worker, &NetWorker::recipientFinished, &NetWorker::mailFinished,
        [](const RecipientResult &r) { return !r.sent(); }, int(to.size()),
        [&] {
            // A new worker is never busy: a refusal would leave the loop waiting for nothing.
            if (!worker.startMail(server, message, to))
                qFatal("the worker refused to start the mail");
        });
}

Measure smsThroughEnvioSms(const QList<HttpRequest> &requests)
{
    EnvioSms envio;
    return runSender(
        envio, &EnvioSms::pedidoConcluido, &EnvioSms::concluido, [](const NetError &e) { return !e.ok(); },
        int(requests.size()), [&] { envio.inicia(requests); });
}

// --- bare libcurl baselines ---------------------------------------------------

struct Upload
{
    QByteArray data;
    qsizetype at = 0;
};

size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const size_t n = std::min<size_t>(size * count, size_t(upload->data.size() - upload->at));
    memcpy(buffer, upload->data.constData() + upload->at, n);
    upload->at += qsizetype(n);
    return n;
}

size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

Measure mailBareCurl(int port, const QString &caFile, const MailMessage &message,
                     const QList<MailAddress> &to)
{
    Measure m;
    CURL *curl = curl_easy_init();
    const QByteArray url = "smtp://127.0.0.1:" + QByteArray::number(port);
    const QByteArray ca = caFile.toLocal8Bit();
    const QByteArray from = "<" + message.from.address.toLatin1() + ">";
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, kUser.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, kPassword.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    QElapsedTimer clock;
    clock.start();
    for (const MailAddress &recipient : to) {
        Upload upload{MailFormat::render(message, recipient, QDateTime::currentDateTime())};
        const QByteArray rcpt = "<" + recipient.address.toLatin1() + ">";
        curl_slist *rcpts = curl_slist_append(nullptr, rcpt.constData());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpts);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
        if (curl_easy_perform(curl) != CURLE_OK)
            ++m.failures;
        curl_slist_free_all(rcpts);
    }
    m.seconds = clock.nsecsElapsed() / 1e9;
    curl_easy_cleanup(curl);
    return m;
}

// reuseHandle: one handle kept (its connection kept alive); otherwise a
// handle per request, as each request of the window is made.
Measure smsBareCurl(const QList<HttpRequest> &requests, bool reuseHandle)
{
    Measure m;
    CURL *curl = nullptr;
    QElapsedTimer clock;
    clock.start();
    for (const HttpRequest &request : requests) {
        if (!curl) {
            curl = curl_easy_init();
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        }
        const QByteArray url = request.url.toEncoded();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        long status = 0;
        if (curl_easy_perform(curl) != CURLE_OK
            || (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status), status / 100 != 2))
            ++m.failures;
        if (!reuseHandle) {
            curl_easy_cleanup(curl);
            curl = nullptr;
        }
    }
    m.seconds = clock.nsecsElapsed() / 1e9;
    if (curl)
        curl_easy_cleanup(curl);
    return m;
}

Measure faster(const Measure &a, const Measure &b)
{
    return a.seconds <= b.seconds ? a : b;
}

void report(const char *what, int n, const Measure &ours, const Measure &bare)
{
    const double oursRate = n / ours.seconds;
    const double bareRate = n / bare.seconds;
    std::printf(
        "%-5s window senders %8.1f msg/s (%6.2f s, %d failed)   bare libcurl %8.1f msg/s (%6.2f s, %d failed)"
        "   ratio %.2fx   longest GUI-thread gap %lld ms\n",
        what, oursRate, ours.seconds, ours.failures, bareRate, bare.seconds, bare.failures,
        oursRate / bareRate, static_cast<long long>(ours.longestGapMs));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qEnvironmentVariableIsEmpty("VESMAR_SOURCE_DIR"))
        qputenv("VESMAR_SOURCE_DIR", VESMAR_SOURCE_TREE);
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    curl_global_init(CURL_GLOBAL_DEFAULT);

    TestCertificate certificate;
    if (!certificate.ok())
        qFatal("openssl could not make the test certificate");
    QTemporaryDir spool;
    PeerProcess smtp(QStringLiteral("smtp_server.py"),
                     {"--spool", spool.path(), "--mode", "starttls", "--cert", certificate.certificateFile(),
                      "--key", certificate.keyFile(), "--user", kUser, "--password", kPassword});
    PeerProcess gateway(QStringLiteral("http_server.py"), {});
    if (smtp.port() == 0 || gateway.port() == 0)
        qFatal("the local SMTP server or gateway did not start");

    QList<MailAddress> to;
    QList<PedidoSms::Membro> members;
    for (int i = 0; i < n; ++i) {
        to.append({QStringLiteral("Membro %1").arg(i), QStringLiteral("membro%1@igreja.org").arg(i)});
        members.append({QStringLiteral("Membro %1").arg(i), QStringLiteral("(11) 9%1").arg(10000000 + i)});
    }
    const MailMessage message{
        {QStringLiteral("Secretaria da Igreja"), QStringLiteral("secretaria@igreja.org")},
        QStringLiteral("Reunião de oração"),
        QStringLiteral("Sábado às 19h, no templo.\nTragam um amigo.")};
    SmtpServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = smtp.port();
    server.security = SmtpServer::Security::StartTls;
    server.user = kUser;
    server.password = kPassword;
    server.caFile = certificate.certificateFile();
    const QList<HttpRequest> requests =
        PedidoSms::monta(QStringLiteral("http://127.0.0.1:%1/gateway").arg(gateway.port()),
                         QStringLiteral("igreja"), QStringLiteral("token&1"),
                         QStringLiteral("Olá, irmãos! Culto às 19h."), members)
            .pedidos;

    std::printf("%d recipients, peers on 127.0.0.1 (aiosmtpd STARTTLS + login; Python HTTP gateway)\n", n);
    // A short round first, so no figure pays for the servers' first replies.
    mailBareCurl(smtp.port(), certificate.certificateFile(), message, to.mid(0, 20));
    smsBareCurl(requests.mid(0, 20), true);

    // Two rounds, taking turns, the faster of each kept: the machine's other
    // work weighs on both sides alike.
    Measure bareMail, oursMail, bareKept, bareFresh, oursSms;
    for (int round = 0; round < 2; ++round) {
        const auto keep = [round](Measure &best, const Measure &m) {
            best = round == 0 ? m : faster(best, m);
        };
        keep(bareMail, mailBareCurl(smtp.port(), certificate.certificateFile(), message, to));
        keep(oursMail, mailThroughWorker(server, message, to));
        // The better of the two ways a bare loop may go: one kept-alive
        // handle (which meets the server's delayed ACKs) or a handle per
        // request, as the window makes them.
        keep(bareKept, smsBareCurl(requests, true));
        keep(oursSms, smsThroughEnvioSms(requests));
        keep(bareFresh, smsBareCurl(requests, false));
    }
    report("email", n, oursMail, bareMail);
    std::printf("      bare libcurl, one kept-alive handle %.1f msg/s; a handle per request %.1f msg/s\n",
                n / bareKept.seconds, n / bareFresh.seconds);
    report("sms", n, oursSms, faster(bareKept, bareFresh));
    curl_global_cleanup();
    return 0;
}
