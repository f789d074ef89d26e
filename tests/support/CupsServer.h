#pragma once
// A private CUPS print server for the printing tests: cupsd from Debian's
// cups-daemon, started in the foreground on 127.0.0.1 with its configuration,
// spool, cache and logs in a temporary folder of its own, so no printer of
// the machine is seen or touched. It serves one queue, "Vesmar_Teste", made
// the server's default, whose device is a file: each job that leaves the
// queue is written there unchanged (a pass-through filter; the queue takes
// PDF and PostScript), and the test reads its text back with pdftotext.
//
// The test process talks to it through CUPS_SERVER, as every libcups
// program does (Qt's print dialog, lp, lpstat); PRINTER and LPDEST are
// cleared so a developer's own choice of printer cannot leak in. The server
// stops with the object, and also if the test process dies (the kernel sends
// it SIGTERM). It runs as the user running the tests; as root (CI), the
// filter runs as CUPS's own "lp" user, so the folder is left traversable.
//
// All servers of one test process use the same port, chosen free once:
// libcups keeps the server's address for the life of the process.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/prctl.h>
#include <unistd.h>

class CupsServer
{
public:
    static inline const QString Queue = QStringLiteral("Vesmar_Teste");

    enum class Printers { DefaultQueue, None };

    explicit CupsServer(Printers printers = Printers::DefaultQueue) { m_ok = start(printers); }
    ~CupsServer()
    {
        stop();
        qputenv("CUPS_SERVER", m_previousServer);
        if (m_previousServer.isNull())
            qunsetenv("CUPS_SERVER");
    }
    CupsServer(const CupsServer &) = delete;
    CupsServer &operator=(const CupsServer &) = delete;

    // Empty when the server runs; otherwise what went wrong, for the test's failure.
    QString problem() const { return m_ok ? QString() : m_problem; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    // The server goes away without a word, as when it crashes.
    void stop()
    {
        if (m_cupsd.state() == QProcess::NotRunning)
            return;
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }

    // The queue stops printing (jobs wait in it) or stops taking jobs, as
    // its administrator would do with cupsdisable / cupsreject.
    bool pauseQueue() { return tool(QStringLiteral("cupsdisable"), {Queue}) == 0; }
    bool rejectJobs() { return tool(QStringLiteral("cupsreject"), {Queue}) == 0; }
    // The queue is deleted, as when the printer is removed from the machine.
    bool removeQueue() { return tool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), Queue}) == 0; }

    // Jobs of the queue: "not-completed" (waiting or printing) or "completed".
    QStringList jobs(const QString &which) const
    {
        QByteArray out;
        tool(QStringLiteral("lpstat"), {QStringLiteral("-W"), which, QStringLiteral("-o"), Queue}, &out);
        QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        return lines;
    }

    // Waits until no job is left waiting in the queue (at most timeoutMs)
    // and returns the text of what the device received last.
    QString printedText(int timeoutMs = 30'000) const
    {
        QElapsedTimer clock;
        clock.start();
        while (!jobs(QStringLiteral("not-completed")).isEmpty() && clock.elapsed() < timeoutMs)
            QThread::msleep(50);
        if (!QFile::exists(deviceFile()))
            return {};
        QByteArray text;
        tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), deviceFile(), QStringLiteral("-")},
             &text);
        return QString::fromUtf8(text);
    }
    // The number of pages of what the device received last.
    int printedPages() const
    {
        QByteArray info;
        tool(QStringLiteral("pdfinfo"), {deviceFile()}, &info);
        for (const QByteArray &line : info.split('\n'))
            if (line.startsWith("Pages:"))
                return line.mid(6).trimmed().toInt();
        return 0;
    }
    QString deviceFile() const { return m_dir.filePath(QStringLiteral("saida/trabalho")); }

    // Runs a CUPS tool (or any program) against this server; its exit code.
    int tool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr) const
    {
        QProcess process;
        process.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::ForwardedChannels);
        process.start(findTool(program), arguments);
        if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        if (output)
            *output = process.readAllStandardOutput();
        return process.exitCode();
    }

private:
    static int port()
    {
        // Taken from the system on 127.0.0.1, then let go for cupsd.
        static const int chosen = [] {
            const int probe = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            int port = 0;
            if (bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
                && getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) == 0)
                port = ntohs(address.sin_port);
            close(probe);
            return port;
        }();
        return chosen;
    }

    static QString findTool(const QString &name)
    {
        QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
        return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }

    bool write(const QString &name, const QByteArray &text, QFile::Permissions permissions = {})
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            m_problem = QStringLiteral("cannot write ") + file.fileName();
            return false;
        }
        file.close();
        return permissions == QFile::Permissions() || file.setPermissions(permissions);
    }

    bool start(Printers printers)
    {
        m_previousServer = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", address().toUtf8());
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");
        if (findTool(QStringLiteral("cupsd")).isEmpty()) {
            m_problem = QStringLiteral("cupsd not found: install cups-daemon (scripts/deps)");
            return false;
        }
        if (!m_dir.isValid())
            return false;
        const QString root = m_dir.path();
        for (const char *sub : {"conf/ppd", "spool/tmp", "cache", "state", "log", "saida", "bin/filter"})
            QDir(root).mkpath(QLatin1String(sub));
        // As root, filters run as "lp", which must reach the filter and its folder.
        QFile::setPermissions(
            root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        QFile::link(QStringLiteral("/usr/lib/cups/daemon"), m_dir.filePath(QStringLiteral("bin/daemon")));
        QFile::link(QStringLiteral("/usr/lib/cups/backend"), m_dir.filePath(QStringLiteral("bin/backend")));
        const auto program = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        if (!write(QStringLiteral("bin/filter/passthrough"), "#!/bin/sh\nexec cat \"${6:--}\"\n", program))
            return false;

        const QByteArray r = QFile::encodeName(root);
        if (!write(QStringLiteral("conf/cupsd.conf"),
                   "Listen " + address().toUtf8()
                       + "\nLogLevel info\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
            || !write(QStringLiteral("conf/cups-files.conf"),
                      "ServerRoot " + r + "/conf\nRequestRoot " + r + "/spool\nTempDir " + r
                          + "/spool/tmp\nCacheDir " + r + "/cache\nStateDir " + r + "/state\nAccessLog " + r
                          + "/log/access_log\nErrorLog " + r + "/log/error_log\nPageLog " + r
                          + "/log/page_log\nPrintcap " + r
                          + "/state/printcap\nFileDevice Yes\nDataDir /usr/share/cups\nServerBin " + r
                          + "/bin\n")
            || !write(QStringLiteral("Vesmar_Teste.ppd"), ppd()))
            return false;

        m_cupsd.setProgram(findTool(QStringLiteral("cupsd")));
        m_cupsd.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), m_dir.filePath("conf/cupsd.conf"),
                              QStringLiteral("-s"), m_dir.filePath("conf/cups-files.conf")});
        m_cupsd.setProcessChannelMode(QProcess::ForwardedChannels);
        m_cupsd.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_cupsd.start();
        if (!m_cupsd.waitForStarted()) {
            m_problem = QStringLiteral("cupsd did not start");
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        // lpstat -r exits 0 either way; its answer tells.
        QByteArray answer;
        while (tool(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &answer) != 0
               || answer.trimmed() != "scheduler is running") {
            if (m_cupsd.state() == QProcess::NotRunning || clock.elapsed() > 15'000) {
                m_problem = QStringLiteral("cupsd did not answer on %1; see %2")
                                .arg(address(), m_dir.filePath("log"));
                m_dir.setAutoRemove(false);
                return false;
            }
            QThread::msleep(50);
        }
        if (printers == Printers::None)
            return true;
        QByteArray warnings; // lpadmin says printer descriptions are deprecated
        if (tool(QStringLiteral("lpadmin"),
                 {QStringLiteral("-p"), Queue, QStringLiteral("-E"), QStringLiteral("-v"),
                  QStringLiteral("file://") + deviceFile(), QStringLiteral("-P"),
                  m_dir.filePath(QStringLiteral("Vesmar_Teste.ppd"))},
                 &warnings)
                != 0
            || tool(QStringLiteral("lpadmin"), {QStringLiteral("-d"), Queue}, &warnings) != 0) {
            m_problem = QStringLiteral("lpadmin could not add the queue");
            return false;
        }
        return true;
    }

    // A PostScript printer description for an A4 (or Letter) device that
    // takes PDF and PostScript as they are.
    static QByteArray ppd()
    {
        return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
               "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"VESMAR.PPD\"\n"
               "*Manufacturer: \"Vesmar\"\n*Product: \"(Vesmar)\"\n*ModelName: \"Impressora de teste\"\n"
               "*ShortNickName: \"Impressora de teste\"\n*NickName: \"Impressora de teste\"\n"
               "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
               "*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n"
               "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n*cupsVersion: 2.4\n"
               "*cupsFilter: \"application/pdf 0 passthrough\"\n"
               "*cupsFilter: \"application/postscript 0 passthrough\"\n"
               "*OpenUI *PageSize/Page Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
               "*DefaultPageSize: A4\n*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
               "*PageSize Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n"
               "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
               "*DefaultPageRegion: A4\n*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
               "*PageRegion Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
               "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
               "*ImageableArea Letter/Letter: \"0 0 612 792\"\n*DefaultPaperDimension: A4\n"
               "*PaperDimension A4/A4: \"595 842\"\n*PaperDimension Letter/Letter: \"612 792\"\n";
    }

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/cups-XXXXXX")};
    QProcess m_cupsd;
    QByteArray m_previousServer;
    bool m_ok = false;
    QString m_problem;
};
