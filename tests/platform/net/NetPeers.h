// Real peers on 127.0.0.1 for the network tests: the HTTP and SMTP servers
// beside this file, each a /usr/bin/python3 process on a port of its own
// choosing, and a self-signed certificate for the TLS ones.
#pragma once

#include "NetError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <ostream>

// Readable failure output for the types the tests compare.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(NetError::Kind kind, std::ostream *out)
{
    *out << "Kind(" << static_cast<int>(kind) << ')';
}

inline QString netTestFile(const QString &name)
{
    return qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/tests/platform/net/") + name;
}

// A server script that prints "PORT <n>" once it listens; killed when the
// object goes, or earlier by stop() (as a crash or a pulled cable would).
class PeerProcess
{
public:
    PeerProcess(const QString &script, const QStringList &arguments)
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(QStringList{netTestFile(script)} + arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine() && clock.elapsed() < 10000
               && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(100);
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("PORT "))
            m_port = line.mid(5).toInt();
    }
    ~PeerProcess() { stop(); }
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    int port() const { return m_port; }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    int m_port = 0;
};

// A port nobody listens on: taken from the system, then let go.
inline int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A self-signed certificate for "localhost" and 127.0.0.1, made with the
// openssl command, and its key; the certificate is also the CA file a
// client must be given to trust it.
class TestCertificate
{
public:
    TestCertificate()
    {
        QProcess openssl;
        openssl.setStandardOutputFile(QProcess::nullDevice());
        openssl.setStandardErrorFile(QProcess::nullDevice());
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", keyFile(), "-out", certificateFile(), "-days", "3650", "-subj",
                       "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"});
        m_ok = openssl.waitForFinished(30000) && openssl.exitCode() == 0 && QFile::exists(certificateFile());
    }

    bool ok() const { return m_ok; }
    QString certificateFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    QString keyFile() const { return m_dir.filePath(QStringLiteral("key.pem")); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// A message as the SMTP server received it, read back by Python's e-mail
// parser (read_mail.py).
inline QJsonObject readSpooledMail(const QString &file)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {netTestFile(QStringLiteral("read_mail.py")), file});
    reader.waitForFinished(20000);
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}
