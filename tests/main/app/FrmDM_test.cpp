// The data module: connecting from Vesmar.ini, the shared datasets and
// their statements against a real church database, and the age routine.
#include "FrmDM.h"
#include "ChurchOnBothBackends.h"
#include "ChurchVersion1.h"
#include "InstalledChurch.h"
#include "LoginCheck.h"
#include "NomeDeBusca.h"
#include "UpgradeProgressWindow.h"
#include "VesmarFiles.h"

#include "DateText.h"
#include "PasswordHash.h"
#include "SqlParameters.h"

#include <AppPaths.h>
#include <IniFile.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Each test gets its own temporary home: AppPaths::setHome points the program's files, such as the
// settings file, into it. TearDown sets an empty home so no later test resolves paths inside the
// removed directory.
class DataModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops before AppPaths is pointed at a directory that could not be created.
        ASSERT_TRUE(home.isValid());
        AppPaths::setHome(home.path());
    }
    void TearDown() override { AppPaths::setHome({}); }

    QTemporaryDir home;
};

TEST_F(DataModule, WithoutAUsableDatabaseItStaysUnconnectedAndCreatesNothing)
{
    const QString missing = QDir(home.path()).filePath(QStringLiteral("DataBase/igreja.mdb"));
    const QString textFile = QDir(home.path()).filePath(QStringLiteral("leiame.txt"));
    {
        QFile f(textFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("nada aqui\n");
    }
    // No settings file, an empty path, a missing file, a file of another kind.
    const QString paths[] = {QString(), QStringLiteral(""), missing, textFile};
    // The first pass runs before any settings file exists; each later pass writes the next
    // wcaminho value first.
    bool first = true;
    for (const QString &path : paths) {
        if (!first)
            IniFile(AppPaths::settingsFile())
                .writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho"), path);
        first = false;
        // The listing is taken before TDM is built, so any file or directory the failed connection
        // creates shows up as a difference.
        const QStringList before = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        TDM dm;
        EXPECT_FALSE(dm.isConnected()) << qPrintable(path);
        EXPECT_FALSE(dm.connectionError().isEmpty()) << qPrintable(path);
        // Without a connection, opening a shared dataset throws DatabaseError rather than
        // returning an empty result.
        EXPECT_THROW(dm.ADOQuery_Acesso->open(), DatabaseError);
        EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// A server named by wservidor is the church database: one that cannot be
// reached leaves the program without a connection, saying why in
// Portuguese, and the file wcaminho still names is not used in its place.
TEST_F(DataModule, AServerThatCannotBeReachedIsNotReplacedByTheFile)
{
    // The installed file stays in place while wservidor names a server on local port 1, and
    // connect_timeout limits the wait to five seconds.
    installChurchDatabase(home.path());
    IniFile(AppPaths::settingsFile())
        .writeString(QStringLiteral("BaseDados"), QStringLiteral("wservidor"),
                     QStringLiteral("host=127.0.0.1 port=1 dbname=igreja user=vesmar connect_timeout=5"));
    TDM dm;
    EXPECT_FALSE(dm.isConnected());
    // isServer is true although nothing connected, which shows the server setting was chosen over
    // the installed file.
    EXPECT_TRUE(dm.ADOConexao.isServer());
    EXPECT_TRUE(dm.connectionError().contains(QStringLiteral("Não foi possível conectar ao servidor")))
        << qPrintable(dm.connectionError());
}

TEST_F(DataModule, EveryStartingStatementRunsOnTheChurchDatabase)
{
    installChurchDatabase(home.path());
    TDM dm;
    ASSERT_TRUE(dm.isConnected()) << qPrintable(dm.connectionError());

    const QList<Dataset *> datasets = dm.findChildren<Dataset *>();
    // The count of datasets owned by TDM: adding or removing one must change this number.
    EXPECT_EQ(datasets.size(), 40);
    for (Dataset *dataset : datasets) {
        SCOPED_TRACE(qPrintable(dataset->objectName()));
        EXPECT_FALSE(dataset->isActive()); // nothing is open after creation
        const QString sql = dataset->sql();
        // Every named parameter found in the statement is bound to a null value, so it can run;
        // only acceptance of the SQL is checked, not its rows.
        for (const QString &name : NamedStatement::parse(sql).parameterNames)
            dataset->setParam(name, QVariant());
        try {
            // An empty statement or a SELECT is opened as a result set; anything else is run with
            // execSQL.
            if (sql.isEmpty() || sql.startsWith(QStringLiteral("SELECT")))
                dataset->open();
            else
                dataset->execSQL();
        } catch (const DatabaseError &e) {
            // The failure is recorded and the loop goes on, closing this dataset and trying the
            // next.
            ADD_FAILURE() << e.what();
        }
        dataset->close();
    }
}

TEST_F(DataModule, SharedListsCarryTheFieldNamesTheWindowsUse)
{
    installChurchDatabase(home.path());
    TDM dm;
    ASSERT_TRUE(dm.isConnected());

    dm.ADOQueryLocaliza->open();
    const QStringList located = dm.ADOQueryLocaliza->fieldNames();
    // Columns whose names occur in two tables come back qualified by their table, as TRATAMENTO
    // and MINISTERIO do below.
    EXPECT_EQ(located.size(), 55 + 2); // every member column, then the two names
    for (const char *name : {"ID", "NOME", "TBL_MEMBROS.TRATAMENTO", "TBL_MEMBROS.MINISTERIO",
                             "TBL_TRATAMENTOS.TRATAMENTO", "TBL_MINISTERIOS.MINISTERIO"})
        EXPECT_TRUE(located.contains(QLatin1String(name))) << name;

    dm.ADOQueryCrachas->open();
    const QStringList queue = dm.ADOQueryCrachas->fieldNames();
    for (const char *name : {"ID", "NOME", "TBL_CRACHAS.TRATAMENTO", "TBL_TRATAMENTOS.TRATAMENTO", "FOTO",
                             "MINISTERIO", "VALIDADE_CARTEIRA", "CAMPO8"})
        EXPECT_TRUE(queue.contains(QLatin1String(name))) << name;

    dm.ADOQueryParametrizado->open();
    EXPECT_EQ(dm.ADOQueryParametrizado->fieldCount(), 53);

    // The data sources are the datasets under their second name.
    EXPECT_EQ(dm.DS_Membros, dm.ADOQuery_Membros);
    EXPECT_EQ(dm.DS_DadosAcesso, dm.ADOTable_Acesso);
}

TEST_F(DataModule, LoginFindsTheUserInAnyCaseAndThePasswordIsCheckedAgainstTheHash)
{
    installChurchDatabase(home.path());
    TDM dm;
    ASSERT_TRUE(dm.isConnected());
    // Each spelling is folded by nomeDeBusca before it is bound to WUSER. The query is closed
    // first so that open runs again with the new value.
    for (const char *typed : {"ADMIN", "admin", "Admin"}) {
        dm.ADOQuery_Acesso->close();
        dm.ADOQuery_Acesso->setParam(QStringLiteral("WUSER"), nomeDeBusca(QString::fromUtf8(typed)));
        dm.ADOQuery_Acesso->open();
        ASSERT_EQ(dm.ADOQuery_Acesso->recordCount(), 1) << typed;
    }
    // The row from the last open is still current. The password check is case-sensitive, unlike
    // the user name.
    const QString stored = dm.ADOQuery_Acesso->asString(QStringLiteral("SENHA"));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("Segredo1"), stored));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("segredo1"), stored));
    // Rights are stored as the texts "SIM" and "NAO", not as booleans.
    for (const char *right : {"MEMBROS", "TRATAMENTOS", "GRUPOS", "CADUSERS", "ENTRADA", "SAIDA"})
        EXPECT_EQ(dm.ADOQuery_Acesso->asString(QLatin1String(right)), QStringLiteral("SIM")) << right;
    EXPECT_EQ(dm.ADOQuery_Acesso->asString(QStringLiteral("SO_CONSULTA")), QStringLiteral("NAO"));

    dm.ADOQuery_Acesso->close();
    // A name differing from ADMIN in one letter must find no row.
    dm.ADOQuery_Acesso->setParam(QStringLiteral("WUSER"), nomeDeBusca(QStringLiteral("ADMlN")));
    dm.ADOQuery_Acesso->open();
    EXPECT_TRUE(dm.ADOQuery_Acesso->isEmpty());
}

// A name is one user whatever its case and accents: the login finds him
// by either spelling, and a second user spelled differently is refused.
TEST_F(DataModule, UserNamesAreFoldedTheSameWayByTheLoginAndTheUniqueIndex)
{
    installChurchDatabase(home.path());
    TDM dm;
    ASSERT_TRUE(dm.isConnected());
    Dataset *users = dm.ADOTable_Acesso;
    users->open();
    users->append();
    users->setField(QStringLiteral("USUARIO"), QStringLiteral("JOSÉ"));
    // post returns true when the row is stored.
    EXPECT_TRUE(users->post());
    // Each twin folds to the same search name as JOSÉ, so the unique index rejects it. post throws
    // DatabaseError carrying a message that names the field. cancel drops the rejected row so the
    // next append starts clean.
    for (const char *twin : {"josé", "Jose", "JOSE"}) {
        users->append();
        users->setField(QStringLiteral("USUARIO"), QString::fromUtf8(twin));
        try {
            static_cast<void>(users->post());
            ADD_FAILURE() << twin << " accepted beside JOSÉ";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.userMessage(),
                      QStringLiteral("Já existe um registro com o mesmo valor no campo USUARIO."));
        }
        users->cancel();
    }
    for (const char *typed : {"JOSÉ", "jose", "José"}) {
        dm.ADOQuery_Acesso->close();
        dm.ADOQuery_Acesso->setParam(QStringLiteral("WUSER"), nomeDeBusca(QString::fromUtf8(typed)));
        dm.ADOQuery_Acesso->open();
        ASSERT_EQ(dm.ADOQuery_Acesso->recordCount(), 1) << typed;
        // The stored spelling comes back, whichever spelling was typed.
        EXPECT_EQ(dm.ADOQuery_Acesso->asString(QStringLiteral("USUARIO")), QStringLiteral("JOSÉ"));
    }
}

TEST_F(DataModule, DateAndMoneyStatementsWorkOnStoredIsoDates)
{
    installChurchDatabase(home.path());
    TDM dm;
    ASSERT_TRUE(dm.isConnected());
    QSqlQuery fill(dm.ADOConexao.connection());
    // Members 1 and 2 are active and born in May, member 3 is inactive, and member 4 is born in
    // June.
    ASSERT_TRUE(fill.exec(
        QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME, DATA_NASC, ATIVO, MINISTERIO) VALUES "
                       "(1, 'Maio Vinte', '1980-05-20', 1, 1), (2, 'Maio Dois', '1975-05-02', 1, 1), "
                       "(3, 'Maio Inativo', '1990-05-10', 0, 1), (4, 'Junho', '1990-06-01', 1, 1)")))
        << qPrintable(fill.lastError().text());
    // The amounts are stored as integers; the totals checked below show them read as
    // ten-thousandths.
    ASSERT_TRUE(fill.exec(QStringLiteral("INSERT INTO TBL_ENTRADA_SAIDA (DATA, DESCRICAO, TIPO, IDCATEGORIA, "
                                         "IDIGREJA, DEBITO, CREDITO) VALUES "
                                         "('2024-02-29', 'Oferta', 'CREDITO', 29, 1, 0, 1234500), "
                                         "('2024-03-01', 'Luz', 'DEBITO', 29, 1, 500000, 0), "
                                         "('2024-03-31', 'Agua', 'DEBITO', 29, 1, 100001, 0), "
                                         "('2024-04-01', 'Fora', 'DEBITO', 29, 1, 1, 0)")))
        << qPrintable(fill.lastError().text());

    Dataset *birthdays = dm.ADOQuery_Aniversarios;
    birthdays->setParam(QStringLiteral("pMes"), 5);
    birthdays->setParam(QStringLiteral("pIgreja"), 1);
    birthdays->open();
    QStringList names;
    for (birthdays->first(); !birthdays->eof(); birthdays->next())
        names << birthdays->asString(QStringLiteral("NOME"));
    // Only the two active May members are expected, in this order: the inactive one and the June
    // one are left out.
    EXPECT_EQ(names, (QStringList{"Maio Dois", "Maio Vinte"}));

    Dataset *entries = dm.Query_EntradaSaida;
    entries->setParam(QStringLiteral("wdataini"), QDate(2024, 3, 1));
    entries->setParam(QStringLiteral("wdatafim"), QDate(2024, 3, 31));
    entries->setParam(QStringLiteral("widigreja"), 1);
    entries->open();
    // The rows dated 03-01 and 03-31 are both in the period; those dated 02-29 and 04-01 are out.
    ASSERT_EQ(entries->recordCount(), 2); // both ends of the period count
    Money debits;
    for (entries->first(); !entries->eof(); entries->next())
        debits += entries->asMoney(QStringLiteral("DEBITO"));
    // 500000 + 100001 = 600001, which shows as 60,00 with a comma and two places.
    EXPECT_EQ(debits.toString(), QStringLiteral("60,00"));

    Dataset *general = dm.Query_EntradaSaidaGeral;
    general->setParam(QStringLiteral("wdataini"), QDate(2024, 1, 1));
    general->setParam(QStringLiteral("wdatafim"), QDate(2024, 12, 31));
    general->open();
    ASSERT_EQ(general->recordCount(), 1);
    EXPECT_EQ(general->asString(QStringLiteral("MINISTERIO")), QStringLiteral("MATRIZ"));
    // The year's four rows give one row under MATRIZ. Its SALDO is 1234500 − 500000 − 100001 − 1 =
    // 634499, shown rounded as 63,45.
    EXPECT_EQ(general->asMoney(QStringLiteral("SALDO")).toString(), QStringLiteral("63,45"));
}

TEST_F(DataModule, ARowDeletedFromTheBadgeQueueLeavesTheLookupTablesAlone)
{
    installChurchDatabase(home.path());
    TDM dm;
    ASSERT_TRUE(dm.isConnected());
    QSqlQuery fill(dm.ADOConexao.connection());
    ASSERT_TRUE(
        fill.exec(QStringLiteral("INSERT INTO TBL_TRATAMENTOS (ID, TRATAMENTO) VALUES (1, 'Irmão'); ")))
        << qPrintable(fill.lastError().text());
    ASSERT_TRUE(fill.exec(
        QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME, TRATAMENTO, MINISTERIO) VALUES (7, 'Ana', 1, 1)")))
        << qPrintable(fill.lastError().text());
    // The two badge rows are identical, ID included, so the delete below must pick one row rather
    // than every row with ID 7.
    ASSERT_TRUE(fill.exec(QStringLiteral(
        "INSERT INTO TBL_CRACHAS (ID, NOME, TRATAMENTO) VALUES (7, 'Ana', 'Irmão'), (7, 'Ana', 'Irmão')")))
        << qPrintable(fill.lastError().text());

    Dataset *queue = dm.ADOQueryCrachas;
    queue->open();
    ASSERT_EQ(queue->recordCount(), 2);
    queue->first();
    queue->remove();

    auto count = [&](const char *table) {
        QSqlQuery q(dm.ADOConexao.connection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)));
        // -1 stands for a count query that returned no row.
        return q.next() ? q.value(0).toInt() : -1;
    };
    EXPECT_EQ(count("TBL_CRACHAS"), 1);
    EXPECT_EQ(count("TBL_TRATAMENTOS"), 1);
    EXPECT_EQ(count("TBL_MEMBROS"), 1);
}

// Every table and index, by type and name, with its SQL text as SQLite
// keeps it (a rebuilt table's name comes back quoted: quotes and spacing do
// not count).
QStringList schemaOf(const QSqlDatabase &db)
{
    QStringList schema;
    QSqlQuery query(db);
    // SQLite's own internal objects are left out, and the sort keeps the list comparable between
    // two files.
    query.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                              "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name"));
    while (query.next())
        schema << QStringLiteral("%1 %2 on %3: %4")
                      .arg(query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                           query.value(3).toString().remove(u'"').simplified());
    // The application id and schema version are appended, so two files match only when both agree
    // as well.
    for (const char *pragma : {"PRAGMA application_id", "PRAGMA user_version"}) {
        query.exec(QLatin1String(pragma));
        query.next();
        schema << QStringLiteral("%1 = %2").arg(QLatin1String(pragma), query.value(0).toString());
    }
    return schema;
}

// Each transaction adds a piece to the index of three letters; a search
// reads every piece, so the program merges them when it opens the file.
TEST_F(DataModule, TheIndexOfThreeLettersInManyPiecesIsMergedWhenTheFileOpens)
{
    installChurchDatabase(home.path());
    const auto value = [](TDM &dm, const QString &sql) {
        QSqlQuery query(dm.ADOConexao.connection());
        EXPECT_TRUE(query.exec(sql) && query.next()) << qPrintable(query.lastError().text());
        return query.value(0).toInt();
    };
    // Each distinct segid in the FTS5 index shadow table is one piece.
    const QString pieces = QStringLiteral("SELECT count(DISTINCT segid) FROM TBL_MEMBROS_TRECHOS_idx");
    // The phrase "ia s" occurs in every "MARIA SILVA n" name inserted below.
    const QString found = QStringLiteral(
        "SELECT group_concat(rowid) FROM TBL_MEMBROS_TRECHOS WHERE TBL_MEMBROS_TRECHOS MATCH '\"ia s\"'");
    {
        TDM dm;
        ASSERT_TRUE(dm.isConnected()) << qPrintable(dm.connectionError());
        QSqlQuery query(dm.ADOConexao.connection());
        // FTS5 would merge a few pieces by itself as they come.
        ASSERT_TRUE(query.exec(QStringLiteral(
            "INSERT INTO TBL_MEMBROS_TRECHOS (TBL_MEMBROS_TRECHOS, rank) VALUES ('automerge', 0)")));
        // Each INSERT commits on its own, so six inserts give six pieces while automerge is 0.
        for (int id = 1; id <= 6; ++id)
            ASSERT_TRUE(query.exec(
                QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME) VALUES (%1, 'MARIA SILVA %1')").arg(id)))
                << qPrintable(query.lastError().text());
        EXPECT_EQ(value(dm, pieces), 6);
    }
    TDM dm;
    ASSERT_TRUE(dm.isConnected()) << qPrintable(dm.connectionError());
    EXPECT_EQ(value(dm, pieces), 1);
    QSqlQuery query(dm.ADOConexao.connection());
    ASSERT_TRUE(query.exec(found) && query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("1,2,3,4,5,6"));
    // The merge must leave the file consistent, not only the search result right.
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("ok"));
}

TEST_F(DataModule, AVersion1DatabaseIsCopiedAndUpgradedToTheSchemaOfANewOne)
{
    // A fresh installation gives the schema every upgraded file must have.
    QTemporaryDir fresh;
    // The schema of a newly installed file, read without changes, is what the upgraded file is
    // compared with.
    installChurchDatabase(fresh.path());
    QStringList expected;
    {
        Database db(QStringLiteral("novo"), churchDatabaseFormat());
        ASSERT_TRUE(db.open(fresh.filePath(QStringLiteral("DataBase/Vesmar.db")), Database::Access::ReadOnly))
            << qPrintable(db.lastError());
        expected = schemaOf(db.connection());
    }

    const QString path = home.filePath(QStringLiteral("Vesmar.db"));
    // The rows are chosen to need the upgrade's rules: a NULL ATIVO, three user names that fold to
    // one, a NULL DEBITO, and a ledger entry for tithe 7.
    writeVersion1ChurchDatabase(path, QStringLiteral(R"(
        INSERT INTO TBL_MEMBROS (ID, NOME, ATIVO) VALUES (1, 'ANA', NULL), (2, 'BETO', 1);
        INSERT INTO TBL_CRACHAS (ID, NOME) VALUES (2, 'BETO');
        INSERT INTO TBL_ACESSO (CODIGO, USUARIO) VALUES (1, 'JOSÉ'), (2, 'josé'), (3, 'Jose');
        INSERT INTO TBL_DIZIMOS (ID, ID_MEMBRO, DATA, FORMA, VALOR) VALUES (7, 2, '2024-03-10', 'DINHEIRO', 500000);
        INSERT INTO TBL_ENTRADA_SAIDA (ID, DATA, DESCRICAO, TIPO, IDCATEGORIA, IDIGREJA, DEBITO, CREDITO)
            VALUES (1, '2024-03-10', 'Dízimo de: BETO', 'CREDITO', 29, 1, NULL, 500000);
    )"));
    IniFile(AppPaths::settingsFile())
        .writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho"), path);
    // The upgrade is expected to leave its copy under this name beside the database.
    const QString backup = home.filePath(QStringLiteral("Vesmar-versao1.db"));

    // The card printer only reads: it says what to do and changes nothing.
    {
        // Opening through the settings read-only refuses a version 1 file with a message and makes
        // no copy, as the check after it confirms.
        Database reader(QStringLiteral("leitor"), churchDatabaseFormat());
        EXPECT_FALSE(
            VesmarFiles::ChurchDatabaseLocation::fromSettings().open(reader, Database::Access::ReadOnly));
        EXPECT_TRUE(reader.lastError().contains(
            QStringLiteral("abra o Vesmar uma vez para atualizar o banco de dados")))
            << qPrintable(reader.lastError());
        EXPECT_FALSE(QFileInfo::exists(backup));
    }

    // The window that shows the upgrade is up while it runs, and gone after.
    UpgradeProgressWindow window;
    QStringList shown;
    const UpgradeObserver showing = window.observer();
    // Wraps the window's own observer: after each progress call it records the label text, or "-"
    // when the window is hidden, and skips a text equal to the last one recorded.
    Database::setUpgradeObserver([&](const UpgradeProgress &progress) {
        showing(progress);
        const QString text = window.isVisible() ? window.findChild<QLabel *>()->text() : QStringLiteral("-");
        if (shown.isEmpty() || shown.last() != text)
            shown << text;
    });
    TDM dm;
    // Cleared right after TDM is built, so no later Database call reaches this lambda, which
    // captures locals.
    Database::setUpgradeObserver({});
    ASSERT_TRUE(dm.isConnected()) << qPrintable(dm.connectionError());
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("Atualizando o banco de dados da versão 1 para a versão %1.\n"
                                          "Guardando uma cópia do banco de dados como estava…")
                               .arg(VesmarFiles::SchemaVersion),
                           QStringLiteral("Atualizando o banco de dados da versão 1 para a versão %1.\n"
                                          "Atualizando as tabelas. Aguarde…")
                               .arg(VesmarFiles::SchemaVersion),
                           QStringLiteral("-")}));
    EXPECT_EQ(dm.ADOConexao.upgradeBackup(), backup);
    // The copy holds every member and password hash: owner-only, as the file.
    EXPECT_EQ(QFileInfo(backup).permissions(), QFileInfo(path).permissions());
    EXPECT_FALSE(QFileInfo(backup).permissions() & (QFile::ReadGroup | QFile::ReadOther));
    EXPECT_EQ(schemaOf(dm.ADOConexao.connection()), expected);

    QSqlQuery query(dm.ADOConexao.connection());
    const auto rows = [&](const QString &sql) {
        QStringList result;
        EXPECT_TRUE(query.exec(sql)) << qPrintable(query.lastError().text());
        while (query.next())
            result << query.value(0).toString();
        return result;
    };
    // The NULL ATIVO became 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT NOME || '=' || ATIVO FROM TBL_MEMBROS ORDER BY ID")),
              QStringList({"ANA=0", "BETO=1"}));
    // Names that clash after folding keep the first as is; the others get their CODIGO appended in
    // parentheses.
    EXPECT_EQ(rows(QStringLiteral("SELECT USUARIO FROM TBL_ACESSO ORDER BY CODIGO")),
              QStringList({"JOSÉ", "josé (2)", "Jose (3)"}));
    // The badge queue keeps its order as its new key.
    EXPECT_EQ(rows(QStringLiteral("SELECT ORDEM || '=' || NOME FROM TBL_CRACHAS")), QStringList({"1=BETO"}));
    // The NULL DEBITO became 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT DEBITO || '/' || CREDITO FROM TBL_ENTRADA_SAIDA")),
              QStringList({"0/500000"}));

    // The new rules hold: a tithe's credit goes with the tithe, user names
    // clash without regard to case and accents.
    ASSERT_TRUE(query.exec(QStringLiteral("UPDATE TBL_ENTRADA_SAIDA SET ID_DIZIMO = 7")));
    ASSERT_TRUE(query.exec(QStringLiteral("DELETE FROM TBL_DIZIMOS WHERE ID = 7")));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM TBL_ENTRADA_SAIDA")), QStringList({"0"}));
    // 'jose' folds to the same name as the stored JOSÉ, so the unique index refuses it.
    EXPECT_FALSE(query.exec(QStringLiteral("INSERT INTO TBL_ACESSO (USUARIO) VALUES ('jose')")));

    // The copy beside it is the old file; the reader now opens the new one.
    Database old(QStringLiteral("copia"),
                 DatabaseFormat{VesmarFiles::ApplicationId, 1, QStringLiteral("Vesmar"), {}});
    ASSERT_TRUE(old.open(backup, Database::Access::ReadOnly)) << qPrintable(old.lastError());
    QSqlQuery oldRows(old.connection());
    ASSERT_TRUE(oldRows.exec(QStringLiteral("SELECT count(*) FROM TBL_ACESSO")) && oldRows.next());
    EXPECT_EQ(oldRows.value(0).toInt(), 3);
    // The reader that refused the file before now opens it, since it is at the current version.
    Database reader(QStringLiteral("leitor-depois"), churchDatabaseFormat());
    EXPECT_TRUE(VesmarFiles::ChurchDatabaseLocation::fromSettings().open(reader, Database::Access::ReadOnly))
        << qPrintable(reader.lastError());
}

// The church's server stops while a member is being changed, and starts
// again: "Gravar" says nothing of the change was saved and keeps it typed;
// once the server answers, the same save goes through, and the login and
// the lists work again without the program being started anew.
using DataModuleOnAServer = ChurchOnBothBackends<InstalledChurch>;

// The fixture provides exec, stored and DM on an installed church database; it is parameterized by
// backend, and only Backend::Server is instantiated below.
TEST_P(DataModuleOnAServer, AServerThatStopsAndComesBackIsConnectedToAgain)
{
    exec(QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME, ATIVO) VALUES (1, 'MARIA', 1)"));
    Dataset *membro = DM->DS_Membros;
    // The statement is narrowed to the one member, so the edit and post touch only that row.
    membro->setSql(QStringLiteral("SELECT * FROM TBL_MEMBROS WHERE ID = :wID"));
    membro->setParam(QStringLiteral("wID"), 1);
    membro->open();
    membro->setField(QStringLiteral("NOME"), QStringLiteral("MARIA DA SILVA"));

    // The server is stopped while the edit is pending, so the post has to go over a dead
    // connection.
    PostgresServer::shared().shutDown();
    try {
        static_cast<void>(membro->post());
        ADD_FAILURE() << "saved with the server stopped";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral(
            "A conexão com o servidor do banco de dados foi perdida: nada desta operação foi gravado.")))
            << qPrintable(e.userMessage());
    }
    // After the failed post the dataset is still in Edit and keeps the typed name, so the same
    // post can be tried again.
    EXPECT_EQ(membro->state(), Dataset::State::Edit);
    EXPECT_EQ(membro->asString(QStringLiteral("NOME")), QStringLiteral("MARIA DA SILVA"));

    PostgresServer::shared().startAgain();
    // The same TDM reports a connection again after the restart; no new module is built.
    EXPECT_TRUE(DM->isConnected());
    EXPECT_TRUE(membro->post());
    EXPECT_EQ(stored(QStringLiteral("SELECT NOME FROM TBL_MEMBROS WHERE ID = 1")).toString(),
              QStringLiteral("MARIA DA SILVA"));
    // The login runs over the same connection and access query that the module already holds.
    const LoginResult login =
        checkLogin(DM->ADOConexao, *DM->ADOQuery_Acesso, QStringLiteral("ADMIN"), QStringLiteral("Segredo1"));
    EXPECT_EQ(login.status, LoginResult::Status::Accepted) << qPrintable(login.message);
}

// BothBackends::name gives the instance its name in test output.
INSTANTIATE_TEST_SUITE_P(Servidor, DataModuleOnAServer, ::testing::Values(Backend::Server),
                         BothBackends::name);

TEST(CalcAnos, WholeYearsBetweenTwoDates)
{
    struct Case
    {
        QDate birth;
        QDate day;
        int years;
    };
    const Case cases[] = {
        {QDate(1990, 6, 15), QDate(2024, 6, 15), 34}, // the birthday itself counts
        {QDate(1990, 6, 15), QDate(2024, 6, 14), 33}, // the day before does not
        {QDate(1990, 6, 15), QDate(2024, 5, 31), 33},
        {QDate(1990, 6, 15), QDate(2024, 7, 1), 34},
        {QDate(2000, 2, 29), QDate(2023, 2, 28), 22}, // leap-day birthday in a common year
        {QDate(2000, 2, 29), QDate(2023, 3, 1), 23},
        {QDate(2000, 2, 29), QDate(2024, 2, 29), 24},
        {QDate(2024, 6, 1), QDate(2024, 6, 1), 0},
        {QDate(2030, 5, 1), QDate(2024, 6, 1), -6}, // reversed dates follow the same rule
        {QDate(2024, 6, 2), QDate(2024, 6, 1), -1},
    };
    // The dates are printed as ISO text so a failing case names its pair.
    for (const Case &c : cases)
        EXPECT_EQ(TDM::CalcAnos(c.birth, c.day), c.years)
            << qPrintable(DateText::toIso(c.birth)) << " -> " << qPrintable(DateText::toIso(c.day));
}

} // namespace
