#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

// A private PostgreSQL 15 server for the tests of one process: a cluster in
// a temporary folder (a copy of the one initdb made for this build, see
// makeCluster()), listening on 127.0.0.1 only, at a
// port that was free when it started, and on a socket in that folder. It
// stops when the process ends, and its folder goes with it; a test process
// that dies on the way takes the server with it (the server is its child
// and is told to quit when its parent goes).
//
// PostgreSQL refuses to run as root, and CI runs as root: then the cluster
// belongs to Debian's `postgres` account and initdb and the server run as
// it; otherwise they run as the current user.
//
// Logins: the superuser "vesmar_teste" by password (SCRAM) over TCP. The
// password is only in a passfile of the folder, as a user's ~/.pgpass
// would hold it, and every connection string names that file: none of
// them carries the password.
class PostgresServer
{
public:
    // The server of this process, started on first use. Throws
    // std::runtime_error saying why when it cannot start: a missing
    // PostgreSQL names the package to install.
    static PostgresServer &shared();
    // A server of its own (stopped when the result goes) that also speaks
    // TLS with the certificate and key in the PEM files given, as the
    // README has a church's server do (ssl = on, ssl_cert_file,
    // ssl_key_file, the files given to the server's account, mode 600).
    static std::unique_ptr<PostgresServer> withTls(const QString &certificateFile, const QString &keyFile);
    // The memory of the server's page cache, given before the first
    // shared(): 16MB keeps the servers of many test processes small; a
    // benchmark gives PostgreSQL's own default, 128MB, as an installed
    // server has, so that what it reads is the server's and not its cache's.
    static void setSharedBuffers(const std::string &size);

    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // libpq key=value connection string of `database` as the superuser.
    QString connectionString(const QString &database) const;
    // A new database with a name unique in this process, holding what
    // `script` makes (empty: nothing); gives its connection string.
    QString createDatabase(const QString &script = {});
    // Runs `sql` as the superuser on `database`; throws std::runtime_error
    // with the server's text when it fails.
    void execute(const QString &database, const QString &sql) const;
    // pg_dump's plain SQL of the database of `connection` (as
    // createDatabase() gives it), schema and rows, without its comments:
    // two databases that hold the same give the same text. Throws
    // std::runtime_error when pg_dump fails.
    QString dump(const QString &connection) const;

    // Stops the server as its administrator would (a fast shutdown: the
    // sessions left are ended) and keeps its cluster and port; startAgain()
    // starts it on the same port. What a church's server going down and
    // coming back does to the computers connected to it.
    void shutDown();
    void startAgain();

    static QString userName() { return QStringLiteral("vesmar_teste"); }
    int port() const { return m_port; }
    QString passfile() const;

private:
    enum class Login { Password, Socket };

    struct Tls
    {
        QString certificateFile;
        QString keyFile;
    };

    explicit PostgresServer(const Tls &tls = {});
    void makeCluster(const std::string &data, const std::string &log) const;
    void start(const Tls &tls);
    // Starts the server at `port` and waits until it takes connections;
    // false when the port was taken.
    bool launch(int port);
    void runSql(const QString &database, const QString &sql, Login login) const;
    void stop();

    QString m_folder;
    std::vector<std::string> m_arguments; // but the port
    int m_port = 0;
    pid_t m_server = -1;
    int m_databases = 0;
};
