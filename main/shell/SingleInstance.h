#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

// Keeps Vesmar to one running copy per user.
//
// The lock file decides who runs: it is held for the life of the process and
// the operating system drops it when the process dies, so a crash never locks
// the program out. The local socket beside it only carries the second copy's
// "come to the front" request to the first; a socket name alone could be
// taken over by another process, so it never decides anything.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // folder: where the lock file and the socket live; one folder per user.
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);

    // The user's runtime folder ($XDG_RUNTIME_DIR), or without one the
    // folder Vesmar in the user's cache folder.
    static QString defaultFolder();
    // Called before the application object: a session without a runtime
    // folder (a login over ssh, a service) gets the one above, private to
    // the user, so Qt finds one too and prints no warning at every start.
    static void provideRuntimeFolder();

    // True when this process is the first copy; it then listens for requests.
    // False only when another copy holds the lock: a folder where no lock
    // can be made at all (no runtime folder, no permission) lets the program
    // run unguarded rather than claim a copy that does not exist.
    [[nodiscard]] bool claim();

    // Second copy: asks the running copy to come to the front. Returns false
    // when the request could not be delivered (the first copy may still be
    // starting up); the caller ends either way.
    bool askRunningToRaise();

signals:
    void raiseRequested();

private:
    void readRequest(class QLocalSocket *socket);

    QLockFile m_lock;
    QString m_socketPath;
    QLocalServer m_server;
};
