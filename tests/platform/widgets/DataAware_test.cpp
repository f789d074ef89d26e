// The data-aware controls driven the way a user drives them (keys and
// clicks), over a real SQLite file, checked against what the file holds.
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBImage.h"
#include "DBLookupComboBox.h"
#include "DBMemo.h"
#include "DBNavigator.h"
#include "Database.h"
#include "Dataset.h"
#include "EnterMovesFocus.h"
#include "ZebraDelegate.h"

#include "MessageBoxAnswerer.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "FixtureDatabase.h"

#include <gtest/gtest.h>

namespace {

class DataAware : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("igreja.db"));
        ASSERT_NO_FATAL_FAILURE(createFixtureDatabase(
            path,
            {QStringLiteral("CREATE TABLE TBL_GRUPOS (ID INTEGER PRIMARY KEY, "
                            "NOME_GRUPO TEXT CHECK (length(NOME_GRUPO) <= 10)) STRICT"),
             QStringLiteral("CREATE TABLE TBL_PESSOAS (ID INTEGER PRIMARY KEY, "
                            "NOME TEXT NOT NULL CHECK (length(NOME) <= 10), CEP TEXT, "
                            "DATA_NASC TEXT, ATIVO INTEGER, GRUPO INTEGER, SEXO TEXT, OBS TEXT) STRICT"),
             QStringLiteral("INSERT INTO TBL_GRUPOS (ID, NOME_GRUPO) VALUES (1, 'JOVENS'), (2, 'CORAL')"),
             QStringLiteral("INSERT INTO TBL_PESSOAS (ID, NOME, CEP, DATA_NASC, ATIVO, GRUPO) VALUES "
                            "(1, 'ANA', '01001-000', '1980-05-17', 1, 1), "
                            "(2, 'BRUNO', NULL, NULL, 0, 2), "
                            "(3, 'CARLA', NULL, NULL, 1, NULL)")}));
        ASSERT_TRUE(database.open(path)) << database.lastError().toStdString();

        pessoas.setSql(QStringLiteral("SELECT * FROM TBL_PESSOAS ORDER BY ID"));
        pessoas.open();
        grupos.setSql(QStringLiteral("SELECT * FROM TBL_GRUPOS ORDER BY ID"));
        grupos.open();

        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : std::initializer_list<QWidget *>{nome, cep, nascimento, ativo, grupo, sexo, obs,
                                                           navigator, grid})
            layout->addWidget(w);
        nome->setCharCase(CharCase::Upper);
        nome->bind(&pessoas, QStringLiteral("NOME"));
        cep->setEditMask(QStringLiteral("00000\\-999;1;_"));
        cep->bind(&pessoas, QStringLiteral("CEP"));
        nascimento->bind(&pessoas, QStringLiteral("DATA_NASC"));
        ativo->bind(&pessoas, QStringLiteral("ATIVO"));
        grupo->setListSource(&grupos, QStringLiteral("ID"), QStringLiteral("NOME_GRUPO"));
        grupo->bind(&pessoas, QStringLiteral("GRUPO"));
        sexo->addItems({QStringLiteral("M"), QStringLiteral("F")});
        sexo->bind(&pessoas, QStringLiteral("SEXO"));
        obs->bind(&pessoas, QStringLiteral("OBS"));
        navigator->setDataset(&pessoas);
        grid->setDataset(&pessoas,
                         {{QStringLiteral("ID"), QStringLiteral("Código"), 50},
                          {QStringLiteral("NOME"), QStringLiteral("Nome"), 120}});
        EnterMovesFocus::install(&window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QVariant stored(const QString &sql)
    {
        QSqlQuery query(database.connection());
        if (!query.exec(sql) || !query.next())
            return QStringLiteral("<no row>");
        return query.value(0);
    }

    void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, text);
    }

    QTemporaryDir dir;
    QString path;
    Database database{QStringLiteral("widgets-test")};
    Dataset pessoas{&database};
    Dataset grupos{&database};
    QDialog window;
    DBEdit *nome = new DBEdit;
    DBEdit *cep = new DBEdit;
    DBDateEdit *nascimento = new DBDateEdit;
    DBCheckBox *ativo = new DBCheckBox;
    DBLookupComboBox *grupo = new DBLookupComboBox;
    DBComboBox *sexo = new DBComboBox;
    DBMemo *obs = new DBMemo;
    DBNavigator *navigator = new DBNavigator;
    DBGrid *grid = new DBGrid;
};

} // namespace

TEST_F(DataAware, ControlsShowTheCurrentRowAndFollowMoves)
{
    EXPECT_EQ(nome->text(), QStringLiteral("ANA"));
    EXPECT_EQ(cep->text(), QStringLiteral("01001-000"));
    EXPECT_EQ(nascimento->text(), QStringLiteral("17/05/1980"));
    EXPECT_TRUE(ativo->isChecked());
    EXPECT_EQ(grupo->currentText(), QStringLiteral("JOVENS"));
    EXPECT_EQ(grupos.asString(QStringLiteral("NOME_GRUPO")), QStringLiteral("JOVENS"));

    navigator->click(DBNavigator::Next);
    EXPECT_EQ(nome->text(), QStringLiteral("BRUNO"));
    EXPECT_EQ(cep->text(), QStringLiteral("-"));
    EXPECT_TRUE(nascimento->date().isNull());
    EXPECT_FALSE(ativo->isChecked());
    EXPECT_EQ(grupo->currentText(), QStringLiteral("CORAL"));
    EXPECT_EQ(grupos.recNo(), 1) << "showing a key moves the list to that row";
    EXPECT_EQ(grid->currentIndex().row(), 1);

    navigator->click(DBNavigator::Last);
    EXPECT_EQ(grupo->currentIndex(), -1) << "a member without group shows an empty box";
}

TEST_F(DataAware, TypingStartsEditAndMovingStoresThePendingRow)
{
    ASSERT_EQ(pessoas.state(), Dataset::State::Browse);
    typeInto(nome, QStringLiteral("ana maria"));
    EXPECT_EQ(nome->text(), QStringLiteral("ANA MARIA"));
    EXPECT_EQ(pessoas.state(), Dataset::State::Edit);
    EXPECT_TRUE(navigator->button(DBNavigator::Post)->isEnabled());
    EXPECT_FALSE(navigator->button(DBNavigator::Edit)->isEnabled());

    typeInto(cep, QStringLiteral("12345678"));
    nascimento->setFocus();
    nascimento->selectAll();
    QTest::keyClick(nascimento, Qt::Key_Delete);
    ativo->click();
    grupo->setFocus();
    grupo->setCurrentIndex(1);
    emit grupo->activated(1);
    sexo->setCurrentIndex(1);
    emit sexo->activated(1);

    // Picking another row in the grid stores the row being edited first.
    grid->setCurrentIndex(grid->model()->index(2, 1));
    EXPECT_EQ(pessoas.state(), Dataset::State::Browse);
    EXPECT_EQ(pessoas.recNo(), 2);
    EXPECT_EQ(nome->text(), QStringLiteral("CARLA"));

    EXPECT_EQ(stored("SELECT NOME FROM TBL_PESSOAS WHERE ID = 1").toString(), QStringLiteral("ANA MARIA"));
    EXPECT_EQ(stored("SELECT CEP FROM TBL_PESSOAS WHERE ID = 1").toString(), QStringLiteral("12345-678"));
    EXPECT_TRUE(stored("SELECT DATA_NASC FROM TBL_PESSOAS WHERE ID = 1").isNull())
        << "a cleared date is NULL";
    EXPECT_EQ(stored("SELECT ATIVO FROM TBL_PESSOAS WHERE ID = 1").toInt(), 0);
    EXPECT_EQ(stored("SELECT GRUPO FROM TBL_PESSOAS WHERE ID = 1").toInt(), 2);
    EXPECT_EQ(stored("SELECT SEXO FROM TBL_PESSOAS WHERE ID = 1").toString(), QStringLiteral("F"));
}

// A postal code typed only in part is not stored as "123-": the save is
// refused with a message, whether by the navigator or by a move in the grid,
// and goes through once the code is complete or cleared.
TEST_F(DataAware, IncompleteMaskedFieldRefusesTheSave)
{
    typeInto(cep, QStringLiteral("123"));
    EXPECT_TRUE(cep->isIncomplete());
    {
        MessageBoxAnswerer answers;
        navigator->click(DBNavigator::Post);
        grid->setCurrentIndex(grid->model()->index(2, 1));
        EXPECT_EQ(answers.texts(),
                  QStringList(2, QStringLiteral("O campo CEP está incompleto: complete-o ou apague-o.")));
    }
    EXPECT_EQ(pessoas.state(), Dataset::State::Edit);
    EXPECT_EQ(pessoas.recNo(), 0);
    EXPECT_EQ(stored("SELECT CEP FROM TBL_PESSOAS WHERE ID = 1").toString(), QStringLiteral("01001-000"));

    typeInto(cep, QString());
    navigator->click(DBNavigator::Post);
    EXPECT_TRUE(stored("SELECT CEP FROM TBL_PESSOAS WHERE ID = 1").isNull());
    typeInto(cep, QStringLiteral("12345678"));
    navigator->click(DBNavigator::Post);
    EXPECT_EQ(stored("SELECT CEP FROM TBL_PESSOAS WHERE ID = 1").toString(), QStringLiteral("12345-678"));
}

TEST_F(DataAware, DatesAreTypedDayFirstAndStoredIso)
{
    navigator->click(DBNavigator::Next);
    nascimento->setFocus();
    nascimento->setCursorPosition(0);
    QTest::keyClicks(nascimento, QStringLiteral("29022000"));
    navigator->click(DBNavigator::Post);
    EXPECT_EQ(stored("SELECT DATA_NASC FROM TBL_PESSOAS WHERE ID = 2").toString(),
              QStringLiteral("2000-02-29"));

    // An impossible date is refused when the user leaves the edit; the
    // stored date comes back.
    MessageBoxAnswerer answerer;
    nascimento->setFocus();
    nascimento->setCursorPosition(0);
    QTest::keyClicks(nascimento, QStringLiteral("31022001"));
    emit nascimento->editingFinished();
    ASSERT_EQ(answerer.texts().size(), 1);
    EXPECT_TRUE(answerer.texts()[0].contains(QStringLiteral("31/02/2001")));
    EXPECT_EQ(nascimento->text(), QStringLiteral("29/02/2000"));
}

TEST_F(DataAware, UnchangedNewRowIsDroppedAndCancelRestores)
{
    navigator->click(DBNavigator::Insert);
    EXPECT_EQ(pessoas.state(), Dataset::State::Insert);
    EXPECT_TRUE(nome->text().isEmpty());
    navigator->click(DBNavigator::Next);
    EXPECT_EQ(pessoas.state(), Dataset::State::Browse);
    EXPECT_EQ(pessoas.recordCount(), 3);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_PESSOAS").toInt(), 3);

    navigator->click(DBNavigator::First);
    typeInto(nome, QStringLiteral("OUTRA"));
    typeInto(cep, QStringLiteral("99999999"));
    navigator->click(DBNavigator::Cancel);
    EXPECT_EQ(pessoas.state(), Dataset::State::Browse);
    EXPECT_EQ(nome->text(), QStringLiteral("ANA"));
    EXPECT_EQ(cep->text(), QStringLiteral("01001-000"));
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("ANA"));
    EXPECT_EQ(stored("SELECT NOME FROM TBL_PESSOAS WHERE ID = 1").toString(), QStringLiteral("ANA"));
}

// The navigator's buttons take no focus: "Incluir" opens the new row's
// first cell in the grid, so the keys typed next reach the new row wherever
// the focus was. "Gravar" on a new row left blank says it stored nothing.
TEST_F(DataAware, InsertOpensTheNewRowInTheGridAndABlankOneIsNotDroppedSilently)
{
    nome->setFocus();
    navigator->click(DBNavigator::Insert);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->parentWidget(), grid->viewport());
    EXPECT_EQ(grid->currentIndex().row(), pessoas.recNo());
    {
        MessageBoxAnswerer answerer;
        navigator->click(DBNavigator::Post);
        EXPECT_EQ(answerer.texts(),
                  QStringList{QStringLiteral("O registro novo estava em branco e não foi gravado.")});
    }
    EXPECT_EQ(pessoas.recordCount(), 3);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_PESSOAS").toInt(), 3);

    // A read-only grid is no place to type: the focus stays where it was.
    grid->setReadOnly(true);
    nome->setFocus();
    navigator->click(DBNavigator::Insert);
    EXPECT_EQ(window.focusWidget(), nome);
    navigator->click(DBNavigator::Cancel);
}

// After "Atualize e tente novamente" (another user changed the row since it
// was read), "Cancela Editar" shows the row as that user left it.
TEST_F(DataAware, CancelAfterAnotherUsersChangeShowsThatChange)
{
    typeInto(nome, QStringLiteral("ANINHA"));
    ASSERT_TRUE(QSqlQuery(database.connection())
                    .exec(QStringLiteral("UPDATE TBL_PESSOAS SET NOME = 'ANA MARIA' WHERE ID = 1")));
    {
        MessageBoxAnswerer answerer;
        navigator->click(DBNavigator::Post);
        ASSERT_EQ(answerer.texts().size(), 1);
        EXPECT_TRUE(answerer.texts()[0].contains(QStringLiteral("Atualize e tente novamente")));
    }
    EXPECT_EQ(nome->text(), QStringLiteral("ANINHA"));
    navigator->click(DBNavigator::Cancel);
    EXPECT_EQ(pessoas.state(), Dataset::State::Browse);
    EXPECT_EQ(nome->text(), QStringLiteral("ANA MARIA"));
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("ANA MARIA"));
}

TEST_F(DataAware, RefusedPostStaysPendingWithTheDatabaseError)
{
    MessageBoxAnswerer answerer;
    typeInto(nome, QStringLiteral("NOME COMPRIDO DEMAIS"));
    navigator->click(DBNavigator::Post);

    ASSERT_EQ(answerer.texts().size(), 1);
    // The database's refusal in Portuguese, naming the column.
    EXPECT_EQ(answerer.texts()[0], QStringLiteral("O campo NOME aceita no máximo 10 caracteres."));
    EXPECT_EQ(pessoas.state(), Dataset::State::Edit);
    EXPECT_EQ(nome->text(), QStringLiteral("NOME COMPRIDO DEMAIS")) << "the typed text is not lost";

    // Moving away is refused the same way; the grid stays on the pending row.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    QApplication::processEvents();
    EXPECT_EQ(answerer.texts().size(), 2);
    EXPECT_EQ(pessoas.recNo(), 0);
    EXPECT_EQ(grid->currentIndex().row(), 0);

    typeInto(nome, QStringLiteral("ANA PAULA"));
    navigator->click(DBNavigator::Post);
    EXPECT_EQ(pessoas.state(), Dataset::State::Browse);
    EXPECT_EQ(stored("SELECT NOME FROM TBL_PESSOAS WHERE ID = 1").toString(), QStringLiteral("ANA PAULA"));
}

// What cannot be stored is not left on screen: a computed column, and an
// edit whose dataset has been closed.
TEST_F(DataAware, TypingWhereNothingCanBeStoredShowsTheStoredValueAgain)
{
    Dataset listagem{&database};
    listagem.setSql(
        QStringLiteral("SELECT ID, NOME, NOME || ' (' || ID || ')' AS ROTULO FROM TBL_PESSOAS ORDER BY ID"));
    listagem.open();
    auto *rotulo = new DBEdit;
    window.layout()->addWidget(rotulo);
    rotulo->bind(&listagem, QStringLiteral("ROTULO"));
    ASSERT_EQ(rotulo->text(), QStringLiteral("ANA (1)"));
    typeInto(rotulo, QStringLiteral("X"));
    EXPECT_EQ(rotulo->text(), QStringLiteral("ANA (1)"));
    EXPECT_EQ(listagem.state(), Dataset::State::Browse);

    pessoas.close();
    typeInto(nome, QStringLiteral("Z"));
    EXPECT_TRUE(nome->text().isEmpty());
    EXPECT_EQ(stored("SELECT NOME FROM TBL_PESSOAS WHERE ID = 1").toString(), QStringLiteral("ANA"));
}

TEST_F(DataAware, TypingIntoAnEmptyDatasetStartsItsFirstRow)
{
    QSqlQuery(database.connection()).exec(QStringLiteral("DELETE FROM TBL_PESSOAS"));
    navigator->click(DBNavigator::Refresh);
    ASSERT_TRUE(pessoas.isEmpty());
    typeInto(nome, QStringLiteral("DAVI"));
    EXPECT_EQ(pessoas.state(), Dataset::State::Insert);
    navigator->click(DBNavigator::Post);
    EXPECT_EQ(stored("SELECT NOME FROM TBL_PESSOAS").toString(), QStringLiteral("DAVI"));
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

TEST_F(DataAware, NavigatorDeleteAsksFirst)
{
    {
        MessageBoxAnswerer no({QMessageBox::No});
        navigator->click(DBNavigator::Delete);
        ASSERT_EQ(no.texts().size(), 1);
        EXPECT_EQ(no.defaults()[0], QMessageBox::Yes);
    }
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_PESSOAS").toInt(), 3);

    {
        MessageBoxAnswerer yes({QMessageBox::Yes});
        navigator->click(DBNavigator::Delete);
    }
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_PESSOAS").toInt(), 2);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(nome->text(), QStringLiteral("BRUNO"));

    // A check that refuses stops the action before anything is asked.
    navigator->setBeforeAction([](DBNavigator::Button b) {
        if (b == DBNavigator::Delete)
            throw std::runtime_error("Registro em uso.");
    });
    MessageBoxAnswerer yes({QMessageBox::Yes});
    navigator->click(DBNavigator::Delete);
    EXPECT_EQ(yes.texts(), QStringList{QStringLiteral("Registro em uso.")});
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_PESSOAS").toInt(), 2);
}

TEST_F(DataAware, NavigatorButtonsFollowPositionAndState)
{
    struct Expect
    {
        DBNavigator::Button button;
        bool enabled;
    };
    auto check = [this](std::initializer_list<Expect> expected) {
        for (const Expect &e : expected) {
            SCOPED_TRACE(int(e.button));
            EXPECT_EQ(navigator->button(e.button)->isEnabled(), e.enabled);
        }
    };
    check({{DBNavigator::First, false},
           {DBNavigator::Prior, false},
           {DBNavigator::Next, true},
           {DBNavigator::Last, true},
           {DBNavigator::Edit, true},
           {DBNavigator::Post, false},
           {DBNavigator::Cancel, false},
           {DBNavigator::Delete, true}});
    navigator->click(DBNavigator::Last);
    check({{DBNavigator::First, true}, {DBNavigator::Next, false}, {DBNavigator::Last, false}});
    navigator->click(DBNavigator::Edit);
    check({{DBNavigator::Post, true},
           {DBNavigator::Cancel, true},
           {DBNavigator::Edit, false},
           {DBNavigator::Refresh, false}});

    const QStringList hints = [this] {
        QStringList all;
        for (auto b : {DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last,
                       DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Edit, DBNavigator::Post,
                       DBNavigator::Cancel, DBNavigator::Refresh})
            all << navigator->button(b)->toolTip();
        return all;
    }();
    EXPECT_EQ(hints,
              (QStringList{"Primeiro Registro", "Registro Anterior", "Próximo Registro", "Último Registro",
                           "Incluir Registro", "Excluir Registro", "Editar Registro", "Gravar Registro",
                           "Cancela Editar", "Atualiza Dados"}));
}

// What is pasted into a text field or a grid cell stays one plain line: a
// TAB becomes a space, as every other control character does.
TEST_F(DataAware, PastedControlCharactersAreStoredAsSpaces)
{
    const char16_t *pasted[] = {u"ANA\tPAULA", u"ANA\u0001PAULA", u"ANA\r\nPAULA", u"ANA\u2028PAULA"};
    const char *expected[] = {"ANA PAULA", "ANA PAULA", "ANA  PAULA", "ANA PAULA"};
    for (std::size_t i = 0; i < std::size(pasted); ++i) {
        const QString text = QString::fromUtf16(pasted[i]);
        SCOPED_TRACE(text.toStdString());
        QGuiApplication::clipboard()->setText(text);

        pessoas.first();
        nome->setFocus();
        nome->selectAll();
        QTest::keyClick(nome, Qt::Key_V, Qt::ControlModifier);
        navigator->click(DBNavigator::Post);
        EXPECT_EQ(stored("SELECT NOME FROM TBL_PESSOAS WHERE ID = 1").toString(),
                  QString::fromUtf8(expected[i]));

        grid->setCurrentIndex(grid->model()->index(1, 1));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        navigator->click(DBNavigator::Post);
        EXPECT_EQ(stored("SELECT NOME FROM TBL_PESSOAS WHERE ID = 2").toString(),
                  QString::fromUtf8(expected[i]));
    }
}

TEST_F(DataAware, GridCellsEditTheirRow)
{
    grid->setZebra(true);
    const QModelIndex cell = grid->model()->index(1, 1);
    EXPECT_TRUE(grid->model()->setData(cell, QStringLiteral("BETO")));
    EXPECT_EQ(pessoas.recNo(), 1);
    EXPECT_EQ(nome->text(), QStringLiteral("BETO"));
    navigator->click(DBNavigator::Post);
    EXPECT_EQ(stored("SELECT NOME FROM TBL_PESSOAS WHERE ID = 2").toString(), QStringLiteral("BETO"));

    grid->setReadOnly(true);
    EXPECT_FALSE(grid->model()->flags(cell) & Qt::ItemIsEditable);
    auto *zebra = dynamic_cast<ZebraDelegate *>(grid->itemDelegate());
    ASSERT_TRUE(zebra);
    EXPECT_EQ(zebra->stripeColor(), ZebraDelegate::lightBlue());
    grid->setStripeColor(ZebraDelegate::grey());
    zebra = dynamic_cast<ZebraDelegate *>(grid->itemDelegate());
    ASSERT_TRUE(zebra);
    EXPECT_EQ(zebra->stripeColor(), ZebraDelegate::grey());
}

// Keys typed into a grid cell are in the row at once: the navigator's
// "Gravar" (which takes no focus) stores them in that row; Esc in a cell
// takes back what was typed there since.
TEST_F(DataAware, GridCellTypingReachesItsRowBeforeAnyButton)
{
    grid->setCurrentIndex(grid->model()->index(1, 1));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "BETO");
    EXPECT_EQ(pessoas.value(QStringLiteral("NOME")).toString(), QStringLiteral("BETO"));
    QTest::mouseClick(navigator->button(DBNavigator::Post), Qt::LeftButton);
    EXPECT_EQ(stored("SELECT NOME FROM TBL_PESSOAS WHERE ID = 2").toString(), QStringLiteral("BETO"));
    EXPECT_EQ(stored("SELECT group_concat(NOME) FROM TBL_PESSOAS").toString(),
              QStringLiteral("ANA,BETO,CARLA"));

    QTest::keyClicks(editor, "X");
    EXPECT_EQ(pessoas.value(QStringLiteral("NOME")).toString(), QStringLiteral("BETOX"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(pessoas.value(QStringLiteral("NOME")).toString(), QStringLiteral("BETO"));
}

TEST_F(DataAware, EnterLeavesABoundMemo)
{
    obs->setFocus();
    QTest::keyClicks(obs, QStringLiteral("linha"));
    QTest::keyClick(obs, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), obs);
    EXPECT_EQ(pessoas.asString(QStringLiteral("OBS")), QStringLiteral("linha"));
}

TEST_F(DataAware, ImageShowsTheFileTheFieldNamesInTheFolder)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("ana.png"))));
    QSqlQuery(database.connection())
        .exec(QStringLiteral("UPDATE TBL_PESSOAS SET OBS = 'ana.png' WHERE ID = 1"));
    navigator->click(DBNavigator::Refresh);

    DBImage photo;
    photo.setPathPrefix(dir.path() + QLatin1Char('/'));
    photo.bind(&pessoas, QStringLiteral("OBS"));
    EXPECT_EQ(photo.shownFile(), dir.filePath(QStringLiteral("ana.png")));
    EXPECT_FALSE(photo.pixmap().isNull());

    navigator->click(DBNavigator::Next);
    EXPECT_TRUE(photo.shownFile().isEmpty());
    EXPECT_TRUE(photo.pixmap().isNull());
}

TEST_F(DataAware, GridAmountsAlignRightOtherColumnsAsTheViewChooses)
{
    grid->setDataset(&pessoas,
                     {{QStringLiteral("NOME"), QStringLiteral("Nome"), 120},
                      {QStringLiteral("ID"), QStringLiteral("Valor"), 80, GridColumn::Kind::Money}});
    const QAbstractItemModel *model = grid->model();
    EXPECT_EQ(Qt::Alignment(model->data(model->index(0, 1), Qt::TextAlignmentRole).toInt()),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::TextAlignmentRole).isValid());
}
