// The money edits and the grids' money columns, typed into key by key over a
// real SQLite file and checked against the ten-thousandths the file holds.
#include "DBGrid.h"
#include "DBMoneyEdit.h"
#include "DBNavigator.h"
#include "Database.h"
#include "Dataset.h"
#include "MoneyEdit.h"
#include "MoneyInput.h"

#include "MessageBoxAnswerer.h"

#include <QDialog>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "FixtureDatabase.h"

#include <gtest/gtest.h>

namespace {

// Part of every refusal for text that is not an amount at all; refusals are matched by contains,
// not equality.
const QString NotAnAmount = QStringLiteral("não é um valor");

TEST(MoneyInput, ReadsCentavosAndSaysWhyItRefuses)
{
    struct Case
    {
        const char *text;
        std::optional<std::int64_t> raw;
        QString error; // part of the reason, when refused
    };
    const Case cases[] = {
        {"1.234,56", 12345600, {}},
        {" 1234,5 ", 12345000, {}},
        {"10", 100000, {}},
        {"-0,01", -100, {}},
        {"R$ 10,00", 100000, {}},
        {"10,123", {}, MoneyInput::tooManyDecimalsText()},
        {"0,0001", {}, MoneyInput::tooManyDecimalsText()},
        {"1,23456", {}, MoneyInput::tooManyDecimalsText()},
        {"", {}, QStringLiteral("Informe o valor.")},
        {"   ", {}, QStringLiteral("Informe o valor.")},
        {"abc", {}, NotAnAmount},
        {"1.5", {}, NotAnAmount},
        {"10,5,3", {}, NotAnAmount},
        {"12,", {}, NotAnAmount},
        // One limit for every money field, said with the limit itself, also
        // for a number too large for any amount at all.
        {"999.999.999.999,99", 9999999999999900, {}},
        {"-999.999.999.999,99", -9999999999999900, {}},
        {"1.000.000.000.000,00", {}, MoneyInput::beyondLimitText()},
        {"-1000000000000", {}, MoneyInput::beyondLimitText()},
        {"922.337.203.685.477,58", {}, MoneyInput::beyondLimitText()},
        {"99999999999999999999", {}, MoneyInput::beyondLimitText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const auto amount = MoneyInput::parse(QString::fromUtf8(c.text), &error);
        // Presence must match before the raw value or the reason is looked at.
        ASSERT_EQ(amount.has_value(), c.raw.has_value());
        if (amount)
            EXPECT_EQ(amount->raw(), *c.raw);
        else
            EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }
}

// typingState says what a half-typed text may become. It is Intermediate when more keys can still
// make an amount ("12," or a lone "-"), and Invalid when none can: a third decimal, a letter, a
// second comma or a number past the limit. An empty field is Acceptable.
TEST(MoneyInput, TypingStatesLetOnlyAmountsGrow)
{
    const std::pair<const char *, QValidator::State> cases[] = {
        {"", QValidator::Acceptable},
        {"12,34", QValidator::Acceptable},
        {"-", QValidator::Intermediate},
        {"1.", QValidator::Intermediate},
        {"12,", QValidator::Intermediate},
        {"R$ ", QValidator::Intermediate},
        {"12,345", QValidator::Invalid},
        {"12a", QValidator::Invalid},
        {"1,2,", QValidator::Invalid},
        {"1,2345", QValidator::Invalid},
        {"999999999999,99", QValidator::Acceptable},
        {"1000000000000", QValidator::Invalid},
        {"999.999.999.999.", QValidator::Intermediate},
        {"99999999999999999999", QValidator::Invalid},
    };
    for (const auto &[text, state] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MoneyInput::typingState(QString::fromUtf8(text)), state);
    }
}

TEST(MoneyEdit, RefusesKeysThatCannotMakeAnAmountAndShowsItGrouped)
{
    QDialog window;
    auto *edit = new MoneyEdit(&window);
    auto *other = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    edit->setFocus();
    // The '7' would be a third decimal and 'x' is no digit, so both are dropped and the text stays
    // "1234,56"; typing '7' once more sets the refusal to the decimals reason.
    QTest::keyClicks(edit, "1234,567x");
    EXPECT_EQ(edit->text(), QStringLiteral("1234,56"));
    EXPECT_FALSE(edit->refusal().isEmpty());
    QTest::keyClicks(edit, "7");
    EXPECT_EQ(edit->refusal(), MoneyInput::tooManyDecimalsText());

    // The grouped display appears once focus moves to the other line edit.
    other->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("1.234,56"));
    EXPECT_EQ(edit->amount()->raw(), 12345600);

    // A cleared edit has no amount and says why; -150 cents shows as "-1,50".
    edit->clear();
    QString error;
    EXPECT_FALSE(edit->amount(&error));
    EXPECT_EQ(error, QStringLiteral("Informe o valor."));
    edit->setAmount(Money::fromCents(-150));
    EXPECT_EQ(edit->text(), QStringLiteral("-1,50"));
}

// A temporary SQLite file with row 1 holding 105000 ten-thousandths (10,50) and row 2 NULL, shown
// at once through a bound money edit, a navigator and a grid money column over the same dataset.
// Members are destroyed in reverse order, so the window and its widgets go before dizimos and
// database.
class MoneyColumn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("igreja.db"));
        ASSERT_NO_FATAL_FAILURE(createFixtureDatabase(
            path,
            {QStringLiteral("CREATE TABLE TBL_DIZIMOS (ID INTEGER PRIMARY KEY, VALOR INTEGER) STRICT"),
             QStringLiteral("INSERT INTO TBL_DIZIMOS VALUES (1, 105000), (2, NULL)")}));
        ASSERT_TRUE(database.open(path)) << database.lastError().toStdString();
        dizimos.setSql(QStringLiteral("SELECT * FROM TBL_DIZIMOS ORDER BY ID"));
        dizimos.open();

        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : std::initializer_list<QWidget *>{valor, other, navigator, grid})
            layout->addWidget(w);
        valor->bind(&dizimos, QStringLiteral("VALOR"));
        navigator->setDataset(&dizimos);
        grid->setDataset(&dizimos,
                         {{QStringLiteral("VALOR"), QStringLiteral("Valor"), 100, GridColumn::Kind::Money}});
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Reads the column straight from the file through the database's connection, so a check sees
    // what Post wrote rather than what the widgets show. A missing row or a failed query yields
    // the marker text rather than a null, so an isNull check cannot pass by accident.
    QVariant stored(int id)
    {
        QSqlQuery query(database.connection());
        if (!query.exec(QStringLiteral("SELECT VALOR FROM TBL_DIZIMOS WHERE ID = %1").arg(id))
            || !query.next())
            return QStringLiteral("<no row>");
        return query.value(0);
    }

    // Select all and Delete empty the edit first; the keys then arrive one at a time, so the
    // edit's per-key refusals apply as they would for a user.
    void retype(const char *keys)
    {
        valor->setFocus();
        valor->selectAll();
        QTest::keyClick(valor, Qt::Key_Delete);
        QTest::keyClicks(valor, keys);
    }

    QTemporaryDir dir;
    QString path;
    Database database{QStringLiteral("money-test")};
    Dataset dizimos{&database};
    QDialog window;
    DBMoneyEdit *valor = new DBMoneyEdit;
    QLineEdit *other = new QLineEdit;
    DBNavigator *navigator = new DBNavigator;
    DBGrid *grid = new DBGrid;
};

} // namespace

TEST_F(MoneyColumn, ShowsTheStoredAmountAndStoresWhatIsTypedAsTenThousandths)
{
    // 105000 ten-thousandths read as 10,50.
    EXPECT_EQ(valor->text(), QStringLiteral("10,50"));
    navigator->click(DBNavigator::Edit);
    retype("1234,5");
    // The navigator's buttons take no focus: what is typed is in the row already.
    navigator->click(DBNavigator::Post);
    // "1234,5" is 1234.50 × 10000 = 12345000.
    EXPECT_EQ(stored(1).toLongLong(), 12345000);
    other->setFocus();
    EXPECT_EQ(valor->text(), QStringLiteral("1.234,50"));

    navigator->click(DBNavigator::Edit);
    // The '9' is a third decimal and is refused, so 7,12 is stored as 71200.
    retype("7,129");
    EXPECT_EQ(valor->text(), QStringLiteral("7,12"));
    navigator->click(DBNavigator::Post);
    EXPECT_EQ(stored(1).toLongLong(), 71200);

    navigator->click(DBNavigator::Edit);
    // An emptied edit is stored as NULL, not zero.
    retype("");
    navigator->click(DBNavigator::Post);
    EXPECT_TRUE(stored(1).isNull());

    // Row 2 is NULL and shows as an empty edit.
    navigator->click(DBNavigator::Next);
    EXPECT_EQ(valor->text(), QString());
}

TEST_F(MoneyColumn, AnUnfinishedAmountIsRefusedWhenLeftAndTheStoredOneShown)
{
    MessageBoxAnswerer answerer;
    navigator->click(DBNavigator::Edit);
    // "1." passes key by key as Intermediate but is not an amount, so leaving the edit raises one
    // box with the not-an-amount reason.
    retype("1.");
    other->setFocus();
    ASSERT_EQ(answerer.texts().size(), 1);
    EXPECT_TRUE(answerer.texts()[0].contains(NotAnAmount));
    navigator->click(DBNavigator::Post);
    // "1" was an amount on its way to "1."; what is on screen is what is kept.
    EXPECT_EQ(valor->text(), QStringLiteral("1,00"));
    EXPECT_EQ(stored(1).toLongLong(), 10000);
}

TEST_F(MoneyColumn, GridMoneyCellRefusesAThirdDecimal)
{
    MessageBoxAnswerer answerer;
    navigator->click(DBNavigator::Next);
    navigator->click(DBNavigator::Edit);
    // Row 1 of the model is ID 2, the NULL row, since the query orders by ID.
    const QModelIndex cell = grid->model()->index(1, 0);
    EXPECT_FALSE(grid->model()->setData(cell, QStringLiteral("2,505")));
    EXPECT_EQ(answerer.texts(), QStringList{MoneyInput::tooManyDecimalsText()});
    // After the refusal the cell takes a valid amount; 2,50 becomes 25000.
    EXPECT_TRUE(grid->model()->setData(cell, QStringLiteral("2,50")));
    navigator->click(DBNavigator::Post);
    EXPECT_EQ(stored(2).toLongLong(), 25000);
    EXPECT_EQ(grid->model()->data(cell, Qt::DisplayRole).toString(), QStringLiteral("2,50"));
}

// Read-only is set after the dataset in one pass and before it in the other. In both passes,
// typing, F2, edit() and setData must leave no editor and no widget in the cell, the dataset in
// Browse, and row 1 at 105000.
TEST_F(MoneyColumn, ReadOnlyGridNeverWritesThroughItsCells)
{
    for (bool beforeDataset : {false, true}) {
        SCOPED_TRACE(beforeDataset);
        auto *list = new DBGrid(&window);
        window.layout()->addWidget(list);
        if (beforeDataset)
            list->setReadOnly(true);
        list->setDataset(&dizimos,
                         {{QStringLiteral("VALOR"), QStringLiteral("Valor"), 100, GridColumn::Kind::Money}});
        if (!beforeDataset)
            list->setReadOnly(true);
        list->show();

        const QModelIndex cell = list->model()->index(0, 0);
        list->setFocus();
        list->setCurrentIndex(cell);
        QTest::keyClicks(list->viewport(), "99");
        QTest::keyClick(list->viewport(), Qt::Key_F2);
        list->edit(cell);
        EXPECT_FALSE(list->isPersistentEditorOpen(cell));
        EXPECT_EQ(list->indexWidget(cell), nullptr);
        EXPECT_FALSE(list->model()->setData(cell, QStringLiteral("99,00")));
        EXPECT_EQ(dizimos.state(), Dataset::State::Browse);
        EXPECT_EQ(stored(1).toLongLong(), 105000);
        // Deleted at the end of each pass so the next pass starts with a fresh grid over the same
        // dataset.
        delete list;
    }
}
