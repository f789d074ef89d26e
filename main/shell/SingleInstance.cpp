#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
const QByteArray raiseRequest = "raise\n";
constexpr int socketTimeoutMs = 2000;
} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_lock(QDir(folder).filePath(QStringLiteral("Vesmar.lock")))
    , m_socketPath(QDir(folder).filePath(QStringLiteral("Vesmar.socket")))
{
    // Only a lock whose owner process is gone counts as stale; a slow first
    // start must never be mistaken for an abandoned one.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            readRequest(socket);
        }
    });
}

void SingleInstance::provideRuntimeFolder()
{
    if (!qEnvironmentVariable("XDG_RUNTIME_DIR").isEmpty())
        return;
    const QString folder = defaultFolder();
    // Qt takes a runtime folder only when it is the user's alone.
    if (QDir().mkpath(folder)
        && QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}

QString SingleInstance::defaultFolder()
{
    // Read directly: asking Qt for the runtime location when the session has
    // none (a login over ssh, a service) prints a warning at every start.
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("Vesmar"));
}

bool SingleInstance::claim()
{
    QDir().mkpath(QFileInfo(m_socketPath).absolutePath());
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError)
            return false;
        qWarning("Vesmar: no single-instance lock in %s, running unguarded",
                 qPrintable(QFileInfo(m_socketPath).absolutePath()));
        return true;
    }
    // We own the lock, so a socket file left here belongs to a dead copy.
    QLocalServer::removeServer(m_socketPath);
    m_server.listen(m_socketPath);
    return true;
}

bool SingleInstance::askRunningToRaise()
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(socketTimeoutMs))
        return false;
    socket.write(raiseRequest);
    const bool sent = socket.waitForBytesWritten(socketTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        if (socket->readLine() == raiseRequest)
            emit raiseRequested();
    }
}
