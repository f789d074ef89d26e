// Rows of a database query as the report reads them: money columns arrive
// as exact amounts, never cut short or read as zero.
#include "DatasetRowSource.h"
#include "Decimal.h"
#include "ReportError.h"

#include "Database.h"
#include "Dataset.h"
#include "NeutralDatabase.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace report;

namespace {

// VALOR has no declared type, so it keeps whatever was written into it, as
// a column of an older file or an expression in a query would.
class DatasetSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("rows.db");
        const QString script = NeutralDatabase::marks()
            + QStringLiteral("CREATE TABLE LANCAMENTO (ID INTEGER PRIMARY KEY, VALOR, OBS TEXT);");
        QString error;
        ASSERT_TRUE(Database::createFile(
            path, script, [](Database &) {}, &error))
            << qPrintable(error);
        ASSERT_TRUE(db.open(path)) << qPrintable(db.lastError());
    }

    // The VALOR of each row, read as money by the report.
    QList<QVariant> moneyRead(const QString &values)
    {
        Dataset insert(&db);
        insert.setSql(QStringLiteral("INSERT INTO LANCAMENTO (VALOR) VALUES %1").arg(values));
        insert.execSQL();
        Dataset rows(&db);
        rows.setSql(QStringLiteral("SELECT VALOR FROM LANCAMENTO ORDER BY ID"));
        DatasetRowSource source(rows, {QStringLiteral("valor")});
        source.open();
        QList<QVariant> read;
        for (bool more = source.first(); more; more = source.next())
            read.append(source.value(QStringLiteral("VALOR")));
        return read;
    }

    QTemporaryDir dir;
    Database db{QStringLiteral("dataset-source-test")};
};

TEST_F(DatasetSource, MoneyIsExactAndFractionsOfATenThousandthRoundHalfAwayFromZero)
{
    // 0.00015 * 10000 comes out of binary floating point as 1.4999999999999998:
    // read to the digits it was written with, it is 1.5 and rounds up.
    const QList<QVariant> read = moneyRead(
        QStringLiteral("(123456789), (-5000), (NULL), ('250000'), (12345.5), (-12345.5), (12345.4), (0.4), "
                       "(1.15e4), (0.00015 * 10000), (-0.00015 * 10000)"));
    const QList<Decimal> expected{{123456789, 4}, {-5000, 4},  {},         {250000, 4},
                                  {12346, 4},     {-12346, 4}, {12345, 4}, {0, 4},
                                  {11500, 4},     {2, 4},      {-2, 4}};
    ASSERT_EQ(read.size(), expected.size());
    EXPECT_FALSE(read.at(2).isValid()) << "an empty amount stays empty, not zero";
    for (int i = 0; i < expected.size(); ++i) {
        if (i == 2)
            continue;
        ASSERT_EQ(read.at(i).metaType(), QMetaType::fromType<Decimal>()) << i;
        EXPECT_EQ(read.at(i).value<Decimal>().toString().toStdString(),
                  expected.at(i).toString().toStdString())
            << i;
    }
}

TEST_F(DatasetSource, MoneyThatIsNoNumberStopsTheReport)
{
    for (const QString &value : {QStringLiteral("'12,50'"), QStringLiteral("'abc'"), QStringLiteral("''"),
                                 QStringLiteral("X'0102'")}) {
        SCOPED_TRACE(value.toStdString());
        Dataset clear(&db);
        clear.setSql(QStringLiteral("DELETE FROM LANCAMENTO"));
        clear.execSQL();
        try {
            moneyRead(QStringLiteral("(1), (%1)").arg(value));
            ADD_FAILURE() << "read without complaint";
        } catch (const ReportError &error) {
            EXPECT_EQ(error.message(), "O campo VALOR do registro 2 não contém um valor em dinheiro válido.");
        }
    }
}

TEST_F(DatasetSource, OtherColumnsAreReadAsStored)
{
    Dataset insert(&db);
    insert.setSql(QStringLiteral("INSERT INTO LANCAMENTO (VALOR, OBS) VALUES (10000, 'oferta 12.5')"));
    insert.execSQL();
    Dataset rows(&db);
    rows.setSql(QStringLiteral("SELECT VALOR, OBS FROM LANCAMENTO"));
    DatasetRowSource source(rows);
    source.open();
    ASSERT_TRUE(source.first());
    EXPECT_EQ(source.value(QStringLiteral("VALOR")), QVariant(qlonglong(10000)));
    EXPECT_EQ(source.value(QStringLiteral("OBS")), QVariant(QStringLiteral("oferta 12.5")));
    EXPECT_FALSE(source.next());
}

} // namespace
