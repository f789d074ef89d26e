/*
 * Tests Dataset, a cursor over a query's result on a Database that also edits rows in place. One
 * row at a time is edited or inserted, and the pending change is posted to the base table either
 * by post() or when the cursor moves. Each test gets a fresh file built from the schema below,
 * plus the `people` dataset over PESSOA in ID order. Triggers count every UPDATE and INSERT on
 * PESSOA into ESCRITAS, so a test can tell whether a write really reached the table. The tests
 * cover typed reads, named parameters, the Browse/Edit/Insert states and their signals, how a
 * written row is matched, and which result columns may be written.
 */
#include "Database.h"
#include "Dataset.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// FILA has no key and holds repeated rows, to test matching on every column. The 10-character
// limit on PESSOA.NOME provides a post refusal, and the ATIVO default shows defaults being read
// back after an insert. VALOR is stored as an integer: 12345600 reads as 1.234,56.
const char *const Tables = R"(
CREATE TABLE GRUPO (ID INTEGER PRIMARY KEY, NOME TEXT) STRICT;
CREATE TABLE PESSOA (
    ID INTEGER PRIMARY KEY,
    NOME TEXT NOT NULL CHECK (length(NOME) <= 10),
    GRUPO INTEGER,
    VALOR INTEGER,
    NASC TEXT,
    ATIVO TEXT NOT NULL DEFAULT 'SIM'
) STRICT;
CREATE TABLE FILA (ID INTEGER, NOME TEXT) STRICT;
CREATE TABLE ESCRITAS (N INTEGER) STRICT;
INSERT INTO ESCRITAS VALUES (0);
INSERT INTO GRUPO VALUES (1, 'JOVENS'), (2, 'SENHORAS');
INSERT INTO PESSOA (ID, NOME, GRUPO, VALOR, NASC) VALUES
    (1, 'Ana', 1, 12345600, '1990-05-17'),
    (2, 'Bruno', 2, NULL, NULL),
    (3, 'Carla', 1, -5000, '2001-12-31');
INSERT INTO FILA VALUES (1, 'Ana'), (3, 'Carla'), (3, 'Carla de novo');
CREATE TRIGGER CONTA_UPDATE AFTER UPDATE ON PESSOA BEGIN UPDATE ESCRITAS SET N = N + 1; END;
CREATE TRIGGER CONTA_INSERT AFTER INSERT ON PESSOA BEGIN UPDATE ESCRITAS SET N = N + 1; END;
)";

class DatasetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        createTestDatabase(dir.filePath("t.db"), QString::fromUtf8(Tables));
        // The test stops here if the file could not be opened, before `people` is used.
        ASSERT_TRUE(db.open(dir.filePath("t.db"))) << qPrintable(db.lastError());
        people.setObjectName(QStringLiteral("people"));
        people.setSql(QStringLiteral("SELECT * FROM PESSOA ORDER BY ID"));
    }

    // Returns a marker text instead of throwing when the read fails, so the mismatch appears in
    // the test's comparison output.
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(db.connection());
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<erro>");
        return q.value(0);
    }
    // Counts only writes that reached PESSOA, through the two triggers.
    int writes() { return scalar(QStringLiteral("SELECT N FROM ESCRITAS")).toInt(); }

    QTemporaryDir dir;
    Database db{QStringLiteral("dataset-test")};
    // Declared after db, so it is destroyed before the connection it reads through.
    Dataset people{&db};
};

TEST_F(DatasetTest, WalksRowsAndReadsTypedFields)
{
    // Reading a field is refused while the dataset is closed.
    EXPECT_THROW(people.value(QStringLiteral("NOME")), DatabaseError); // closed
    people.open();
    EXPECT_EQ(people.state(), Dataset::State::Browse);
    EXPECT_EQ(people.recordCount(), 3);
    EXPECT_TRUE(people.bof());
    EXPECT_FALSE(people.eof());

    QStringList names;
    // next() past the last row sets eof without leaving that row, so recNo is 2 afterwards.
    for (people.first(); !people.eof(); people.next())
        names << people.asString(QStringLiteral("nome")); // any case
    EXPECT_EQ(names, (QStringList{"Ana", "Bruno", "Carla"}));
    EXPECT_EQ(people.recNo(), 2);

    people.first();
    // The stored 12345600 counts ten-thousandths: 1234.5600 is shown with two decimals and
    // Portuguese separators.
    EXPECT_EQ(people.asMoney(QStringLiteral("VALOR")).toString(), QStringLiteral("1.234,56"));
    EXPECT_EQ(people.asDate(QStringLiteral("NASC")), QDate(1990, 5, 17));
    EXPECT_EQ(people.asInteger(QStringLiteral("GRUPO")), 1);
    people.next();
    // Bruno's NULL VALOR reads as true for isNull, as an empty string and as an invalid date.
    EXPECT_TRUE(people.isNull(QStringLiteral("VALOR")));
    EXPECT_EQ(people.asString(QStringLiteral("VALOR")), QString());
    EXPECT_FALSE(people.asDate(QStringLiteral("NASC")).isValid());
    // last() sets eof by itself, with no next() needed.
    people.last();
    EXPECT_TRUE(people.eof());
    people.prior();
    people.prior();
    // From row 2, two steps back reach row 0; the third sets bof and stays on row 0.
    people.prior();
    EXPECT_TRUE(people.bof());
    // valueAt reads another row without moving the cursor, so recNo stays 0.
    EXPECT_EQ(people.valueAt(2, QStringLiteral("NOME")).toString(), QStringLiteral("Carla"));
    EXPECT_EQ(people.recNo(), 0);
    EXPECT_THROW(people.value(QStringLiteral("NAO_EXISTE")), DatabaseError);

    // The options allow a prefix match in any case, so "car" finds Carla.
    EXPECT_TRUE(people.locate(QStringLiteral("NOME"), QStringLiteral("car"),
                              Dataset::CaseInsensitive | Dataset::PartialKey));
    EXPECT_EQ(people.recNo(), 2);
    // Without options the match is exact and case-sensitive; after a failed locate the cursor
    // stays where it was.
    EXPECT_FALSE(people.locate(QStringLiteral("NOME"), QStringLiteral("car")));
    EXPECT_EQ(people.recNo(), 2);
    EXPECT_TRUE(people.locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(people.asString(QStringLiteral("NOME")), QStringLiteral("Bruno"));

    // An empty result has no current row: fields read as NULL.
    people.close();
    // A new statement is set after close and takes effect on the next open.
    people.setSql(QStringLiteral("SELECT * FROM PESSOA WHERE ID < 0"));
    people.open();
    EXPECT_TRUE(people.isEmpty());
    EXPECT_TRUE(people.bof() && people.eof());
    // An empty result has no current row at all, so recNo is -1.
    EXPECT_EQ(people.recNo(), -1);
    EXPECT_EQ(people.asString(QStringLiteral("NOME")), QString());
}

TEST_F(DatasetTest, ParametersMustAllBeGivenWithTheirExactNames)
{
    // :WID appears twice and must receive one value. ':NAO_E_PARAMETRO' sits inside a string
    // literal, so it is text and not a parameter.
    people.setSql(
        QStringLiteral("SELECT NOME FROM PESSOA WHERE GRUPO = :WGRUPO AND (ID = :WID OR :WID IS NULL) "
                       "AND NOME <> ':NAO_E_PARAMETRO' ORDER BY ID"));
    try {
        // With no values given the open throws, and the message names the missing parameter.
        people.open();
        FAIL() << "opened with parameters missing";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral(":WGRUPO"))) << e.what();
    }
    people.setParam(QStringLiteral("WGRUPO"), 1);
    people.setParam(QStringLiteral("wid"), QVariant()); // wrong case: SQLite would take NULL silently
    try {
        people.open();
        FAIL() << "opened with a wrongly-cased parameter";
    } catch (const DatabaseError &e) {
        // The message names both the expected :WID and the wrongly cased :wid that was given.
        EXPECT_TRUE(e.message().contains(QStringLiteral(":WID"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral(":wid"))) << e.what();
    }
    // The refused opens left the dataset inactive.
    EXPECT_FALSE(people.isActive());

    // A parameter repeated in the text takes its one value everywhere;
    // values stay set for the next statement.
    people.setParam(QStringLiteral("WID"), QVariant());
    // A NULL WID makes ":WID IS NULL" true, so group 1 alone filters the rows: Ana and Carla.
    people.open();
    EXPECT_EQ(people.recordCount(), 2);
    people.setParam(QStringLiteral("WID"), 3);
    // Setting the same text again starts a fresh statement. WGRUPO keeps its value of 1, and ID 3
    // in group 1 leaves only Carla.
    people.setSql(people.sql());
    people.open();
    ASSERT_EQ(people.recordCount(), 1);
    EXPECT_EQ(people.asString(QStringLiteral("NOME")), QStringLiteral("Carla"));

    // Values that could change a statement's meaning only ever travel as data.
    Dataset search(&db);
    search.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM PESSOA WHERE NOME = :N"));
    // The text is bound as one value and compared whole against NOME, so no row matches.
    search.setParam(QStringLiteral("N"), QStringLiteral("x' OR '1'='1"));
    search.open();
    EXPECT_EQ(search.asInteger(QStringLiteral("N")), 0);

    Dataset exec(&db);
    exec.setSql(QStringLiteral("UPDATE PESSOA SET VALOR = :V WHERE GRUPO = :G"));
    // One cent is stored as 100: the two group-1 rows then sum to 200 below.
    exec.setParam(QStringLiteral("V"), Money::fromCents(1));
    exec.setParam(QStringLiteral("G"), 1);
    // Opening a statement that writes is refused before it runs.
    EXPECT_THROW(exec.open(), DatabaseError);
    // The sum is unchanged, so the refused open ran nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(VALOR) FROM PESSOA")).toLongLong(), 12345600 - 5000);
    // execSQL returns the number of rows changed: Ana and Carla, the two rows in group 1.
    EXPECT_EQ(exec.execSQL(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(VALOR) FROM PESSOA")).toLongLong(), 200);
}

TEST_F(DatasetTest, PendingRowIsPostedWhenMovingAndUnchangedRowsAreDropped)
{
    people.open();
    QSignalSpy states(&people, &Dataset::stateChanged);
    QSignalSpy changes(&people, &Dataset::dataChanged);

    // setField in Browse switches to Edit by itself and reports the changed field by name.
    people.setField(QStringLiteral("NOME"), QStringLiteral("Aninha"));
    EXPECT_EQ(people.state(), Dataset::State::Edit);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), QStringLiteral("NOME"));
    // Moving posts the pending row before leaving it.
    people.next();
    EXPECT_EQ(people.state(), Dataset::State::Browse);
    EXPECT_EQ(people.recNo(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOME FROM PESSOA WHERE ID = 1")).toString(),
              QStringLiteral("Aninha"));
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(states.count(), 2); // Edit, then Browse

    // Editing without a real change writes nothing, nor does a new row
    // left blank.
    people.edit();
    people.setField(QStringLiteral("NOME"), QStringLiteral("Bruno"));
    people.next();
    // The blank appended row counts while it is shown, and it is dropped when the cursor moves to
    // first.
    people.append();
    EXPECT_EQ(people.recordCount(), 4);
    people.first();
    EXPECT_EQ(people.recordCount(), 3);
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PESSOA")).toInt(), 3);
}

TEST_F(DatasetTest, PostTellsWhetherTheRowShownIsStored)
{
    people.open();
    // post() is true whenever the row shown matches what is stored, even with nothing to post.
    EXPECT_TRUE(people.post()) << "nothing pending: the row shown is the stored one";

    people.setField(QStringLiteral("NOME"), QStringLiteral("Aninha"));
    EXPECT_TRUE(people.post());
    people.edit();
    EXPECT_TRUE(people.post()) << "an edit without changes leaves the stored row as shown";

    people.append();
    people.setField(QStringLiteral("NOME"), QStringLiteral("Davi"));
    // A named new row is inserted, which brings the table to four rows.
    EXPECT_TRUE(people.post());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PESSOA")).toInt(), 4);

    // A new row left blank is dropped, not stored: the caller must not say
    // it was saved.
    people.append();
    // False here tells the caller the blank row was dropped, not saved.
    EXPECT_FALSE(people.post());
    EXPECT_EQ(people.state(), Dataset::State::Browse);
    EXPECT_EQ(people.recordCount(), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PESSOA")).toInt(), 4);
    EXPECT_TRUE(people.post()) << "the row shown after the drop is a stored one";
}

TEST_F(DatasetTest, CancelRestoresTheRowAsItWas)
{
    people.open();
    // Row 1 is Bruno, whose VALOR is NULL.
    people.moveTo(1);
    QSignalSpy changes(&people, &Dataset::dataChanged);
    people.setField(QStringLiteral("NOME"), QStringLiteral("Beto"));
    people.setField(QStringLiteral("VALOR"), Money::fromCents(990));
    EXPECT_TRUE(people.isModified());
    people.cancel();
    EXPECT_EQ(people.state(), Dataset::State::Browse);
    EXPECT_EQ(people.asString(QStringLiteral("NOME")), QStringLiteral("Bruno"));
    EXPECT_TRUE(people.isNull(QStringLiteral("VALOR")));
    // After cancel, dataChanged carries an empty field name, standing for every field.
    EXPECT_EQ(changes.last().at(0).toString(), QString()); // every field may have changed
    EXPECT_EQ(writes(), 0);

    // Cancelling an insert takes the new row away and goes back.
    QSignalSpy moves(&people, &Dataset::rowChanged);
    // The inserted row is placed and later taken away; rowChanged fires once going in and once
    // coming back.
    people.insert();
    people.setField(QStringLiteral("NOME"), QStringLiteral("Nova"));
    people.cancel();
    EXPECT_EQ(people.recordCount(), 3);
    EXPECT_EQ(people.recNo(), 1);
    EXPECT_EQ(people.asString(QStringLiteral("NOME")), QStringLiteral("Bruno"));
    // Two moves: one into the new row and one back to row 1.
    EXPECT_EQ(moves.count(), 2);
    EXPECT_EQ(writes(), 0);
}

TEST_F(DatasetTest, RefusedPostKeepsTheRowPendingWithWhatWasTyped)
{
    people.open();
    // The name has 20 characters, past the 10-character CHECK.
    people.setField(QStringLiteral("NOME"), QStringLiteral("Nome comprido demais"));
    EXPECT_THROW(people.post(), DatabaseError);
    EXPECT_EQ(people.state(), Dataset::State::Edit);
    EXPECT_EQ(people.asString(QStringLiteral("NOME")), QStringLiteral("Nome comprido demais"));
    // Moving away tries the post again and stays put when it fails.
    EXPECT_THROW(people.next(), DatabaseError);
    EXPECT_EQ(people.recNo(), 0);
    EXPECT_EQ(people.state(), Dataset::State::Edit);

    people.setField(QStringLiteral("NOME"), QStringLiteral("Ana Maria"));
    people.post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOME FROM PESSOA WHERE ID = 1")).toString(),
              QStringLiteral("Ana Maria"));

    // A row deleted behind our back cannot be saved over: say so.
    people.moveTo(1);
    // Row 2 is deleted through another query on the same connection, behind the dataset's back.
    ASSERT_TRUE(QSqlQuery(db.connection()).exec(QStringLiteral("DELETE FROM PESSOA WHERE ID = 2")));
    people.setField(QStringLiteral("NOME"), QStringLiteral("Bruna"));
    // Posting over the vanished row is refused, and the row stays pending.
    EXPECT_THROW(people.post(), DatabaseError);
    EXPECT_EQ(people.state(), Dataset::State::Edit);
    people.cancel();
    // Removing the vanished row is refused as well.
    EXPECT_THROW(people.remove(), DatabaseError);
}

TEST_F(DatasetTest, InsertReadsBackTheNewKeyAndDefaults)
{
    people.open();
    people.append();
    EXPECT_EQ(people.state(), Dataset::State::Insert);
    people.setField(QStringLiteral("NOME"), QStringLiteral("Davi"));
    people.setField(QStringLiteral("NASC"), QDate(2010, 2, 28));
    // "10,50" parses to 10.50, stored as 105000 ten-thousandths, as the check below reads back.
    people.setField(QStringLiteral("VALOR"), *Money::parse(u"10,50"));
    people.post();
    EXPECT_EQ(people.state(), Dataset::State::Browse);
    // SQLite assigned key 4, and the dataset read it back together with the ATIVO default.
    EXPECT_EQ(people.asInteger(QStringLiteral("ID")), 4);
    EXPECT_EQ(people.asString(QStringLiteral("ATIVO")), QStringLiteral("SIM"));
    // append put the new row at the end, index 3.
    EXPECT_EQ(people.recNo(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NASC || '|' || VALOR FROM PESSOA WHERE ID = 4")).toString(),
              QStringLiteral("2010-02-28|105000"));

    people.moveTo(0);
    // After a remove the next row takes the removed row's place, so Bruno is current.
    people.remove();
    EXPECT_EQ(people.recordCount(), 3);
    EXPECT_EQ(people.asString(QStringLiteral("NOME")), QStringLiteral("Bruno"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PESSOA WHERE ID = 1")).toInt(), 0);
    people.last();
    // Removing the last row moves the cursor to the new last row, index 1.
    people.remove();
    EXPECT_EQ(people.recNo(), 1);
}

TEST_F(DatasetTest, JoinedColumnsAreNamedByTableAndOnlyTheBaseTableIsWritten)
{
    // The LEFT JOIN gives two columns named NOME. PESSOA is the base table, the one rows are
    // written to.
    people.setSql(
        QStringLiteral("SELECT PESSOA.*, GRUPO.NOME FROM (PESSOA LEFT JOIN GRUPO ON PESSOA.GRUPO = GRUPO.ID) "
                       "ORDER BY PESSOA.ID"));
    people.open();
    // Only the repeated NOME is qualified by table; every other column keeps its plain name.
    EXPECT_EQ(people.fieldNames(),
              (QStringList{"ID", "PESSOA.NOME", "GRUPO", "VALOR", "NASC", "ATIVO", "GRUPO.NOME"}));
    EXPECT_EQ(people.asString(QStringLiteral("GRUPO.NOME")), QStringLiteral("JOVENS"));
    // A column read from a joined table cannot be written, and setField on it throws.
    EXPECT_FALSE(people.isFieldWritable(QStringLiteral("GRUPO.NOME")));
    EXPECT_THROW(people.setField(QStringLiteral("GRUPO.NOME"), QStringLiteral("X")), DatabaseError);

    people.setField(QStringLiteral("PESSOA.NOME"), QStringLiteral("Ana Paula"));
    people.setField(QStringLiteral("GRUPO"), 2);
    // Both changes go to PESSOA row 1, and GRUPO's row stays as it was.
    people.post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOME || GRUPO FROM PESSOA WHERE ID = 1")).toString(),
              QStringLiteral("Ana Paula2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOME FROM GRUPO WHERE ID = 1")).toString(),
              QStringLiteral("JOVENS"));

    // Inside nested joins SQLite renames repeated columns; they keep their
    // names here, told apart by table where the result repeats them.
    Dataset nested(&db);
    // The parentheses make SQLite rename repeated columns inside the nested join; the dataset is
    // expected to keep their plain names.
    nested.setSql(
        QStringLiteral("SELECT PESSOA.NOME, GRUPO.NOME FROM GRUPO INNER JOIN ((FILA INNER JOIN PESSOA "
                       "ON FILA.ID = PESSOA.ID)) ON GRUPO.ID = PESSOA.GRUPO ORDER BY FILA.NOME"));
    nested.open();
    EXPECT_EQ(nested.fieldNames(), (QStringList{"PESSOA.NOME", "GRUPO.NOME"}));
    // Ana now belongs to group 2 (SENHORAS) after the post above, and she sorts first by
    // FILA.NOME.
    EXPECT_EQ(nested.asString(QStringLiteral("GRUPO.NOME")), QStringLiteral("SENHORAS")); // Ana, moved above

    // Results that are no table's rows cannot be edited.
    for (const char *sql :
         {"SELECT GRUPO, COUNT(*) AS N FROM PESSOA GROUP BY GRUPO", "SELECT DISTINCT GRUPO FROM PESSOA"}) {
        Dataset totals(&db);
        totals.setSql(QString::fromUtf8(sql));
        totals.open();
        // Grouped and distinct rows match no single table row, so edit() throws.
        EXPECT_THROW(totals.edit(), DatabaseError) << sql;
    }
}

TEST_F(DatasetTest, TableWithoutKeyIsMatchedOnEveryColumn)
{
    Dataset queue(&db);
    // A table name instead of SQL; since FILA has no key, rows are matched on all their columns.
    queue.setTableName(QStringLiteral("FILA"));
    queue.open();
    ASSERT_EQ(queue.recordCount(), 3);
    // Row 2 is 'Carla de novo'; renaming it must leave the other ID-3 row alone.
    queue.moveTo(2);
    queue.setField(QStringLiteral("NOME"), QStringLiteral("Carla B"));
    queue.post();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT group_concat(NOME, '/') FROM (SELECT NOME FROM FILA ORDER BY rowid)"))
            .toString(),
        QStringLiteral("Ana/Carla/Carla B"));
    queue.moveTo(1);
    // Row 1 is the plain 'Carla', and only that row is deleted.
    queue.remove();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT group_concat(NOME, '/') FROM (SELECT NOME FROM FILA ORDER BY rowid)"))
            .toString(),
        QStringLiteral("Ana/Carla B"));
}

// The same member queued twice gives two identical rows: changing or
// deleting the one in hand touches that one only, so the rows held here
// keep matching the table.
TEST_F(DatasetTest, IdenticalRowsWithoutKeyChangeOneAtATime)
{
    // Two fully identical rows: matching on every column alone would touch both.
    ASSERT_TRUE(
        QSqlQuery(db.connection()).exec(QStringLiteral("INSERT INTO FILA VALUES (5, 'Davi'), (5, 'Davi')")));
    const auto stored = [&] {
        return scalar(QStringLiteral(
                          "SELECT group_concat(NOME, '/') FROM (SELECT NOME FROM FILA ORDER BY NOME)"))
            .toString();
    };
    Dataset queue(&db);
    queue.setTableName(QStringLiteral("FILA"));
    queue.open();
    ASSERT_EQ(queue.recordCount(), 5);

    queue.moveTo(4);
    // Only one of the two Davis is renamed; the stored list shows both Davi and Davi B.
    queue.setField(QStringLiteral("NOME"), QStringLiteral("Davi B"));
    queue.post();
    EXPECT_EQ(stored(), QStringLiteral("Ana/Carla/Carla de novo/Davi/Davi B"));

    queue.moveTo(3);
    // Row 3 is the remaining Davi; removing it leaves Davi B and the table in step with the
    // dataset.
    queue.remove();
    EXPECT_EQ(queue.recordCount(), 4);
    EXPECT_EQ(stored(), QStringLiteral("Ana/Carla/Carla de novo/Davi B"));
}

TEST_F(DatasetTest, TableFlavourListsTheWholeTableInKeyOrderAndEditsIt)
{
    // Key 0 is added after the others, yet sorts first because the table is listed in key order.
    ASSERT_TRUE(QSqlQuery(db.connection()).exec(QStringLiteral("INSERT INTO GRUPO VALUES (0, 'CRIANÇAS')")));
    Dataset groups(&db);
    groups.setTableName(QStringLiteral("GRUPO"));
    groups.open();
    // A table-based dataset keeps its SQL text empty.
    EXPECT_EQ(groups.sql(), QString());
    EXPECT_EQ(groups.asString(QStringLiteral("NOME")), QStringLiteral("CRIANÇAS"));
    groups.last();
    // The last row is ID 2, SENHORAS. The change is posted when the cursor moves to first.
    groups.setField(QStringLiteral("NOME"), QStringLiteral("IRMÃS"));
    groups.first();
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOME FROM GRUPO WHERE ID = 2")).toString(),
              QStringLiteral("IRMÃS"));
}

TEST_F(DatasetTest, EditingAnEmptyResultTypesItsFirstRow)
{
    people.setSql(QStringLiteral("SELECT * FROM PESSOA WHERE ID < 0"));
    people.open();
    // setField on an empty result starts a new row in Insert state rather than failing.
    people.setField(QStringLiteral("NOME"), QStringLiteral("Eva"));
    EXPECT_EQ(people.state(), Dataset::State::Insert);
    people.post();
    EXPECT_EQ(people.recordCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PESSOA WHERE NOME = 'Eva'")).toInt(), 1);
}

// Two users hold the same rows: a save never silently replaces what the
// other saved since the row was read.
TEST_F(DatasetTest, ARowChangedOrDeletedByAnotherUserIsReportedNotOverwritten)
{
    // The text the stale-row refusal is expected to carry.
    const QString stale =
        QStringLiteral("O registro foi alterado ou excluído por outro usuário. Atualize e tente novamente.");
    // A second connection on the same file stands for the other user.
    Database otherConnection{QStringLiteral("outro-usuario")};
    ASSERT_TRUE(otherConnection.open(dir.filePath("t.db")));
    Dataset other(&otherConnection);
    other.setSql(QStringLiteral("SELECT * FROM PESSOA ORDER BY ID"));
    people.open();
    other.open();

    // The other user renames Ana first: renaming her here is refused, the
    // typed value stays pending, the other user's name stays stored.
    other.setField(QStringLiteral("NOME"), QStringLiteral("Ana Maria"));
    // The other user stores the rename first, so people now holds an old copy of row 1.
    other.post();
    people.setField(QStringLiteral("NOME"), QStringLiteral("Aninha"));
    try {
        // The stored name no longer matches what people read, so the rename is refused instead of
        // overwriting.
        people.post();
        ADD_FAILURE() << "post accepted";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.userMessage(), stale);
    }
    EXPECT_EQ(people.state(), Dataset::State::Edit);
    EXPECT_EQ(people.asString(QStringLiteral("NOME")), QStringLiteral("Aninha"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOME FROM PESSOA WHERE ID = 1")).toString(),
              QStringLiteral("Ana Maria"));
    // cancel drops the refused name; people still shows the old one.
    people.cancel();

    // A column the other user did not touch can still be saved.
    people.setField(QStringLiteral("GRUPO"), 2);
    // Accepted even though people still shows the old name. The refusal only concerns changed
    // columns, and the stored name stays as the other user saved it.
    people.post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOME || GRUPO FROM PESSOA WHERE ID = 1")).toString(),
              QStringLiteral("Ana Maria2"));

    // Deleting a row the other user changed, or deleted, is refused too.
    other.next();
    // The other user changes Bruno's VALOR, which people has not seen.
    other.setField(QStringLiteral("VALOR"), 100);
    other.post();
    people.next();
    // Removing Bruno is refused, since his stored row no longer matches what people read.
    EXPECT_THROW(people.remove(), DatabaseError);
    other.remove();
    people.setField(QStringLiteral("NOME"), QStringLiteral("Bruno B"));
    // Bruno was deleted by the other user; posting or removing his row is refused.
    EXPECT_THROW(people.post(), DatabaseError);
    people.cancel();
    EXPECT_THROW(people.remove(), DatabaseError);
    // Ana and Carla remain, and nothing people did was written over the other user's changes.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PESSOA")).toInt(), 2);
}

// The table a row is written to is the one SQLite reads its columns from,
// whatever the statement's shape.
TEST_F(DatasetTest, TheBaseTableComesFromWhereTheColumnsAreRead)
{
    Dataset wrapped(&db);
    // The alias hides the source column; writes are expected to go to PESSOA.NOME, where SQLite
    // reads APELIDO from.
    wrapped.setSql(QStringLiteral("SELECT * FROM (SELECT ID, NOME AS APELIDO FROM PESSOA) ORDER BY ID"));
    wrapped.open();
    wrapped.setField(QStringLiteral("APELIDO"), QStringLiteral("Ana P"));
    wrapped.post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOME FROM PESSOA WHERE ID = 1")).toString(),
              QStringLiteral("Ana P"));

    // A subquery column sits beside plain PESSOA columns. The subquery is read-only, and the plain
    // columns still write to PESSOA.
    Dataset counted(&db);
    counted.setSql(
        QStringLiteral("SELECT ID, NOME, (SELECT count(*) FROM FILA WHERE FILA.ID = PESSOA.ID) AS NA_FILA "
                       "FROM PESSOA ORDER BY ID"));
    counted.open();
    // Ana (ID 1) has one entry in FILA.
    EXPECT_EQ(counted.asInteger(QStringLiteral("NA_FILA")), 1);
    EXPECT_FALSE(counted.isFieldWritable(QStringLiteral("NA_FILA")));
    // The last row is Carla, ID 3.
    counted.last();
    counted.setField(QStringLiteral("NOME"), QStringLiteral("Carla C"));
    counted.post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOME FROM PESSOA WHERE ID = 3")).toString(),
              QStringLiteral("Carla C"));
}

TEST_F(DatasetTest, AFailedOpenLeavesTheDatasetClosed)
{
    Dataset broken(&db);
    broken.setSql(QStringLiteral("SELECT * FROM PESSOA"));
    // The update table does not exist, and the open is expected to throw.
    broken.setUpdateTable(QStringLiteral("NAO_EXISTE"));
    EXPECT_THROW(broken.open(), DatabaseError);
    // The failed open left no half-open state: the dataset is inactive, with no fields and no
    // rows.
    EXPECT_FALSE(broken.isActive());
    EXPECT_EQ(broken.fieldCount(), 0);
    EXPECT_EQ(broken.recordCount(), 0);
    // Once the table name is right, the same dataset opens normally.
    broken.setUpdateTable(QStringLiteral("PESSOA"));
    broken.open();
    EXPECT_EQ(broken.recordCount(), 3);
}

TEST_F(DatasetTest, ACheckBeforePostCanRefuseAndKeepTheRowPending)
{
    // The hook runs before any write and can refuse by throwing; a name of only spaces is refused.
    people.setBeforePost([](Dataset &row) {
        if (row.asString(QStringLiteral("NOME")).trimmed().isEmpty())
            throw DatabaseError(QStringLiteral("Informe o nome."));
    });
    people.open();
    const int before = writes();
    people.setField(QStringLiteral("NOME"), QStringLiteral("   "));
    // The move tries to post, the hook throws, and the row stays pending on row 0 with no write.
    EXPECT_THROW(people.next(), DatabaseError);
    EXPECT_EQ(people.state(), Dataset::State::Edit);
    EXPECT_EQ(people.recNo(), 0);
    EXPECT_EQ(writes(), before);
    people.setField(QStringLiteral("NOME"), QStringLiteral("Ana B"));
    people.next();
    // A valid name passes the hook, and the move writes once.
    EXPECT_EQ(writes(), before + 1);
}

TEST_F(DatasetTest, NoConnectionIsADatabaseErrorNotACrash)
{
    // Never opened, so it has no connection to run on.
    Database none(QStringLiteral("sem-conexao"));
    Dataset orphan(&none);
    orphan.setSql(QStringLiteral("SELECT 1"));
    // Both open and execSQL throw a DatabaseError rather than using the missing connection.
    EXPECT_THROW(orphan.open(), DatabaseError);
    EXPECT_THROW(orphan.execSQL(), DatabaseError);
    EXPECT_FALSE(orphan.isActive());
}

} // namespace
