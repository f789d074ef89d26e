// The installation step: a new church database with its starting rows and
// first user, and the settings file pointing at it; never over existing data.
#include "ChurchDatabaseSetup.h"
#include "Database.h"
#include "PasswordHash.h"
#include "PasswordPrompt.h"
#include "SetupProgram.h"
#include "VesmarFiles.h"

#include <IniFile.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// What one run of the setup program left behind: its exit code and its standard output and error,
// merged into one text and decoded as UTF-8.
struct SetupRun
{
    int exitCode = -1;
    QString output;
};

// Each test gets a fresh temporary directory, and every path handed to the program lies inside it,
// so entries() can show that a refused run created nothing.
class Setup : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The name may hold subfolders, as in "igreja/Vesmar.ini", which QDir::filePath joins under
    // the temporary directory.
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // Runs vesmar-setup with no terminal; `password` goes in the variable
    // for scripted installs unless it is null.
    SetupRun setup(const QStringList &arguments, const QString &password = QString(),
                   const QByteArray &input = {})
    {
        QProcess process;
        // The test's own environment is the base, but VESMAR_ADMIN_PASSWORD is removed first so a
        // value set in the calling shell never reaches a case meant to run without it. An empty
        // but non-null password is still inserted, which is what separates the blank case from the
        // absent one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VESMAR_ADMIN_PASSWORD"));
        if (!password.isNull())
            env.insert(QStringLiteral("VESMAR_ADMIN_PASSWORD"), password);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // With no input, standard input is the null device, so any prompt reads end-of-file at
        // once instead of hanging.
        if (input.isEmpty())
            process.setStandardInputFile(QProcess::nullDevice());
        process.start(setupProgram(), arguments);
        // The answers are written only after the start, and the channel is closed so the program
        // meets end-of-file right after the last one.
        if (!input.isEmpty()) {
            process.write(input);
            process.closeWriteChannel();
        }
        // If the sixty seconds run out, the expectation fails, but whatever exit code and output
        // exist are still returned.
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAll())};
    }

    // Lists what sits directly in the temporary directory, leaving out "." and "..". A refused run
    // must leave this list empty.
    QStringList entries() const
    {
        QStringList all;
        for (const QString &name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            all << name;
        return all;
    }

    // SHA-256 of the whole file, used to show that a refused run left the database and the
    // settings file byte for byte as they were. An unreadable file gives an empty array.
    static QByteArray checksum(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }

    QTemporaryDir dir;
};

// The permission bits of a file, as ls shows them in octal.
int modeOf(const QString &file)
{
    struct stat status
    {
    };
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
    // A failed stat gives -1, which can never equal 0600.
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

QVariant scalar(Database &db, const QString &sql)
{
    QSqlQuery q(db.connection());
    // Takes the first column of the first row. A failed query or an empty result gives the text
    // "<erro>", whose toInt() is 0 and whose text matches no expected value, so the check fails
    // visibly. An SQL NULL still counts as a row and comes back as a null QVariant.
    return q.exec(sql) && q.next() ? q.value(0) : QVariant(QStringLiteral("<erro>"));
}

TEST_F(Setup, CreatesTheDatabaseWithItsStartingRowsAndAWorkingAdministrator)
{
    const SetupRun run = setup({path("igreja")}, QStringLiteral("Pão de Ló 7"));
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.output);
    EXPECT_FALSE(run.output.contains(QStringLiteral("Pão de Ló 7")));

    // The layout the setup program produces: the database at DataBase/Vesmar.db under the given
    // folder, with Vesmar.ini beside DataBase.
    const QString database = path("igreja/DataBase/Vesmar.db");
    EXPECT_EQ(IniFile(path("igreja/Vesmar.ini"))
                  .readString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho")),
              database);
    // Both hold secrets (password hashes; the mail password, scrambled).
    EXPECT_EQ(modeOf(database), 0600);
    EXPECT_EQ(modeOf(path("igreja/Vesmar.ini")), 0600);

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
    ASSERT_TRUE(admin.exec(QStringLiteral("SELECT * FROM TBL_ACESSO WHERE USUARIO = 'ADMIN'"))
                && admin.next());
    // Each of these right columns of the ADMIN row must hold "SIM".
    for (const char *right : {"MEMBROS", "TRATAMENTOS", "GRUPOS", "CADUSERS", "ENTRADA", "SAIDA"})
        EXPECT_EQ(admin.value(QLatin1String(right)).toString(), QStringLiteral("SIM")) << right;
    // The first user may change members, not only consult them.
    EXPECT_EQ(admin.value(QStringLiteral("SO_CONSULTA")).toString(), QStringLiteral("NAO"));
    const QString stored = admin.value(QStringLiteral("SENHA")).toString();
    EXPECT_NE(stored, QStringLiteral("Pão de Ló 7"));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("Pão de Ló 7"), stored));
    // The same password with lower-case first letters fails to verify, so the comparison
    // distinguishes case, including on accented letters.
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("pão de ló 7"), stored));
    EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), VesmarFiles::SchemaVersion);

    // The photo folder beside the database, named with the final "/" the
    // church data window writes; and every default text of Vesmar.ini.
    const IniFile ini(path("igreja/Vesmar.ini"));
    const QString photos = ini.readString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho_fotos"));
    EXPECT_EQ(photos, path("igreja/DataBase/Fotos/"));
    EXPECT_TRUE(QFileInfo(photos).isDir());
    // The defaults are read from the source tree. Every key under Mensagens must be copied with
    // the same text, and the "<falta>" fallback makes a missing key fail its comparison.
    const IniFile defaults(qEnvironmentVariable("VESMAR_SOURCE_DIR")
                           + QStringLiteral("/resources/Vesmar.ini.default"));
    // Without this guard, an unreadable defaults file would let the loop below pass without
    // checking anything.
    ASSERT_FALSE(defaults.keys(QStringLiteral("Mensagens")).isEmpty());
    for (const IniFile::KeyValue &entry : defaults.sectionValues(QStringLiteral("Mensagens")))
        EXPECT_EQ(ini.readString(QStringLiteral("Mensagens"), entry.first, QStringLiteral("<falta>")),
                  entry.second)
            << qPrintable(entry.first);
}

TEST_F(Setup, AnExistingSettingsFileKeepsItsKeysAndGetsTheMissingDefaults)
{
    QDir().mkpath(path("igreja"));
    {
        QFile ini(path("igreja/Vesmar.ini"));
        // The pre-existing file has CRLF line endings and mode 0604 (owner read and write, others
        // read). Setup must keep M1 and Janela, add the missing Versiculo default and wcaminho,
        // and tighten the mode to 0600.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        ini.write("[Mensagens]\r\nM1=Igreja da Paz\r\n[Janela]\r\nLargura=800\r\n");
    }
    const SetupRun run = setup({path("igreja")}, QStringLiteral("Segredo12"));
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.output);
    const IniFile ini(path("igreja/Vesmar.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("Mensagens"), QStringLiteral("M1")),
              QStringLiteral("Igreja da Paz"));
    EXPECT_EQ(ini.readString(QStringLiteral("Janela"), QStringLiteral("Largura")), QStringLiteral("800"));
    EXPECT_TRUE(ini.readString(QStringLiteral("Mensagens"), QStringLiteral("Versiculo"))
                    .contains(QStringLiteral("João 3:16")));
    EXPECT_EQ(ini.readString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho")),
              path("igreja/DataBase/Vesmar.db"));
    EXPECT_EQ(modeOf(path("igreja/Vesmar.ini")), 0600) << "a file readable by all is made owner-only";
}

// A database whose last user was deleted is a dead end: the setup offers
// to give it its ADMIN again, and does only when told so.
TEST_F(Setup, ADatabaseWithNoUserLeftGetsItsAdministratorBackWhenAsked)
{
    ASSERT_EQ(setup({path("igreja")}, QStringLiteral("Primeira1")).exitCode, 0);
    const QString database = path("igreja/DataBase/Vesmar.db");
    {
        Database db(QStringLiteral("apaga"));
        ASSERT_TRUE(db.open(database));
        ASSERT_TRUE(QSqlQuery(db.connection()).exec(QStringLiteral("DELETE FROM TBL_ACESSO")));
        // The added group row lets the test show later that the ADMIN is restored into the same
        // database rather than into a recreated one.
        ASSERT_TRUE(QSqlQuery(db.connection())
                        .exec(QStringLiteral("INSERT INTO TBL_GRUPOS (NOME_GRUPO) VALUES ('JOVENS')")));
    }
    // Each call opens the database read-only. group_concat over no rows yields NULL, whose
    // toString() is empty, so an empty result means no user is left. A single ADMIN row yields
    // exactly "ADMIN".
    const auto users = [&] {
        Database db(QStringLiteral("conta"));
        EXPECT_TRUE(db.open(database, Database::Access::ReadOnly));
        return scalar(db, QStringLiteral("SELECT group_concat(USUARIO) FROM TBL_ACESSO")).toString();
    };

    // Both an explicit "n" and no answer at all (end-of-file) must refuse, print the no-user
    // message and leave the table empty.
    for (const QByteArray &answer : {QByteArray("n\n"), QByteArray()}) {
        const SetupRun refused = setup({path("igreja")}, QStringLiteral("Nova12345"), answer);
        EXPECT_NE(refused.exitCode, 0);
        EXPECT_TRUE(refused.output.contains(QStringLiteral("não tem nenhum usuário")))
            << qPrintable(refused.output);
        EXPECT_TRUE(users().isEmpty());
    }
    // Even after the "s" answer, a password too short for the rules is refused before any row is
    // added.
    EXPECT_NE(setup({path("igreja")}, QStringLiteral("curta"), "s\n").exitCode, 0);
    EXPECT_TRUE(users().isEmpty());

    const SetupRun again = setup({path("igreja")}, QStringLiteral("Nova12345"), "s\n");
    ASSERT_EQ(again.exitCode, 0) << qPrintable(again.output);
    EXPECT_EQ(users(), QStringLiteral("ADMIN"));
    Database db(QStringLiteral("depois"));
    ASSERT_TRUE(db.open(database, Database::Access::ReadOnly));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("Nova12345"),
                                     scalar(db, QStringLiteral("SELECT SENHA FROM TBL_ACESSO")).toString()));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT NOME_GRUPO FROM TBL_GRUPOS")).toString(),
              QStringLiteral("JOVENS"));

    // With its user back the database is in use: nothing more is offered.
    const SetupRun inUse = setup({path("igreja")}, QString(), "s\n");
    // Once the ADMIN is back, the database counts as in use: even with no password and an "s"
    // ready on input, the run ends with "já existe" and the user list is unchanged.
    EXPECT_NE(inUse.exitCode, 0);
    EXPECT_TRUE(inUse.output.contains(QStringLiteral("já existe"))) << qPrintable(inUse.output);
    EXPECT_EQ(users(), QStringLiteral("ADMIN"));
}

TEST(PasswordChoice, AMistakeAsksAgainUntilBothAgree)
{
    QStringList said;
    const auto say = [&](const QString &text) { said << text; };
    // Builds a reader that hands out the typed strings in order and then std::nullopt, which
    // stands for input that has ended.
    const auto answers = [](QStringList typed) {
        return [typed](const QString &) mutable -> std::optional<QString> {
            if (typed.isEmpty())
                return std::nullopt;
            return typed.takeFirst();
        };
    };
    // Trace: "curta" fails checkAdminPassword and its message is said. "Segredo12" then
    // "Segredo13" disagree, so the mismatch message follows. The next pair agrees and is returned.
    // That leaves exactly two messages.
    EXPECT_EQ(choosePassword(answers({"curta", "Segredo12", "Segredo13", "Segredo12", "Segredo12"}), say),
              QStringLiteral("Segredo12"));
    EXPECT_EQ(said,
              QStringList({checkAdminPassword(QStringLiteral("curta")),
                           QStringLiteral("As senhas digitadas não conferem. Digite-as novamente.")}));
    // Input that ends gives up instead of looping.
    EXPECT_EQ(choosePassword(answers({"Segredo12", "Segredo13", "Segredo12"}), say), std::nullopt);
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
    // Each case must exit non-zero, print something and leave the temporary directory empty.
    // Twenty-one characters is over the limit, and "Curta77" has seven. The missing password file
    // is never created, so it does not appear among the entries.
    const struct
    {
        QStringList arguments;
        QString password;
    } cases[] = {
        {{path("igreja")}, QString()}, // no terminal, no file, no variable
        {{path("igreja")}, QStringLiteral("")}, // blank
        {{path("igreja")}, QStringLiteral("x").repeated(21)}, // longer than the login box takes
        {{path("igreja")}, QStringLiteral("Curta77")}, // shorter than 8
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

    // A second install over the same folder is refused, and both files keep their checksums from
    // before.
    const SetupRun again = setup({path("igreja")}, QStringLiteral("Segunda2"));
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.output.contains(QStringLiteral("já existe"))) << qPrintable(again.output);
    EXPECT_EQ(checksum(database), before);
    EXPECT_EQ(checksum(path("igreja/Vesmar.ini")), settingsBefore);

    // A settings file that already names a database elsewhere is not
    // turned towards a new, empty one.
    QDir().mkpath(path("outra"));
    // The settings file of a new folder already points at the first database. Setup must refuse,
    // create no database in that folder and leave wcaminho unchanged.
    IniFile(path("outra/Vesmar.ini"))
        .writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho"), database);
    const SetupRun elsewhere = setup({path("outra")}, QStringLiteral("Terceira3"));
    EXPECT_NE(elsewhere.exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(path("outra/DataBase/Vesmar.db")));
    EXPECT_EQ(
        IniFile(path("outra/Vesmar.ini")).readString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho")),
        database);
}

} // namespace
