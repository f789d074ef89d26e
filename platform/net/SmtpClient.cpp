/*
 * Sends one message per recipient over a single libcurl handle. SmtpSession sets the handle up
 * once: scheme from the security mode, TLS required and verified, credentials, timeouts and the
 * upload callback. Each send() sets the envelope and the rendered message, performs, and turns a
 * server refusal into a specific kind from the last command and reply code. sendMailToEach goes
 * through the recipients in order, and after the first session-ending error it copies that error
 * to every later recipient without sending.
 */
#include "SmtpClient.h"

#include "CurlTransfer.h"

#include <QUrl>

#include <algorithm>
#include <cstring>

namespace {

// The rendered message and how many bytes of it readUpload has handed to libcurl.
struct Upload
{
    QByteArray data;
    qsizetype sent = 0;
};

// Example: 1000 bytes with a 640-byte buffer give 640, then 360, then 0, which ends the upload.
size_t readUpload(char *buffer, size_t size, size_t count, void *userData)
{
    auto *upload = static_cast<Upload *>(userData);
    const size_t capacity = size * count;
    const auto room = static_cast<qsizetype>(capacity);
    const qsizetype chunk = std::min(room, upload->data.size() - upload->sent);
    std::memcpy(buffer, upload->data.constData() + upload->sent, static_cast<size_t>(chunk));
    upload->sent += chunk;
    return static_cast<size_t>(chunk);
}

QString peerOf(const SmtpServer &server)
{
    return QStringLiteral("%1:%2").arg(server.host).arg(server.port);
}

// The connection, kept open by libcurl between messages sent through the
// same handle to the same server.
class SmtpSession
{
public:
    SmtpSession(const SmtpServer &server, const CancelFlag *cancel)
        : m_transfer(cancel)
        , m_peer(peerOf(server))
    {
        QUrl url;
        // smtps for TLS from the start; otherwise smtp, with STARTTLS required below.
        url.setScheme(server.security == SmtpServer::Security::ImplicitTls ? QStringLiteral("smtps")
                                                                           : QStringLiteral("smtp"));
        // StrictMode makes a malformed host leave the URL invalid; send() then refuses rather than
        // the constructor failing.
        url.setHost(server.host, QUrl::StrictMode);
        url.setPort(server.port);
        m_validServer = url.isValid() && !server.host.isEmpty() && server.port > 0 && server.port < 65536;

        // libcurl keeps its own copy of every text option.
        m_transfer.set(CURLOPT_URL, url.toEncoded().constData());
        m_transfer.set(CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        // CURLUSESSL_ALL fails the transfer when STARTTLS is not offered, instead of going on in
        // plain text.
        if (server.security == SmtpServer::Security::StartTls)
            m_transfer.set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        m_transfer.set(CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 requires the certificate to match the host name.
        m_transfer.set(CURLOPT_SSL_VERIFYHOST, 2L);
        if (!server.caFile.isEmpty())
            m_transfer.set(CURLOPT_CAINFO, server.caFile.toLocal8Bit().constData());
        // Without a user no credentials are set, so no AUTH is attempted.
        if (!server.user.isEmpty()) {
            m_transfer.set(CURLOPT_USERNAME, server.user.toUtf8().constData());
            m_transfer.set(CURLOPT_PASSWORD, server.password.toUtf8().constData());
        }
        m_transfer.setTimeouts(server.connectTimeout, server.messageTimeout);
        m_transfer.set(CURLOPT_UPLOAD, 1L);
        m_transfer.set(CURLOPT_READFUNCTION, &readUpload);
    }

    NetError send(const MailMessage &message, const MailAddress &to)
    {
        // These checks run before any network traffic. An invalid sender gives SenderRefused,
        // which stops the run; an invalid recipient gives InvalidRequest, which does not.
        if (!m_validServer)
            return {NetError::Kind::InvalidRequest,
                    QStringLiteral("Servidor SMTP inválido: %1.").arg(m_peer),
                    {}};
        if (!message.from.isValid())
            return {NetError::Kind::SenderRefused,
                    QStringLiteral("Endereço do remetente inválido: %1.").arg(message.from.address),
                    {}};
        if (!to.isValid())
            return {NetError::Kind::InvalidRequest,
                    QStringLiteral("Endereço de e-mail inválido: %1.").arg(to.address),
                    {}};

        // The addresses passed isValid, so they cannot carry brackets or line breaks into the
        // commands.
        const QByteArray from = '<' + message.from.address.toLatin1() + '>';
        m_transfer.set(CURLOPT_MAIL_FROM, from.constData());
        curl_slist *recipients = curl_slist_append(nullptr, ('<' + to.address.toLatin1() + '>').constData());
        m_transfer.set(CURLOPT_MAIL_RCPT, recipients);
        // The Upload lives on the stack through perform(); each message gets the current time as
        // its Date.
        Upload upload{MailFormat::render(message, to, QDateTime::currentDateTime())};
        m_transfer.set(CURLOPT_READDATA, &upload);
        m_transfer.set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.data.size()));

        const CURLcode code = m_transfer.perform();
        // The handle drops the list before it is freed, so the next send() never finds a freed
        // list still set.
        m_transfer.set(CURLOPT_MAIL_RCPT, static_cast<curl_slist *>(nullptr));
        curl_slist_free_all(recipients);
        return code == CURLE_OK ? NetError{} : failure(code, message.from, to);
    }

private:
    // A refusal is told apart from a dropped connection by the server's
    // reply code to the command that was being answered.
    NetError failure(CURLcode code, const MailAddress &from, const MailAddress &to) const
    {
        NetError error = m_transfer.failure(code, m_peer);
        // Only a generic failure answered by a code of 400 or more is refined. Example: a 550 to
        // RCPT becomes RecipientRefused; any other command keeps Other.
        if (error.kind != NetError::Kind::Other || m_transfer.lastReplyCode() < 400)
            return error;
        const QByteArray &command = m_transfer.lastCommand();
        if (command == "RCPT") {
            error.kind = NetError::Kind::RecipientRefused;
            error.message = QStringLiteral("O servidor recusou o destinatário %1.").arg(to.address);
        } else if (command == "MAIL") {
            error.kind = NetError::Kind::SenderRefused;
            error.message = QStringLiteral("O servidor recusou o remetente %1.").arg(from.address);
        } else if (command == "DATA") {
            error.kind = NetError::Kind::MessageRefused;
            error.message = QStringLiteral("O servidor recusou a mensagem para %1.").arg(to.address);
        }
        return error;
    }

    CurlTransfer m_transfer;
    QString m_peer;
    bool m_validServer = false;
};

} // namespace

QList<RecipientResult> sendMailToEach(const SmtpServer &server, const MailMessage &message,
                                      const QList<MailAddress> &recipients, const CancelFlag *cancel,
                                      const std::function<void(qsizetype, const RecipientResult &)> &onResult)
{
    SmtpSession session(server, cancel);
    QList<RecipientResult> results;
    // The first session-ending error; while it is ok, each recipient is really sent.
    NetError stopped;
    for (const MailAddress &to : recipients) {
        // Once stopped, the result carries that error without sending; after a cancel, for
        // instance, every later recipient gets Cancelled.
        RecipientResult result{to, stopped};
        if (stopped.ok())
            result.error = session.send(message, to);
        if (result.error.stopsSession() && stopped.ok())
            stopped = result.error;
        results.append(result);
        if (onResult)
            onResult(results.size() - 1, results.last());
    }
    return results;
}
