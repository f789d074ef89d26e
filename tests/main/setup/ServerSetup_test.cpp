// vesmar-setup on a PostgreSQL server: a new church database in an empty
// server database (--servidor), and a church's file moved onto one
// (--copiar-para-servidor), whole or not at all, on the tests' own server.
#include "ChurchVersion1.h"
#include "Database.h"
#include "IniFile.h"
#include "PasswordHash.h"
#include "PostgresServer.h"
#include "ServerCopy.h"
#include "ServerLogin.h"
#include "SetupProgram.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Section of the settings file that holds the server connection (wservidor), the church file
// (wcaminho) and the photo folder (wcaminho_fotos).
const QString Section = QStringLiteral("BaseDados");

// One run of vesmar-setup: its exit code, and its standard output and error read as one text.
struct SetupRun
{
    int exitCode = -1;
    QString output;
};

// A SHA-256 of the file's bytes tells whether a run changed the file. A missing file gives a
// marker, so "absent before and after" compares equal while "absent then present" does not.
QByteArray checksum(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray("<sem arquivo>");
}

// Gives the first column of the first row. When the query fails or yields no row, it gives the
// error text as the value, so a failed expectation shows the reason instead of an empty value.
QVariant scalar(const Database &db, const QString &sql)
{
    QSqlQuery q(db.connection());
    return q.exec(sql) && q.next() ? q.value(0)
                                   : QVariant(QStringLiteral("<erro: %1>").arg(q.lastError().text()));
}

// The server's error text and the statement itself are printed when the statement fails.
void exec(const Database &db, const QString &sql)
{
    QSqlQuery q(db.connection());
    ASSERT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text()) << "\n" << qPrintable(sql);
}

// Many statements at once into a file.
void execScript(const Database &db, const QString &sql)
{
    // sqlite3_exec runs every statement of the text in turn, where a single QSqlQuery on SQLite
    // runs only the first. The message is allocated by SQLite, so it is copied and then freed with
    // sqlite3_free before the check.
    char *message = nullptr;
    const int rc =
        sqlite3_exec(sqliteHandle(db.connection()), sql.toUtf8().constData(), nullptr, nullptr, &message);
    const QString why = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    ASSERT_EQ(rc, SQLITE_OK) << qPrintable(why);
}

class ServerSetup : public ::testing::Test
{
protected:
    // One PostgreSQL server is shared by the tests. An exception while reaching it becomes a test
    // failure carrying its message.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        try {
            server = &PostgresServer::shared();
        } catch (const std::exception &e) {
            FAIL() << e.what();
        }
    }

    // Each path is inside dir, which is also the program folder given to every setup run.
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    QString settings() const { return path(QStringLiteral("Vesmar.ini")); }

    // vesmar-setup with the program folder `dir` (the tests' VESMAR_HOME).
    SetupRun setup(const QStringList &arguments, const QString &password = QString())
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VESMAR_ADMIN_PASSWORD"));
        if (!password.isNull())
            env.insert(QStringLiteral("VESMAR_ADMIN_PASSWORD"), password);
        env.insert(QStringLiteral("VESMAR_HOME"), dir.path());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(setupProgram(), arguments);
        // Server runs may take up to 120 seconds. Standard input is the null device, so a run that
        // asks for something sees end of input.
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), QString::fromUtf8(process.readAll())};
    }

    // A church file made by vesmar-setup in `dir`, with a little of
    // everything a church keeps: members (accents, photos, notes over several
    // lines, tabs and backslashes), a tithe with its cash-book credit, other
    // entries, a second user, an asset and the badge queue.
    QString churchFile()
    {
        // The file is first made by a plain installation into dir, and the rows are then written
        // straight into it. The settings in dir therefore name this file from here on.
        const SetupRun made = setup({dir.path()}, QStringLiteral("Segredo12"));
        EXPECT_EQ(made.exitCode, 0) << qPrintable(made.output);
        QString file = path(QStringLiteral("DataBase/Vesmar.db"));
        Database db(QStringLiteral("igreja-para-copiar"));
        EXPECT_TRUE(db.open(file)) << qPrintable(db.lastError());
        execScript(db, QStringLiteral(R"(
            INSERT INTO TBL_GRUPOS (ID, NOME_GRUPO) VALUES (3, 'JOVENS'), (4, 'SENHORAS');
            INSERT INTO TBL_TRATAMENTOS (ID, TRATAMENTO) VALUES (1, 'IRMÃO');
            INSERT INTO TBL_MINISTERIOS (ID, MINISTERIO) VALUES (2, 'CONGREGAÇÃO VILA NOVA');
            INSERT INTO TBL_MEMBROS (ID, NOME, GRUPO, TRATAMENTO, FOTO, OBS, VALOR, DATA_NASC, MINISTERIO)
            VALUES (10, 'JOSÉ DA CONCEIÇÃO', 3, 1, '/fotos/jose.jpg', 'linha 1
linha 2	com tab e \barra', 1500000, '1970-05-02', 1),
                   (11, 'Ângela Müller', 4, NULL, NULL, NULL, NULL, NULL, 2),
                   (250, 'ÉLCIO', NULL, NULL, '/fotos/elcio.png', '', 0, '1980-01-31', 1);
            INSERT INTO TBL_DIZIMOS (ID, ID_MEMBRO, DATA, FORMA, VALOR) VALUES
                (7, 10, '2024-03-10', 'DINHEIRO', 5001234), (8, 11, '2024-03-17', 'PIX', 9999999999999900);
            INSERT INTO TBL_ENTRADA_SAIDA (ID, DATA, DESCRICAO, TIPO, IDCATEGORIA, IDIGREJA, DEBITO, CREDITO, ID_DIZIMO)
            VALUES (1, '2024-03-10', 'Dízimo de: JOSÉ DA CONCEIÇÃO', 'CREDITO', 29, 1, 0, 5001234, 7),
                   (2, '2024-03-11', 'Conta de luz', 'DEBITO', 29, 2, 3456700, 0, NULL),
                   (40, '2024-03-17', 'Dízimo de: Ângela Müller', 'CREDITO', 29, 2, 0, 9999999999999900, 8);
            INSERT INTO TBL_ACESSO (USUARIO, SENHA, MEMBROS) VALUES ('Tesoureira', 'hash', 'NAO');
            INSERT INTO TBL_BENS_PATRIMONIAIS (ID, DESCRICAO, VALOR, ID_MINISTERIO, FOTO)
                VALUES (5, 'Púlpito', 12000000, 2, '/fotos/pulpito.jpg');
            INSERT INTO TBL_CRACHAS (ID, NOME, TRATAMENTO) VALUES (10, 'JOSÉ DA CONCEIÇÃO', 'IRMÃO'), (250, 'ÉLCIO', NULL);
        )"));
        return file;
    }

    // The tables of a server database (none: it is empty).
    static int tablesOf(const QString &connection)
    {
        // The connection text is parsed into a login, and a separate QPSQL connection counts the
        // tables in schema public. -1 means the text, the connection or the query failed, which
        // tells "could not look" apart from an empty database.
        ServerLogin login;
        QString error;
        EXPECT_TRUE(ServerLogin::parse(connection, &login, &error)) << qPrintable(error);
        const QString name = QStringLiteral("conta-tabelas");
        int count = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            login.applyTo(db);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"))
                    && q.next())
                    count = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return count;
    }

    QTemporaryDir dir;
    PostgresServer *server = nullptr;
};

int modeOf(const QString &file)
{
    struct stat status
    {
    };
    // Only the permission bits are kept, so 0600 means read and write for the owner alone. -1
    // means the file could not be examined.
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// The database belongs to a role of its own that is no superuser, as the
// README has it made: the schema's collation and pg_trgm need no more.
TEST_F(ServerSetup, CreatesTheChurchInAnEmptyServerDatabaseAndPointsTheSettingsAtIt)
{
    // The process id is part of the role name, so runs sharing the server do not meet each other's
    // roles.
    const QString owner = QStringLiteral("dono_%1").arg(QCoreApplication::applicationPid());
    server->execute(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(owner));
    const QString superuser = server->createDatabase();
    // The database name is the word after "dbname=", up to the next blank. For example, "host=/tmp
    // dbname=t_5 user=x" gives "t_5".
    const QString name = superuser.section(QStringLiteral("dbname="), 1).section(u' ', 0, 0);
    server->execute(QStringLiteral("postgres"),
                    QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(name, owner));
    // The session logs in as the server's superuser but acts as the owner role, so the setup has
    // only that role's rights.
    const QString connection = superuser + QStringLiteral(" options='-c role=%1'").arg(owner);

    const SetupRun run = setup({QStringLiteral("--servidor"), connection}, QStringLiteral("Pão de Ló 7"));
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.output);
    // The password given for the admin must not appear in what the setup prints.
    EXPECT_FALSE(run.output.contains(QStringLiteral("Pão de Ló 7")));

    const IniFile ini(settings());
    EXPECT_EQ(ini.readString(Section, QStringLiteral("wservidor")), connection);
    EXPECT_EQ(ini.readString(Section, QStringLiteral("wcaminho_fotos")),
              path(QStringLiteral("DataBase/Fotos/")));
    EXPECT_EQ(modeOf(settings()), 0600);
    // A server installation makes no local church file.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("DataBase/Vesmar.db"))));

    Database db(QStringLiteral("servidor-instalado"));
    ASSERT_TRUE(db.openServer(connection)) << qPrintable(db.lastError());
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT MINISTERIO FROM TBL_MINISTERIOS WHERE ID = 1")).toString(),
              QStringLiteral("MATRIZ"));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT TIPO FROM TBL_CATEGORIAS WHERE ID = 29")).toString(),
              QStringLiteral("CREDITO"));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM TBL_DADOS_IGREJA")).toInt(), 1);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM TBL_GRAU_ESCOLARIDADE")).toInt(), 10);
    // The tables must belong to the owner role, not to the login. The name is looked up in lower
    // case because PostgreSQL folds unquoted names.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT tableowner FROM pg_tables WHERE tablename = 'tbl_membros'")),
              owner);
    QSqlQuery admin(db.connection());
    ASSERT_TRUE(admin.exec(QStringLiteral("SELECT * FROM TBL_ACESSO")) && admin.next());
    // Column names come back folded to lower case on the server, so they are read that way.
    EXPECT_EQ(admin.value(QStringLiteral("usuario")).toString(), QStringLiteral("ADMIN"));
    for (const char *right : {"membros", "tratamentos", "grupos", "cadusers", "entrada", "saida"})
        EXPECT_EQ(admin.value(QLatin1String(right)).toString(), QStringLiteral("SIM")) << right;
    EXPECT_EQ(admin.value(QStringLiteral("so_consulta")).toString(), QStringLiteral("NAO"));
    EXPECT_TRUE(
        PasswordHash::verify(QStringLiteral("Pão de Ló 7"), admin.value(QStringLiteral("senha")).toString()));
    // The new database holds exactly one user.
    EXPECT_FALSE(admin.next());
    // Numbering goes on after the starting rows.
    exec(db, QStringLiteral("INSERT INTO TBL_MINISTERIOS (MINISTERIO) VALUES ('NOVA')"));
    // The starting row has ID 1, so the next number must be 2. This shows the numbering was moved
    // past the rows inserted with explicit IDs.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT max(ID) FROM TBL_MINISTERIOS")).toInt(), 2);
}

TEST_F(ServerSetup, NeverBuildsOverTablesOrAbandonsADatabaseTheSettingsName)
{
    // This database already holds one table of something else.
    const QString busy = server->createDatabase(QStringLiteral("CREATE TABLE outra_coisa (x int)"));
    const SetupRun refused = setup({QStringLiteral("--servidor"), busy}, QStringLiteral("Segredo12"));
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.output.contains(QStringLiteral("já tem tabelas e não será substituído")))
        << qPrintable(refused.output);
    // The refused run leaves that table alone, writes no settings and leaves dir empty: nothing is
    // made before the refusal.
    EXPECT_EQ(tablesOf(busy), 1);
    EXPECT_FALSE(QFile::exists(settings()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // A password never reaches the settings: the connection holding one is refused.
    const SetupRun secret =
        setup({QStringLiteral("--servidor"), busy + QStringLiteral(" password=Segredo99")},
              QStringLiteral("Segredo12"));
    // A connection text carrying a password is refused, and the password is not echoed in the
    // output.
    EXPECT_NE(secret.exitCode, 0);
    EXPECT_TRUE(secret.output.contains(QStringLiteral("não pode conter a senha")))
        << qPrintable(secret.output);
    EXPECT_FALSE(secret.output.contains(QStringLiteral("Segredo99")));
    EXPECT_FALSE(QFile::exists(settings()));

    // A folder whose settings name a church already keeps it.
    const QString file = churchFile();
    const QByteArray settingsBefore = checksum(settings());
    const QString empty = server->createDatabase();
    const SetupRun pointed = setup({QStringLiteral("--servidor"), empty}, QStringLiteral("Segredo12"));
    EXPECT_NE(pointed.exitCode, 0);
    EXPECT_TRUE(pointed.output.contains(QStringLiteral("que não será abandonado")))
        << qPrintable(pointed.output);
    EXPECT_EQ(tablesOf(empty), 0);
    EXPECT_EQ(checksum(settings()), settingsBefore);

    // Nor is a file church copied over another server's tables.
    const SetupRun copied = setup({QStringLiteral("--copiar-para-servidor"), busy});
    EXPECT_NE(copied.exitCode, 0);
    EXPECT_TRUE(copied.output.contains(QStringLiteral("já tem tabelas"))) << qPrintable(copied.output);
    EXPECT_EQ(tablesOf(busy), 1);
    EXPECT_EQ(checksum(settings()), settingsBefore);
    // The settings keep pointing at the church file.
    EXPECT_EQ(IniFile(settings()).readString(Section, QStringLiteral("wcaminho")), file);
}

TEST_F(ServerSetup, CopiesEveryRowAndSumOfAChurchFileAndThenPointsTheSettingsAtTheServer)
{
    const QString file = churchFile();
    const QByteArray fileBefore = checksum(file);
    const QString connection = server->createDatabase();

    const SetupRun run = setup({QStringLiteral("--copiar-para-servidor"), connection});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.output);
    // The copy only reads the church file; its bytes stay the same.
    EXPECT_EQ(checksum(file), fileBefore);
    const IniFile ini(settings());
    EXPECT_EQ(ini.readString(Section, QStringLiteral("wservidor")), connection);
    EXPECT_EQ(ini.readString(Section, QStringLiteral("wcaminho")), file);
    EXPECT_EQ(modeOf(settings()), 0600);

    Database source(QStringLiteral("origem"));
    ASSERT_TRUE(source.open(file, Database::Access::ReadOnly)) << qPrintable(source.lastError());
    Database target(QStringLiteral("destino"));
    ASSERT_TRUE(target.openServer(connection)) << qPrintable(target.lastError());
    // No differences between file and server in the counts and sums that ServerCopy::differences
    // compares, the two kinds of message checked at the end of this test.
    EXPECT_EQ(ServerCopy::differences(source, target), QStringList());
    EXPECT_EQ(scalar(target, QStringLiteral("SELECT count(*) FROM TBL_MEMBROS")).toInt(), 3);
    // Two users: ADMIN from the installation and the Tesoureira added in churchFile.
    EXPECT_EQ(scalar(target, QStringLiteral("SELECT count(*) FROM TBL_ACESSO")).toInt(), 2);

    // Texts arrive as they were, and the server's folded names are the file's.
    for (const char *sql :
         {"SELECT OBS FROM TBL_MEMBROS WHERE ID = 10", "SELECT FOTO FROM TBL_MEMBROS WHERE ID = 250",
          "SELECT NOME_BUSCA FROM TBL_MEMBROS WHERE ID = 10",
          "SELECT NOME_BUSCA FROM TBL_MEMBROS WHERE ID = 11",
          "SELECT USUARIO_BUSCA FROM TBL_ACESSO WHERE USUARIO = 'Tesoureira'",
          "SELECT NOME_GRUPO FROM TBL_GRUPOS WHERE ID = 4",
          "SELECT SENHA FROM TBL_ACESSO WHERE USUARIO = 'ADMIN'"})
        EXPECT_EQ(scalar(target, QLatin1String(sql)).toString(),
                  scalar(source, QLatin1String(sql)).toString())
            << sql;
    // A missing note stays NULL and an empty note stays an empty text; the copy does not merge the
    // two.
    EXPECT_TRUE(scalar(target, QStringLiteral("SELECT OBS IS NULL FROM TBL_MEMBROS WHERE ID = 11")).toBool());
    EXPECT_EQ(scalar(target, QStringLiteral("SELECT OBS FROM TBL_MEMBROS WHERE ID = 250")).toString(),
              QString());

    // Every auto-number goes on after the largest copied.
    exec(target,
         QStringLiteral("INSERT INTO TBL_ENTRADA_SAIDA (DATA, TIPO, IDCATEGORIA, IDIGREJA) "
                        "VALUES ('2024-04-01', 'CREDITO', 29, 1)"));
    // The largest copied ID is 40, so the next entry gets 41, not 4. The numbering follows the
    // largest ID, not the number of rows.
    EXPECT_EQ(scalar(target, QStringLiteral("SELECT max(ID) FROM TBL_ENTRADA_SAIDA")).toInt(), 41);
    exec(target, QStringLiteral("INSERT INTO TBL_ACESSO (USUARIO) VALUES ('PASTOR')"));
    // After the two copied users, the next user code must be 3.
    EXPECT_EQ(
        scalar(target, QStringLiteral("SELECT CODIGO FROM TBL_ACESSO WHERE USUARIO = 'PASTOR'")).toInt(), 3);

    // The check itself: an amount and a row that differ are both named.
    exec(target, QStringLiteral("UPDATE TBL_DIZIMOS SET VALOR = VALOR + 1 WHERE ID = 8"));
    exec(target, QStringLiteral("DELETE FROM TBL_CRACHAS WHERE ID = 250"));
    const QStringList found = ServerCopy::differences(source, target);
    // Deleting badge 250 leaves one badge on the server against two in the file.
    EXPECT_TRUE(found.contains(QStringLiteral("TBL_CRACHAS: 2 registros no arquivo, 1 no servidor.")))
        << qPrintable(found.join(u'\n'));
    // The file's sum is 5001234 + 9999999999999900 = 10000000005001134. Adding 1 to tithe 8 makes
    // the server's 10000000005001135. Both sums lie far beyond 32 bits, so the comparison must
    // hold them whole.
    EXPECT_TRUE(found.contains(QStringLiteral(
        "TBL_DIZIMOS, coluna VALOR: soma 10000000005001134 no arquivo, 10000000005001135 no servidor.")))
        << qPrintable(found.join(u'\n'));
}

// A file with a tithe of a member who is gone (written when the file did
// not check references): the server refuses it halfway through the copy.
TEST_F(ServerSetup, AFailureHalfwayLeavesTheServerEmptyAndTheSettingsAsTheyWere)
{
    const QString file = churchFile();
    {
        // The scope closes this connection before the file's checksum is taken.
        Database db(QStringLiteral("referencia-perdida"));
        ASSERT_TRUE(db.open(file));
        // Reference checking is switched off for this connection only, so a tithe of member 777,
        // who does not exist, can be written.
        exec(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
        exec(db,
             QStringLiteral(
                 "INSERT INTO TBL_DIZIMOS (ID, ID_MEMBRO, DATA, VALOR) VALUES (9, 777, '2024-05-01', 100)"));
    }
    const QByteArray fileBefore = checksum(file);
    const QByteArray settingsBefore = checksum(settings());
    const QString connection = server->createDatabase();

    // The file is named explicitly here as the third argument.
    const SetupRun run = setup({QStringLiteral("--copiar-para-servidor"), connection, file});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains(
        QStringLiteral("A tabela TBL_DIZIMOS não pôde ser copiada, e nada ficou no servidor")))
        << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QStringLiteral("aponta para um registro que não existe mais")))
        << qPrintable(run.output);
    // No table is left on the server, so the failed copy took back everything it had made.
    EXPECT_EQ(tablesOf(connection), 0);
    EXPECT_EQ(checksum(settings()), settingsBefore);
    EXPECT_EQ(checksum(file), fileBefore);

    // Mended, the same file goes over into the same database.
    {
        Database db(QStringLiteral("conserto"));
        ASSERT_TRUE(db.open(file));
        exec(db, QStringLiteral("DELETE FROM TBL_DIZIMOS WHERE ID = 9"));
    }
    // The same database is accepted again, because the failure left it without tables.
    const SetupRun again = setup({QStringLiteral("--copiar-para-servidor"), connection, file});
    EXPECT_EQ(again.exitCode, 0) << qPrintable(again.output);
}

TEST_F(ServerSetup, AnOlderFileIsUpgradedOnAPrivateCopyAndItselfLeftAsItWas)
{
    const QString file = path(QStringLiteral("Antiga.db"));
    // A file in the older layout with these rows, including a NULL debit and members without
    // NOME_BUSCA.
    writeVersion1ChurchDatabase(file, QStringLiteral(R"(
        INSERT INTO TBL_MEMBROS (ID, NOME, ATIVO) VALUES (1, 'ANA', NULL), (2, 'BETO', 1);
        INSERT INTO TBL_ACESSO (CODIGO, USUARIO) VALUES (1, 'JOSÉ');
        INSERT INTO TBL_DIZIMOS (ID, ID_MEMBRO, DATA, FORMA, VALOR) VALUES (7, 2, '2024-03-10', 'DINHEIRO', 500000);
        INSERT INTO TBL_ENTRADA_SAIDA (ID, DATA, DESCRICAO, TIPO, IDCATEGORIA, IDIGREJA, DEBITO, CREDITO)
            VALUES (1, '2024-03-10', 'Dízimo de: BETO', 'CREDITO', 29, 1, NULL, 500000);
    )"));
    const QByteArray before = checksum(file);
    // The folder is listed before the run. Afterwards, only the settings file may be new, so an
    // upgraded copy left beside the file would show here.
    const QStringList folderBefore = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString connection = server->createDatabase();

    const SetupRun run = setup({QStringLiteral("--copiar-para-servidor"), connection, file});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.output);
    EXPECT_EQ(checksum(file), before);
    QStringList folderAfter = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    folderAfter.removeAll(QStringLiteral("Vesmar.ini"));
    EXPECT_EQ(folderAfter, folderBefore) << "no upgrade copy beside the file";

    Database target(QStringLiteral("destino-v1"));
    ASSERT_TRUE(target.openServer(connection)) << qPrintable(target.lastError());
    // The upgrade fills NOME_BUSCA, so the server must hold the folded names "ana" and "beto" in
    // ID order.
    EXPECT_EQ(
        scalar(target, QStringLiteral("SELECT string_agg(NOME_BUSCA, ',' ORDER BY ID) FROM TBL_MEMBROS")),
        QStringLiteral("ana,beto"));
    // In SQL, a sum over NULLs only is NULL, and so is NULL subtracted from anything. 500000
    // therefore comes out only if the old NULL debit arrived as 0.
    EXPECT_EQ(scalar(target, QStringLiteral("SELECT sum(CREDITO) - sum(DEBITO) FROM TBL_ENTRADA_SAIDA"))
                  .toLongLong(),
              500000);
    EXPECT_EQ(IniFile(settings()).readString(Section, QStringLiteral("wservidor")), connection);
}

} // namespace

namespace {

// What the README has a church do with its server database: copy it with
// pg_dump and bring it back with pg_restore into a new database of its
// role, and give the card printer a role that may only read.
TEST_F(ServerSetup, ADumpRestoresWholeAndTheReadersRoleOnlyReads)
{
    const QString file = churchFile();
    const QString owner = QStringLiteral("igreja_%1").arg(QCoreApplication::applicationPid());
    server->execute(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(owner));
    // Each call makes a fresh server database and hands it to the owner role. It returns the
    // connection text as made, still logging in as the superuser.
    const auto ownedDatabase = [&] {
        QString made = server->createDatabase();
        const QString name = made.section(QStringLiteral("dbname="), 1).section(u' ', 0, 0);
        server->execute(QStringLiteral("postgres"),
                        QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(name, owner));
        return made;
    };
    const QString asOwner = QStringLiteral(" options='-c role=%1'").arg(owner);
    // The copy is made acting as the owner, so the tables to be dumped belong to that role.
    const QString original = ownedDatabase() + asOwner;
    ASSERT_EQ(setup({QStringLiteral("--copiar-para-servidor"), original}).exitCode, 0);

    const QString dump = path(QStringLiteral("igreja.dump"));
    const QString restored = ownedDatabase();
    // pg_dump writes the database in custom format. pg_restore loads it with --no-owner and
    // --role, so the restored objects belong to the owner, and --exit-on-error makes any failure
    // end the run with a non-zero code.
    for (const QStringList &command :
         {QStringList{QStringLiteral("pg_dump"), QStringLiteral("--format=custom"),
                      QStringLiteral("--file=") + dump, original},
          QStringList{QStringLiteral("pg_restore"), QStringLiteral("--no-owner"),
                      QStringLiteral("--role=") + owner, QStringLiteral("--exit-on-error"),
                      QStringLiteral("--dbname=") + restored, dump}}) {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        // Both tools are taken from a fixed PostgreSQL bin folder, not from the PATH.
        tool.start(QStringLiteral("/usr/lib/postgresql/15/bin/") + command.first(), command.mid(1));
        ASSERT_TRUE(tool.waitForFinished(120000)) << qPrintable(command.first());
        ASSERT_EQ(tool.exitCode(), 0)
            << qPrintable(command.first()) << ": " << qPrintable(QString::fromUtf8(tool.readAll()));
    }
    Database source(QStringLiteral("arquivo-do-dump"));
    ASSERT_TRUE(source.open(file, Database::Access::ReadOnly));
    Database back(QStringLiteral("restaurado"));
    // The restored database is opened acting as the owner, the way the church would use it.
    ASSERT_TRUE(back.openServer(restored + asOwner)) << qPrintable(back.lastError());
    EXPECT_EQ(ServerCopy::differences(source, back), QStringList());
    // An unaccented search text finds the accented name. This shows the folded names and the PTBR
    // collation came back with the restore.
    EXPECT_EQ(scalar(back,
                     QStringLiteral("SELECT NOME FROM TBL_MEMBROS WHERE NOME_BUSCA LIKE '%conceicao%' "
                                    "ORDER BY NOME COLLATE PTBR LIMIT 1")),
              QStringLiteral("JOSÉ DA CONCEIÇÃO"));
    exec(back, QStringLiteral("INSERT INTO TBL_GRUPOS (NOME_GRUPO) VALUES ('NOVO')"));
    // Groups 3 and 4 were copied, so the next group gets 5: the numbering state came back too.
    EXPECT_EQ(scalar(back, QStringLiteral("SELECT ID FROM TBL_GRUPOS WHERE NOME_GRUPO = 'NOVO'")).toInt(), 5);

    // The card printer's role, as the README grants it (its login setting,
    // default_transaction_read_only, takes effect at its own logins).
    const QString reader = QStringLiteral("cartoes_%1").arg(QCoreApplication::applicationPid());
    const QString name = restored.section(QStringLiteral("dbname="), 1).section(u' ', 0, 0);
    // The reader may read every table that exists now. The default privileges also cover tables
    // the owner makes later, which TBL_NOVA below checks.
    server->execute(name,
                    QStringLiteral("CREATE ROLE %1 NOLOGIN; GRANT CONNECT ON DATABASE %2 TO %1; "
                                   "GRANT USAGE ON SCHEMA public TO %1; "
                                   "GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1; "
                                   "ALTER DEFAULT PRIVILEGES FOR ROLE %3 IN SCHEMA public "
                                   "GRANT SELECT ON TABLES TO %1")
                        .arg(reader, name, owner));
    // This table is made by the owner after the grants, so only the default privileges can let the
    // reader see it.
    exec(back, QStringLiteral("CREATE TABLE TBL_NOVA (ID bigint)"));
    Database cards(QStringLiteral("cartoes"));
    ASSERT_TRUE(cards.openServer(restored + QStringLiteral(" options='-c role=%1'").arg(reader)))
        << qPrintable(cards.lastError());
    EXPECT_EQ(scalar(cards, QStringLiteral("SELECT count(*) FROM TBL_CRACHAS")).toInt(), 2);
    // The reader gets a count, 0, from the new table instead of a permission error.
    EXPECT_EQ(scalar(cards, QStringLiteral("SELECT count(*) FROM TBL_NOVA")).toInt(), 0);
    QSqlQuery write(cards.connection());
    EXPECT_FALSE(write.exec(QStringLiteral("DELETE FROM TBL_CRACHAS")));
    // 42501 is PostgreSQL's SQLSTATE for insufficient privilege, so the delete failed for lack of
    // rights and not for some other reason.
    EXPECT_EQ(write.lastError().nativeErrorCode(), QStringLiteral("42501"))
        << qPrintable(write.lastError().text());
}

} // namespace
