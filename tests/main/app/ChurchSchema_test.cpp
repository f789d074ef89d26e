// The church database's two dialects: resources/schema.sql (the embedded
// file) and resources/postgresql/schema.sql (a server) hold the same tables
// and keep the same rules, and the server's upgrade steps lead to it.
#include "BothBackends.h"
#include "Database.h"
#include "DatabaseError.h"
#include "FrmDM.h"
#include "NomeDeBusca.h"
#include "PostgresServer.h"
#include "SchemaDatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

QString serverSchema()
{
    QFile file(QStringLiteral(VESMAR_RESOURCES_DIR "/postgresql/schema.sql"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString fileSchema()
{
    QFile file(QStringLiteral(VESMAR_RESOURCES_DIR "/schema.sql"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList rows(const Database &db, const QString &sql)
{
    QSqlQuery q(db.connection());
    if (!q.exec(sql))
        return {QStringLiteral("ERRO: ") + q.lastError().text()};
    QStringList result;
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << q.value(i).toString();
        result << fields.join(u'|').toUpper();
    }
    return result;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Columns, foreign keys, value rules and indexes of every table, one line
// each, in a form both dialects can be read into.
struct Catalog
{
    QStringList columns; // TABLE|COLUMN|INTEGER/TEXT|NOTNULL|PK
    QStringList references; // TABLE|COLUMN|TABLE|COLUMN|ON DELETE
    QStringList checks; // TABLE|COLUMN_MAX_n, TABLE|COLUMN_DATA, TABLE|COLUMN_VALORES
    QStringList indexes; // TABLE|INDEX|UNIQUE, the indexes the schema creates by name
};

Catalog fileCatalog(const Database &db)
{
    Catalog catalog;
    // The index of three letters of the members' names (an FTS5 table and
    // the tables it keeps its index in) is an index, not data.
    for (const QString &table : rows(
             db,
             QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                            "AND name NOT LIKE 'TBL_MEMBROS_TRECHOS%'"))) {
        for (const QString &line : rows(db,
                                        QStringLiteral("SELECT name, type, \"notnull\", pk > 0 FROM "
                                                       "pragma_table_info('%1')")
                                            .arg(table)))
            catalog.columns << table + u'|' + line;
        for (const QString &line :
             rows(db,
                  QStringLiteral(
                      "SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list('%1')")
                      .arg(table)))
            catalog.references << table + u'|' + line;
        // The indexes of the names' last letters answer what the index of
        // three letters cannot (texts of one or two letters); a server's
        // index of three letters answers every text.
        for (const QString &line :
             rows(db,
                  QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list('%1') WHERE origin = 'c' "
                                 "AND name NOT IN ('TBL_MEMBROS_FIM_DO_NOME', 'TBL_MEMBROS_ULTIMA_LETRA')")
                      .arg(table)))
            catalog.indexes << table + u'|' + line;
        const QString sql =
            rows(db, QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = '%1'").arg(table)).value(0);
        static const QRegularExpression length(QStringLiteral("CHECK \\(LENGTH\\((\\w+)\\) <= (\\d+)\\)"));
        static const QRegularExpression date(QStringLiteral("CHECK \\((\\w+) GLOB '\\[0-9\\]"));
        static const QRegularExpression values(QStringLiteral("CHECK \\((\\w+) IN \\("));
        for (auto it = length.globalMatch(sql); it.hasNext();) {
            const auto m = it.next();
            catalog.checks << QStringLiteral("%1|%2_MAX_%3").arg(table, m.captured(1), m.captured(2));
        }
        for (auto it = date.globalMatch(sql); it.hasNext();)
            catalog.checks << QStringLiteral("%1|%2_DATA").arg(table, it.next().captured(1));
        for (auto it = values.globalMatch(sql); it.hasNext();)
            catalog.checks << QStringLiteral("%1|%2_VALORES").arg(table, it.next().captured(1));
    }
    catalog.columns = sorted(catalog.columns);
    catalog.references = sorted(catalog.references);
    catalog.checks = sorted(catalog.checks);
    catalog.indexes = sorted(catalog.indexes);
    return catalog;
}

Catalog serverCatalog(const Database &db)
{
    Catalog catalog;
    catalog.columns = sorted(rows(
        db,
        QStringLiteral("SELECT c.table_name, c.column_name, CASE c.data_type WHEN 'bigint' THEN 'INTEGER' "
                       "ELSE 'TEXT' END, "
                       "CASE c.is_nullable WHEN 'NO' THEN 1 ELSE 0 END, "
                       "CASE WHEN k.column_name IS NULL THEN 0 ELSE 1 END "
                       "FROM information_schema.columns c LEFT JOIN ("
                       "  SELECT u.table_name, u.column_name FROM information_schema.table_constraints t "
                       "  JOIN information_schema.key_column_usage u USING (constraint_name, table_name) "
                       "  WHERE t.constraint_type = 'PRIMARY KEY') k USING (table_name, column_name) "
                       "WHERE c.table_schema = 'public' AND c.table_name <> 'database_format'")));
    // A key column is NOT NULL by itself on a server; the file's says so only
    // where the schema writes it.
    for (QString &line : catalog.columns)
        if (line.endsWith(QLatin1String("|1|1")))
            line.replace(line.size() - 4, 4, QStringLiteral("|0|1"));
    catalog.references = sorted(
        rows(db,
             QStringLiteral("SELECT c.conrelid::regclass, a.attname, c.confrelid::regclass, b.attname, "
                            "CASE c.confdeltype WHEN 'a' THEN 'NO ACTION' WHEN 'r' THEN 'RESTRICT' "
                            "WHEN 'c' THEN 'CASCADE' WHEN 'n' THEN 'SET NULL' ELSE 'SET DEFAULT' END "
                            "FROM pg_constraint c "
                            "JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1] "
                            "JOIN pg_attribute b ON b.attrelid = c.confrelid AND b.attnum = c.confkey[1] "
                            "WHERE c.contype = 'f'")));
    catalog.checks =
        sorted(rows(db,
                    QStringLiteral("SELECT conrelid::regclass, conname FROM pg_constraint "
                                   "WHERE contype = 'c' AND connamespace = 'public'::regnamespace")));
    // Not those of keys and unique constraints, which the file makes
    // unnamed; TBL_MEMBROS_TRECHOS is the file's table of the same name.
    catalog.indexes = sorted(
        rows(db,
             QStringLiteral("SELECT x.indrelid::regclass, i.relname, x.indisunique::int FROM pg_index x "
                            "JOIN pg_class i ON i.oid = x.indexrelid "
                            "WHERE i.relnamespace = 'public'::regnamespace "
                            "AND i.relname <> 'tbl_membros_trechos' "
                            "AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = i.oid)")));
    return catalog;
}

TEST(ChurchSchema, TheServersTablesColumnsKeysAndRulesAreTheFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("igreja.db"));
    ASSERT_NO_FATAL_FAILURE(createSchemaDatabase(path));
    Database file(QStringLiteral("arquivo"));
    ASSERT_TRUE(file.open(path)) << qPrintable(file.lastError());

    QString connection;
    try {
        connection = PostgresServer::shared().createDatabase(serverSchema());
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }
    Database server(QStringLiteral("servidor"));
    ASSERT_TRUE(server.openServer(connection)) << qPrintable(server.lastError());

    const Catalog onFile = fileCatalog(file);
    const Catalog onServer = serverCatalog(server);
    ASSERT_GT(onFile.columns.size(), 100);
    // As text, so a failure shows the lines that differ.
    const auto text = [](const QStringList &lines) { return lines.join(u'\n').toStdString(); };
    EXPECT_EQ(text(onServer.columns), text(onFile.columns));
    EXPECT_EQ(text(onServer.references), text(onFile.references));
    EXPECT_EQ(text(onServer.checks), text(onFile.checks));
    EXPECT_EQ(text(onServer.indexes), text(onFile.indexes));
    // The file's version is the server's (openServer checked the mark).
    EXPECT_TRUE(fileSchema().contains(
        QStringLiteral("PRAGMA user_version = %1;")
            .arg(rows(server, QStringLiteral("SELECT VERSION FROM DATABASE_FORMAT")).value(0))));

    // The same starting rows, and auto-numbers that go on after them.
    for (const char *table :
         {"TBL_MINISTERIOS", "TBL_CATEGORIAS", "TBL_GRAU_ESCOLARIDADE", "TBL_DADOS_IGREJA"}) {
        const QString all = QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table));
        EXPECT_EQ(rows(server, all), rows(file, all)) << table;
    }
    for (const Database *db : {&file, &server}) {
        EXPECT_EQ(
            rows(*db,
                 QStringLiteral("INSERT INTO TBL_MINISTERIOS (MINISTERIO) VALUES ('FILIAL') RETURNING ID")),
            QStringList{QStringLiteral("2")});
        EXPECT_EQ(
            rows(*db,
                 QStringLiteral("INSERT INTO TBL_CATEGORIAS (CATEGORIA) VALUES ('OFERTAS') RETURNING ID")),
            QStringList{QStringLiteral("30")});
    }
}

// Every server database began at version 6, the first version the program
// ran on a server: the server's steps since then must bring one to exactly
// what a new one holds, schema and rows, as the file's steps do for a file.
// A change of the schema whose step was forgotten on the server, or differs
// there, shows here.
TEST(ChurchSchema, AServerDatabaseOfVersion6UpgradesToWhatANewOneHolds)
{
    QFile version6(qEnvironmentVariable("VESMAR_SOURCE_DIR")
                   + QStringLiteral("/tests/main/support/church-server-schema-v6.sql"));
    ASSERT_TRUE(version6.open(QIODevice::ReadOnly)) << qPrintable(version6.fileName());
    PostgresServer *server = nullptr;
    QString old;
    QString fresh;
    try {
        server = &PostgresServer::shared();
        old = server->createDatabase(QString::fromUtf8(version6.readAll()));
        fresh = server->createDatabase(serverSchema());
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }
    {
        Database vesmar(QStringLiteral("vesmar"), churchDatabaseFormat());
        ASSERT_TRUE(vesmar.openServer(old)) << qPrintable(vesmar.lastError());
    }
    try {
        EXPECT_EQ(server->dump(old).toStdString(), server->dump(fresh).toStdString());
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }
}

class ChurchRules : public OnBothBackends
{
protected:
    void SetUp() override
    {
        makeDatabase(fileSchema(), serverSchema());
        ASSERT_TRUE(open(db)) << qPrintable(db.lastError());
    }

    QString refusal(const QString &sql) const
    {
        QSqlQuery q(db.connection());
        return q.exec(sql) ? QString() : DatabaseError(q.lastError()).userMessage();
    }

    Database db{QStringLiteral("igreja")};
};

TEST_P(ChurchRules, NamesFoldAndSortThePortugueseWay)
{
    struct Case
    {
        int id;
        const char *name;
        const char *folded;
    };
    const Case cases[] = {
        {1, "Élcio Çaíque", "elcio caique"},
        {2, "ÁLVARO ÑANDÚ", "alvaro nandu"},
        {3, "zeca", "zeca"},
        {4, "Ægir Øster Œuvre", "ægir øster œuvre"},
        {5, "Štěpán Ÿves Žofie", "stěpan yves zofie"},
        {6, "Alberto", "alberto"},
        {7, "alberto", "alberto"},
        {8, "Ângela", "angela"},
    };
    QSqlQuery q(db.connection());
    for (const Case &c : cases) {
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME) VALUES (?, ?)")));
        q.addBindValue(c.id);
        q.addBindValue(QString::fromUtf8(c.name));
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError().text());
    }
    for (const Case &c : cases)
        EXPECT_EQ(
            rows(db, QStringLiteral("SELECT NOME_BUSCA FROM TBL_MEMBROS WHERE ID = %1").arg(c.id)).value(0),
            QString::fromUtf8(c.folded).toUpper())
            << c.name;
    // The program binds a typed name in exactly the stored form, so one
    // statement compares it with the stored column on both back ends.
    for (const Case &c : cases)
        EXPECT_EQ(nomeDeBusca(QString::fromUtf8(c.name)), QString::fromUtf8(c.folded)) << c.name;
    // A column without a stored form (the neighbourhood) is folded by FOLD()
    // in the statement: the program's function on the file, the schema's on
    // a server.
    EXPECT_EQ(rows(db,
                   QStringLiteral("SELECT ID FROM TBL_MEMBROS WHERE FOLD(NOME) LIKE FOLD('%ÇAÍ%') "
                                  "OR FOLD(NOME) LIKE FOLD('%ñanDu') ORDER BY ID")),
              (QStringList{"1", "2"}));
    ASSERT_EQ(refusal(QStringLiteral("UPDATE TBL_MEMBROS SET NOME = 'Óscar' WHERE ID = 3")), QString());
    EXPECT_EQ(rows(db, QStringLiteral("SELECT NOME_BUSCA FROM TBL_MEMBROS WHERE ID = 3")),
              QStringList{QStringLiteral("OSCAR")});

    // The register's order: the folded name, then Portuguese order.
    EXPECT_EQ(
        rows(db, QStringLiteral("SELECT ID FROM TBL_MEMBROS ORDER BY NOME_BUSCA, NOME COLLATE PTBR, ID")),
        (QStringList{"6", "7", "2", "8", "1", "3", "5", "4"}));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT ID FROM TBL_MEMBROS WHERE NOME_BUSCA LIKE 'al%' ORDER BY ID")),
              (QStringList{"2", "6", "7"}));
}

TEST_P(ChurchRules, UserNamesAreOneWhateverTheirCaseAndAccents)
{
    ASSERT_EQ(refusal(QStringLiteral("INSERT INTO TBL_ACESSO (USUARIO) VALUES ('JOSÉ')")), QString());
    for (const char *same : {"josé", "JOSE", "Jose"})
        EXPECT_EQ(refusal(QStringLiteral("INSERT INTO TBL_ACESSO (USUARIO) VALUES ('%1')")
                              .arg(QString::fromUtf8(same))),
                  QStringLiteral("Já existe um registro com o mesmo valor no campo USUARIO."))
            << same;
    EXPECT_EQ(refusal(QStringLiteral("INSERT INTO TBL_ACESSO (USUARIO) VALUES ('JOSEFA')")), QString());
    EXPECT_EQ(refusal(QStringLiteral("INSERT INTO TBL_ACESSO (USUARIO, MEMBROS) VALUES ('ANA', 'TALVEZ')")),
              QStringLiteral("O valor informado no campo MEMBROS não é aceito."));
}

// A text anywhere in the name is found through the index of three letters
// on a server too, not by reading every member; the register's list is
// read along the index of its order, not sorted.
TEST(ChurchSchema, TheServerSearchesAndListsMembersThroughItsIndexes)
{
    QString connection;
    try {
        connection = PostgresServer::shared().createDatabase(serverSchema());
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }
    Database server(QStringLiteral("servidor"));
    ASSERT_TRUE(server.openServer(connection)) << qPrintable(server.lastError());
    ASSERT_EQ(rows(server,
                   QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME) VALUES (1, 'Maria Conceição'), "
                                  "(2, 'João Conçalves') RETURNING ID"))
                  .size(),
              2);
    // A table this small would be read whole: the plan is asked for without that.
    ASSERT_EQ(rows(server, QStringLiteral("SET enable_seqscan = off")).value(0).left(4), QString());
    const QString plan = rows(server,
                              QStringLiteral("EXPLAIN SELECT ID FROM TBL_MEMBROS WHERE NOME_BUSCA LIKE "
                                             "'%conc%'"))
                             .join(u'\n');
    EXPECT_TRUE(plan.contains(QStringLiteral("TBL_MEMBROS_TRECHOS"))) << qPrintable(plan);
    EXPECT_EQ(
        rows(server, QStringLiteral("SELECT ID FROM TBL_MEMBROS WHERE NOME_BUSCA LIKE '%conc%' ORDER BY ID")),
        (QStringList{"1", "2"}));
    const QString listPlan =
        rows(server,
             QStringLiteral("EXPLAIN SELECT ID FROM TBL_MEMBROS ORDER BY NOME_BUSCA, NOME COLLATE PTBR, ID"))
            .join(u'\n');
    EXPECT_TRUE(listPlan.contains(QStringLiteral("INDEX ONLY SCAN USING TBL_MEMBROS_NOME_BUSCA")))
        << qPrintable(listPlan);
    EXPECT_FALSE(listPlan.contains(QStringLiteral("SORT"))) << qPrintable(listPlan);
}

INSTANTIATE_TEST_SUITE_P(Ambos, ChurchRules, BothBackends::all, BothBackends::name);

} // namespace
