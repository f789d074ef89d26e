// The peers the e-mail and SMS tests talk to, built on the network tests'
// servers: aiosmtpd with the test certificate, and the HTTP server standing
// in for the SMS gateway, recording every query it gets.
#pragma once

#include "NetPeers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QStringList>

#include <memory>

inline const QString kSmtpUser = QStringLiteral("secretaria");
inline const QString kSmtpPassword = QStringLiteral("senha-çã&1");

// An SMTP server on 127.0.0.1 and what it received.
class MailPeer
{
public:
    // mode: starttls, implicit or plain; extra: more smtp_server.py options.
    MailPeer(const TestCertificate &certificate, const QString &mode, const QStringList &extra = {})
        : m_server(QStringLiteral("smtp_server.py"),
                   QStringList{"--spool", m_spool.path(), "--mode", mode, "--cert",
                               certificate.certificateFile(), "--key", certificate.keyFile(), "--user",
                               kSmtpUser, "--password", kSmtpPassword}
                       + extra)
    { }

    int port() const { return m_server.port(); }

    // Messages received so far, in arrival order, as read_mail.py reads them.
    QList<QJsonObject> received() const
    {
        QList<QJsonObject> messages;
        const QDir dir(m_spool.path());
        for (int n = 1; dir.exists(QStringLiteral("%1.json").arg(n)); ++n)
            messages.append(readSpooledMail(dir.filePath(QStringLiteral("%1.json").arg(n))));
        return messages;
    }

    // The raw text of each message received, as it crossed the wire.
    QStringList rawMessages() const
    {
        QStringList raw;
        const QDir dir(m_spool.path());
        for (int n = 1; dir.exists(QStringLiteral("%1.json").arg(n)); ++n) {
            QFile file(dir.filePath(QStringLiteral("%1.json").arg(n)));
            if (file.open(QIODevice::ReadOnly))
                raw.append(QJsonDocument::fromJson(file.readAll())
                               .object()
                               .value(QStringLiteral("content"))
                               .toString());
        }
        return raw;
    }

private:
    QTemporaryDir m_spool;
    PeerProcess m_server;
};

// The SMS gateway: http_server.py, whose /gateway answers 200 (500 for a
// query with one of `failEndings` at its end) and whose /slow/<s> waits.
class GatewayPeer
{
public:
    explicit GatewayPeer(const QStringList &failEndings = {})
        : m_server(QStringLiteral("http_server.py"),
                   arguments(m_record.filePath(QStringLiteral("q.txt")), failEndings))
    { }

    int port() const { return m_server.port(); }
    QString baseUrl(const QString &path = QStringLiteral("gateway")) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(port()).arg(path);
    }

    // Path and query of every request, exactly as sent, in arrival order.
    QStringList queries() const
    {
        QFile file(m_record.filePath(QStringLiteral("q.txt")));
        QStringList lines;
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (!line.isEmpty())
                lines.append(QJsonDocument::fromJson("[" + line + "]").array().at(0).toString());
        }
        return lines;
    }

private:
    static QStringList arguments(const QString &record, const QStringList &failEndings)
    {
        QStringList args{QStringLiteral("--record"), record};
        for (const QString &ending : failEndings)
            args << QStringLiteral("--fail-ending") << ending;
        return args;
    }

    QTemporaryDir m_record;
    PeerProcess m_server;
};
