// The installation step: a new church database with its starting rows and
// first user, and the settings file pointing at it; never over existing data.
#include "Database.h"
#include "PasswordHash.h"
#include "SetupProgram.h"

#include <IniFile.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

struct SetupRun
{
    int exitCode = -1;
    QString output;
};

class Setup : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // Runs vesmar-setup with no terminal; `password` goes in the variable
    // for scripted installs unless it is null.
    SetupRun setup(const QStringList &arguments, const QString &password = QString())
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VESMAR_ADMIN_PASSWORD"));
        if (!password.isNull())
            env.insert(QStringLiteral("VESMAR_ADMIN_PASSWORD"), password);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(setupProgram(), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAll())};
    }

    QStringList entries() const
    {
        QStringList all;
        for (const QString &name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            all << name;
        return all;
    }

    static QByteArray checksum(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }

    QTemporaryDir dir;
};

QVariant scalar(Database &db, const QString &sql)
{
    QSqlQuery q(db.connection());
    return q.exec(sql) && q.next() ? q.value(0) : QVariant(QStringLiteral("<erro>"));
}

TEST_F(Setup, CreatesTheDatabaseWithItsStartingRowsAndAWorkingAdministrator)
{
    const SetupRun run = setup({path("igreja")}, QStringLiteral("Pão de Ló 7"));
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.output);
    EXPECT_FALSE(run.output.contains(QStringLiteral("Pão de Ló 7")));

    const QString database = path("igreja/DataBase/Vesmar.db");
    EXPECT_EQ(IniFile(path("igreja/Vesmar.ini")).readString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho")),
              database);

    Database db(QStringLiteral("instalado"));
    ASSERT_TRUE(db.open(database)) << qPrintable(db.lastError());
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM TBL_ACESSO")).toInt(), 1);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT MINISTERIO FROM TBL_MINISTERIOS WHERE ID = 1")).toString(),
              QStringLiteral("MATRIZ"));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT TIPO FROM TBL_CATEGORIAS WHERE ID = 29")).toString(),
              QStringLiteral("CREDITO"));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM TBL_DADOS_IGREJA")).toInt(), 1);
    EXPECT_GT(scalar(db, QStringLiteral("SELECT COUNT(*) FROM TBL_GRAU_ESCOLARIDADE")).toInt(), 0);

    QSqlQuery admin(db.connection());
    ASSERT_TRUE(admin.exec(QStringLiteral("SELECT * FROM TBL_ACESSO WHERE USUARIO = 'ADMIN'")) && admin.next());
    for (const char *right : {"MEMBROS", "TRATAMENTOS", "GRUPOS", "CADUSERS", "ENTRADA", "SAIDA"})
        EXPECT_EQ(admin.value(QLatin1String(right)).toString(), QStringLiteral("SIM")) << right;
    // The first user may change members, not only consult them.
    EXPECT_EQ(admin.value(QStringLiteral("SO_CONSULTA")).toString(), QStringLiteral("NAO"));
    const QString stored = admin.value(QStringLiteral("SENHA")).toString();
    EXPECT_NE(stored, QStringLiteral("Pão de Ló 7"));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("Pão de Ló 7"), stored));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("pão de ló 7"), stored));
}

TEST_F(Setup, PasswordFileServesScriptedInstalls)
{
    QFile secret(path("senha.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("ArquivoSeguro\r\n");
    secret.close();

    const SetupRun run = setup({path("igreja"), QStringLiteral("--password-file"), path("senha.txt")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.output);
    Database db(QStringLiteral("arquivo"));
    ASSERT_TRUE(db.open(path("igreja/DataBase/Vesmar.db")));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("ArquivoSeguro"),
                                     scalar(db, QStringLiteral("SELECT SENHA FROM TBL_ACESSO")).toString()));
}

TEST_F(Setup, WithoutAnAcceptablePasswordNothingIsCreated)
{
    const struct
    {
        QStringList arguments;
        QString password;
    } cases[] = {
        {{path("igreja")}, QString()},                       // no terminal, no file, no variable
        {{path("igreja")}, QStringLiteral("")},              // blank
        {{path("igreja")}, QStringLiteral("x").repeated(21)}, // longer than the login box takes
        {{path("igreja"), QStringLiteral("--password-file"), path("nao-existe.txt")}, QString()},
    };
    for (const auto &c : cases) {
        const SetupRun run = setup(c.arguments, c.password);
        EXPECT_NE(run.exitCode, 0) << qPrintable(c.arguments.join(u' '));
        EXPECT_FALSE(run.output.isEmpty());
        EXPECT_EQ(entries(), QStringList());
    }
}

TEST_F(Setup, NeverReplacesOrAbandonsAnExistingDatabase)
{
    ASSERT_EQ(setup({path("igreja")}, QStringLiteral("Primeira1")).exitCode, 0);
    const QString database = path("igreja/DataBase/Vesmar.db");
    const QByteArray before = checksum(database);
    const QByteArray settingsBefore = checksum(path("igreja/Vesmar.ini"));

    const SetupRun again = setup({path("igreja")}, QStringLiteral("Segunda2"));
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.output.contains(QStringLiteral("já existe"))) << qPrintable(again.output);
    EXPECT_EQ(checksum(database), before);
    EXPECT_EQ(checksum(path("igreja/Vesmar.ini")), settingsBefore);

    // A settings file that already names a database elsewhere is not
    // turned towards a new, empty one.
    QDir().mkpath(path("outra"));
    IniFile(path("outra/Vesmar.ini")).writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho"), database);
    const SetupRun elsewhere = setup({path("outra")}, QStringLiteral("Terceira3"));
    EXPECT_NE(elsewhere.exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(path("outra/DataBase/Vesmar.db")));
    EXPECT_EQ(IniFile(path("outra/Vesmar.ini")).readString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho")),
              database);
}

} // namespace
