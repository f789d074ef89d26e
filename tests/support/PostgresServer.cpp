#include "PostgresServer.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Debian 12's server; the client library is whatever Qt's driver links.
const std::string BinDir = "/usr/lib/postgresql/15/bin";
const std::string ClusterTemplate = VESMAR_TEST_POSTGRES_TEMPLATE;

[[noreturn]] void fail(const std::string &why)
{
    throw std::runtime_error("test PostgreSQL: " + why);
}

// Whom initdb and the server run as.
struct Account
{
    uid_t uid = 0;
    gid_t gid = 0;
    bool switches = false; // true when root hands them to another account
};

Account serverAccount()
{
    if (geteuid() != 0)
        return {geteuid(), getegid(), false};
    const passwd *entry = getpwnam("postgres");
    if (!entry)
        fail("running as root, and there is no 'postgres' account to run the server as "
             "(it comes with Debian's 'postgresql' package: run scripts/deps)");
    return {entry->pw_uid, entry->pw_gid, true};
}

std::string tail(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

// Starts `args` as `account`, its output appended to `log`. With
// `dieWithParent` the child gets SIGQUIT (PostgreSQL's immediate shutdown)
// when this process ends, however it ends.
pid_t spawn(const Account &account, const std::vector<std::string> &args, const std::string &log,
            bool dieWithParent)
{
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid > 0)
        return pid;

    // The child: only calls that are safe between fork and exec.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
        _exit(126);
    if (account.switches
        && (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0))
        _exit(126);
    // After setuid: changing credentials clears the parent-death signal.
    if (dieWithParent && (prctl(PR_SET_PDEATHSIG, SIGQUIT) != 0 || getppid() != parent))
        _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
}

int waitExit(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A loopback port nobody listened on a moment ago. Another process may take
// it before the server binds it: start() then tries another.
int freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        fail("no free port on 127.0.0.1");
    close(fd);
    return ntohs(address.sin_port);
}

void writePrivateFile(const std::string &path, const std::string &text, const Account &owner)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, text.data(), text.size()) != ssize_t(text.size()) || close(fd) != 0
        || chown(path.c_str(), owner.uid, owner.gid) != 0)
        fail("cannot write " + path);
}

// "ready" in the status line of postmaster.pid: the server takes connections.
bool serverReady(const std::string &dataDir)
{
    std::ifstream pidFile(dataDir + "/postmaster.pid");
    std::string line;
    for (int n = 1; std::getline(pidFile, line); ++n)
        if (n == 8)
            return line.rfind("ready", 0) == 0;
    return false;
}

// Given by setSharedBuffers().
std::string &sharedBuffers()
{
    static std::string size = "16MB";
    return size;
}

} // namespace

void PostgresServer::setSharedBuffers(const std::string &size)
{
    sharedBuffers() = size;
}

PostgresServer &PostgresServer::shared()
{
    // A failed start is not retried by every test: each one fails with the
    // same reason.
    static std::string failure;
    static std::unique_ptr<PostgresServer> server;
    if (!server && failure.empty()) {
        try {
            server.reset(new PostgresServer);
        } catch (const std::exception &e) {
            failure = e.what();
        }
    }
    if (!server)
        throw std::runtime_error(failure);
    return *server;
}

std::unique_ptr<PostgresServer> PostgresServer::withTls(const QString &certificateFile,
                                                        const QString &keyFile)
{
    return std::unique_ptr<PostgresServer>(new PostgresServer({certificateFile, keyFile}));
}

PostgresServer::PostgresServer(const Tls &tls)
{
    try {
        start(tls);
    } catch (...) {
        stop();
        throw;
    }
}

PostgresServer::~PostgresServer()
{
    stop();
}

QString PostgresServer::passfile() const
{
    return m_folder + QStringLiteral("/pgpass");
}

// The cluster that initdb made once for this build, copied into `data`:
// initdb takes seconds, a copy a fraction of one. The first process to need
// it makes it (the others wait on the lock); its superuser's password is
// thrown away, each server sets its own.
void PostgresServer::makeCluster(const std::string &data, const std::string &log) const
{
    const Account account = serverAccount();
    const std::string lockPath = ClusterTemplate + ".lock";
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0)
        fail("cannot lock " + lockPath);
    const auto unlock = std::unique_ptr<int, void (*)(int *)>(new int(lock), [](int *fd) {
        close(*fd);
        delete fd;
    });

    if (!std::filesystem::exists(ClusterTemplate + "/PG_VERSION")) {
        const std::string passwordFile = m_folder.toStdString() + "/senha";
        writePrivateFile(passwordFile,
                         QString::number(QRandomGenerator::system()->generate64(), 36).toStdString(),
                         account);
        const int initdb =
            waitExit(spawn(account,
                           {BinDir + "/initdb", "-D", data, "-U", userName().toStdString(),
                            "--pwfile=" + passwordFile, "--auth-local=trust", "--auth-host=scram-sha-256",
                            "-E", "UTF8", "--locale=C.UTF-8", "--no-sync", "--no-instructions"},
                           log, false));
        std::filesystem::remove(passwordFile);
        if (initdb != 0)
            fail("initdb failed:\n" + tail(log));
        // Put in place whole or not at all.
        const std::string partial = ClusterTemplate + ".new";
        std::error_code ignored;
        std::filesystem::remove_all(partial, ignored);
        if (waitExit(spawn({}, {"/bin/cp", "-a", data, partial}, log, false)) != 0
            || rename(partial.c_str(), ClusterTemplate.c_str()) != 0)
            fail("cannot keep the cluster in " + ClusterTemplate + ":\n" + tail(log));
        return;
    }
    // cp -a keeps the owner: the server's account when root runs the tests.
    if (waitExit(spawn({}, {"/bin/cp", "-a", ClusterTemplate, data}, log, false)) != 0)
        fail("cannot copy the cluster of " + ClusterTemplate + ":\n" + tail(log));
}

void PostgresServer::start(const Tls &tls)
{
    for (const char *program : {"initdb", "postgres"})
        if (access((BinDir + '/' + program).c_str(), X_OK) != 0)
            fail("the server program " + BinDir + '/' + program
                 + " is missing: install Debian's 'postgresql' package (scripts/deps)");
    const Account account = serverAccount();

    std::string folderTemplate = std::filesystem::temp_directory_path() / "vesmar-pg-XXXXXX";
    if (!mkdtemp(folderTemplate.data()))
        fail("cannot make a temporary folder");
    const std::string folder = folderTemplate;
    m_folder = QString::fromStdString(folder);
    if (chown(folder.c_str(), account.uid, account.gid) != 0)
        fail("cannot give " + folder + " to the server's account");

    const std::string data = folder + "/data";
    const std::string log = folder + "/server.log";
    makeCluster(data, log);

    m_arguments = {BinDir + "/postgres",
                   "-D",
                   data,
                   "-k",
                   folder,
                   "-c",
                   "listen_addresses=127.0.0.1",
                   "-c",
                   "fsync=off",
                   "-c",
                   "synchronous_commit=off",
                   "-c",
                   "full_page_writes=off",
                   "-c",
                   "shared_buffers=" + sharedBuffers(),
                   "-c",
                   "max_connections=40"};
    if (!tls.certificateFile.isEmpty()) {
        // The server reads a key only when its own account owns it and
        // nobody else may read it.
        const auto install = [&](const QString &from, const std::string &to) {
            std::ifstream in(from.toStdString(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            if (!in)
                fail("cannot read " + from.toStdString());
            writePrivateFile(to, text.str(), account);
        };
        install(tls.certificateFile, folder + "/server.crt");
        install(tls.keyFile, folder + "/server.key");
        m_arguments.insert(m_arguments.end(),
                           {"-c", "ssl=on", "-c", "ssl_cert_file=" + folder + "/server.crt", "-c",
                            "ssl_key_file=" + folder + "/server.key"});
    }

    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        m_port = freePort();
        started = launch(m_port);
    }
    if (!started)
        fail("no free port for the server:\n" + tail(folder + "/server.log"));

    // This server's own password, set over the socket in the folder (trusted:
    // only the server's account and root reach it), and kept where a user's
    // ~/.pgpass would keep it, readable by this process's user only.
    const QString password = QString::number(QRandomGenerator::system()->generate64(), 36);
    runSql(QStringLiteral("postgres"),
           QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(userName(), password), Login::Socket);
    // Any host name: a test may name the server as a PC would
    // (host=servidor.igreja hostaddr=127.0.0.1); the port is this server's.
    const std::string passLine =
        "*:" + std::to_string(m_port) + ":*:" + userName().toStdString() + ':' + password.toStdString();
    writePrivateFile(passfile().toStdString(), passLine + '\n', {geteuid(), getegid(), true});
}

bool PostgresServer::launch(int port)
{
    const std::string data = m_folder.toStdString() + "/data";
    const std::string log = m_folder.toStdString() + "/server.log";
    std::vector<std::string> withPort = m_arguments;
    withPort.insert(withPort.end(), {"-p", std::to_string(port)});
    m_server = spawn(serverAccount(), withPort, log, true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (serverReady(data))
            return true;
        int status = 0;
        if (waitpid(m_server, &status, WNOHANG) == m_server) {
            m_server = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (m_server > 0) // neither ready nor gone in a minute
        fail("the server did not start within a minute:\n" + tail(log));
    if (tail(log).find("could not bind") == std::string::npos)
        fail("the server did not start:\n" + tail(log));
    return false;
}

void PostgresServer::shutDown()
{
    if (m_server <= 0)
        return;
    kill(m_server, SIGINT); // fast shutdown: ends the sessions left
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (waitpid(m_server, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_server, SIGKILL);
            waitpid(m_server, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_server = -1;
}

void PostgresServer::startAgain()
{
    if (m_server > 0)
        return;
    // The port is free again once the server that had it is gone; another
    // program may still take it meanwhile.
    if (!launch(m_port))
        fail("the server's port " + std::to_string(m_port) + " was taken while it was down");
}

void PostgresServer::stop()
{
    shutDown();
    if (!m_folder.isEmpty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder.toStdString(), ignored);
        m_folder.clear();
    }
}

QString PostgresServer::connectionString(const QString &database) const
{
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 passfile='%4'")
        .arg(m_port)
        .arg(database, userName(), passfile());
}

QString PostgresServer::createDatabase(const QString &script)
{
    const QString name = QStringLiteral("teste_%1").arg(++m_databases);
    execute(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name));
    if (!script.isEmpty())
        execute(name, script);
    return connectionString(name);
}

QString PostgresServer::dump(const QString &connection) const
{
    QProcess pgDump;
    pgDump.start(QString::fromStdString(BinDir + "/pg_dump"),
                 {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                  QStringLiteral("--dbname=") + connection});
    if (!pgDump.waitForFinished(60000) || pgDump.exitStatus() != QProcess::NormalExit
        || pgDump.exitCode() != 0)
        fail("pg_dump failed: " + pgDump.readAllStandardError().toStdString());
    QStringList lines;
    for (const QString &line : QString::fromUtf8(pgDump.readAllStandardOutput()).split(u'\n'))
        // \restrict and \unrestrict carry a key pg_dump draws anew each run.
        if (!line.isEmpty() && !line.startsWith(QLatin1String("--"))
            && !line.startsWith(QLatin1String("\\restrict "))
            && !line.startsWith(QLatin1String("\\unrestrict ")))
            lines << line;
    return lines.join(u'\n');
}

void PostgresServer::execute(const QString &database, const QString &sql) const
{
    runSql(database, sql, Login::Password);
}

void PostgresServer::runSql(const QString &database, const QString &sql, Login login) const
{
    const QString connection = QStringLiteral("postgres-de-teste-%1").arg(database);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(login == Login::Socket ? m_folder : QStringLiteral("127.0.0.1"));
        db.setPort(m_port);
        db.setDatabaseName(database);
        db.setUserName(userName());
        if (login == Login::Password)
            db.setConnectOptions(QStringLiteral("passfile='%1'").arg(passfile()));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(sql))
                error = query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!error.isEmpty())
        fail(QStringLiteral("%1\n(%2)").arg(error, sql).toStdString());
}
