// The README's TLS for several PCs: a small authority of the church's own,
// made by the README's commands, signs the server's certificate; Vesmar,
// given `sslmode=verify-full` and that authority in `sslrootcert=`, gets an
// encrypted session, and refuses a server it cannot confirm, in Portuguese.
#include "FrmDM.h"
#include "PostgresServer.h"

#include <AppPaths.h>
#include <IniFile.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>

namespace {

// The commands of the README's TLS step ("**5. TLS.**"), its first block of
// indented lines, continuation lines joined; without the one that installs
// the files into the server's folder with sudo (the test's server takes
// them from where they are made, as that command leaves them).
QStringList readmeTlsCommands()
{
    QFile readme(qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(readme.readAll()).split(u'\n');
    qsizetype line = lines.indexOf(QRegularExpression(QStringLiteral("^\\*\\*5\\. TLS\\.\\*\\*.*")));
    if (line < 0)
        return {};
    while (++line < lines.size() && !lines[line].startsWith(QLatin1String("    ")))
        ;
    QStringList commands;
    QString command;
    for (; line < lines.size() && lines[line].startsWith(QLatin1String("    ")); ++line) {
        command += lines[line].trimmed();
        if (command.endsWith(u'\\')) {
            command.chop(1);
            continue;
        }
        if (!command.startsWith(QLatin1String("sudo ")))
            commands << command;
        command.clear();
    }
    return commands;
}

class ServerTls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        AppPaths::setHome(home.path());
    }
    void TearDown() override { AppPaths::setHome({}); }

    // Runs the README's commands in a new folder `name` of the test's and
    // gives the folder.
    QString makeCertificates(const QString &name)
    {
        QString folder = home.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        const QStringList commands = readmeTlsCommands();
        EXPECT_GE(commands.size(), 4) << "the README's TLS step lost its commands";
        for (const QString &command : commands) {
            QProcess shell;
            shell.setWorkingDirectory(folder);
            shell.setProcessChannelMode(QProcess::MergedChannels);
            shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-ec"), command});
            EXPECT_TRUE(shell.waitForFinished(60000)) << qPrintable(command);
            EXPECT_EQ(shell.exitCode(), 0)
                << qPrintable(command) << ": " << qPrintable(QString::fromUtf8(shell.readAll()));
        }
        return folder;
    }

    // Vesmar's data module connecting to `database` of `server` as the
    // README has a PC name it: by the certificate's name (the address
    // given apart, so no name service is asked), verify-full, the
    // authority in sslrootcert.
    // Without an authority, libpq looks for ~/.postgresql/root.crt.
    std::unique_ptr<TDM> connect(const PostgresServer &server, const QString &database,
                                 const QString &hostName, const QString &authority)
    {
        QUrlQuery options;
        options.addQueryItem(QStringLiteral("sslmode"), QStringLiteral("verify-full"));
        if (!authority.isEmpty())
            options.addQueryItem(QStringLiteral("sslrootcert"), authority);
        options.addQueryItem(QStringLiteral("hostaddr"), QStringLiteral("127.0.0.1"));
        options.addQueryItem(QStringLiteral("passfile"), server.passfile());
        const QString uri = QStringLiteral("postgresql://%1@%2:%3/%4?%5")
                                .arg(PostgresServer::userName(), hostName)
                                .arg(server.port())
                                .arg(database, options.toString(QUrl::FullyEncoded));
        IniFile(AppPaths::settingsFile())
            .writeString(QStringLiteral("BaseDados"), QStringLiteral("wservidor"), uri);
        return std::make_unique<TDM>();
    }

    QTemporaryDir home;
};

TEST_F(ServerTls, VerifyFullWithTheChurchsAuthorityConnectsEncryptedAndRefusesAnyOtherServer)
{
    const QString church = makeCertificates(QStringLiteral("igreja"));
    const QString other = makeCertificates(QStringLiteral("outra"));
    ASSERT_FALSE(HasFailure());

    std::unique_ptr<PostgresServer> server;
    QString database;
    try {
        server = PostgresServer::withTls(church + QStringLiteral("/server.crt"),
                                         church + QStringLiteral("/server.key"));
        QFile schema(QStringLiteral(VESMAR_RESOURCES_DIR "/postgresql/schema.sql"));
        ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
        database = server->createDatabase(QString::fromUtf8(schema.readAll()))
                       .section(QStringLiteral("dbname="), 1)
                       .section(u' ', 0, 0);
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }

    {
        const auto dm =
            connect(*server, database, QStringLiteral("servidor.igreja"), church + QStringLiteral("/ca.crt"));
        ASSERT_TRUE(dm->isConnected()) << qPrintable(dm->connectionError());
        QSqlQuery session(dm->ADOConexao.connection());
        ASSERT_TRUE(
            session.exec(QStringLiteral("SELECT ssl, version FROM pg_stat_ssl WHERE pid = pg_backend_pid()"))
            && session.next())
            << qPrintable(session.lastError().text());
        EXPECT_TRUE(session.value(0).toBool());
        EXPECT_TRUE(session.value(1).toString().startsWith(QLatin1String("TLSv1.")))
            << qPrintable(session.value(1).toString());
    }

    // Or the authority's certificate where libpq looks for it: root.crt in
    // .postgresql of the user's home (the test's own, for this once).
    {
        const QByteArray realHome = qgetenv("HOME");
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".postgresql"))));
        ASSERT_TRUE(QFile::copy(church + QStringLiteral("/ca.crt"),
                                home.filePath(QStringLiteral(".postgresql/root.crt"))));
        qputenv("HOME", QFile::encodeName(home.path()));
        const auto dm = connect(*server, database, QStringLiteral("servidor.igreja"), QString());
        if (realHome.isNull())
            qunsetenv("HOME");
        else
            qputenv("HOME", realHome);
        EXPECT_TRUE(dm->isConnected()) << qPrintable(dm->connectionError());
    }

    struct Case
    {
        const char *what;
        QString hostName;
        QString authority;
    };
    const Case refused[] = {
        {"an authority the PC does not trust", QStringLiteral("servidor.igreja"),
         other + QStringLiteral("/ca.crt")},
        {"a name the certificate does not hold", QStringLiteral("localhost"),
         church + QStringLiteral("/ca.crt")},
        {"no authority's certificate", QStringLiteral("servidor.igreja"),
         church + QStringLiteral("/nenhum.crt")},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        const auto dm = connect(*server, database, c.hostName, c.authority);
        EXPECT_FALSE(dm->isConnected());
        EXPECT_TRUE(dm->connectionError().startsWith(
            QStringLiteral("O servidor do banco de dados não foi confirmado pelo seu certificado")))
            << qPrintable(dm->connectionError());
    }
}

} // namespace
