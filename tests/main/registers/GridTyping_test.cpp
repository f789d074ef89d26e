// Typing into the registers' grids the way a secretary does: "+" on the
// navigator, the name typed straight into the new grid row, then a
// navigator button, Enter, Tab or Esc. What counts is what the church
// database holds afterwards, row by row.
#include "U_CadGrupos.h"
#include "U_CadProfissoes.h"
#include "U_CadTratamentos.h"
#include "U_DadosDaIgreja.h"
#include "UInformacaoRegistro.h"

#include "InstalledChurch.h"
#include "KeyTyping.h"
#include "MessageBoxAnswerer.h"

#include "DBEdit.h"
#include "DBGrid.h"
#include "DBNavigator.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

class GridTyping : public InstalledChurch
{
protected:
    // "ID:NAME|ID:NAME" in ID order.
    QString rows(const QString &table, const QString &column)
    {
        return stored(QStringLiteral("SELECT group_concat(ID || ':' || ifnull(%1, '<null>'), '|') FROM "
                                     "(SELECT * FROM %2 ORDER BY ID)")
                          .arg(column, table))
            .toString();
    }

    // Keys go where a user's keys go: the first opens the grid's editor on
    // the current cell, the rest reach whatever then holds the focus.
    static void typeIntoGrid(DBGrid *grid, const QString &text)
    {
        grid->setFocus();
        for (const QChar c : text)
            typeText(QApplication::focusWidget(), QString(c));
    }

    static void press(DBNavigator *navigator, DBNavigator::Button button)
    {
        QTest::mouseClick(navigator->button(button), Qt::LeftButton);
    }
};

enum class Then { Post, Enter, Tab, Next, Insert, PostThenTab };

struct Ending
{
    const char *name;
    Then then;
};

const Ending kEndings[] = {
    {"Gravar Registro", Then::Post},
    {"Enter", Then::Enter},
    {"Tab", Then::Tab},
    {"Próximo Registro", Then::Next},
    {"Incluir Registro", Then::Insert},
    {"Gravar then Tab", Then::PostThenTab},
};

void finish(DBNavigator *navigator, Then then)
{
    auto click = [navigator](DBNavigator::Button b) {
        QTest::mouseClick(navigator->button(b), Qt::LeftButton);
    };
    switch (then) {
    case Then::Post:
        click(DBNavigator::Post);
        break;
    case Then::Enter:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        break;
    case Then::Tab:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        break;
    case Then::Next:
        click(DBNavigator::Next);
        break;
    case Then::Insert:
        click(DBNavigator::Insert);
        click(DBNavigator::Cancel);
        break;
    case Then::PostThenTab:
        click(DBNavigator::Post);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        click(DBNavigator::Post);
        break;
    }
}

} // namespace

// The fault users met: the typed name vanished on "Gravar Registro", and the
// next Tab wrote it over another row. Every way of leaving the editor keeps
// it in the new row (stored by the button, a move, or the window closing)
// and leaves the others as they were.
TEST_F(GridTyping, NameTypedIntoANewGridRowIsStoredInThatRowWhateverComesNext)
{
    for (const Ending &ending : kEndings) {
        SCOPED_TRACE(ending.name);
        exec(QStringLiteral("DELETE FROM TBL_TRATAMENTOS"));
        exec(QStringLiteral(
            "INSERT INTO TBL_TRATAMENTOS (ID, TRATAMENTO) VALUES (10, 'GRADE'), (11, 'PASTOR')"));
        TForm_CadTratamento window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto *navigator = window.findChild<DBNavigator *>(QStringLiteral("DBNavigator1"));
        auto *grid = window.findChild<DBGrid *>(QStringLiteral("DBGrid1"));

        press(navigator, DBNavigator::Insert);
        typeIntoGrid(grid, QStringLiteral("grade2"));
        finish(navigator, ending.then);
        // Enter and Tab leave the row pending on screen; closing keeps it.
        window.close();
        EXPECT_EQ(rows(QStringLiteral("TBL_TRATAMENTOS"), QStringLiteral("TRATAMENTO")),
                  QStringLiteral("10:GRADE|11:PASTOR|12:GRADE2"));
    }
}

// Changing an existing row's name in the grid ("Editar Registro" first)
// and moving on by the grid itself (a click on another row) stores the
// change in that row only.
TEST_F(GridTyping, ChangeTypedOverAnExistingRowStaysInThatRow)
{
    exec(QStringLiteral("INSERT INTO TBL_GRUPOS (ID, NOME_GRUPO) VALUES (1, 'CORAL'), (2, 'JOVENS')"));
    TForm_CadGrupos window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *grid = window.findChild<DBGrid *>(QStringLiteral("DBGrid1"));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    press(window.findChild<DBNavigator *>(QStringLiteral("DBNavigator1")), DBNavigator::Edit);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->selectAll();
    typeText(editor, QStringLiteral("coral infantil"));
    const QRect second = grid->visualRect(grid->model()->index(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(rows(QStringLiteral("TBL_GRUPOS"), QStringLiteral("NOME_GRUPO")),
              QStringLiteral("1:CORAL INFANTIL|2:JOVENS"));
}

// Departments and types on the church data window have a grid and a
// navigator only: the name typed into the grid is stored however the user
// goes on.
TEST_F(GridTyping, DepartmentsAndTypesAreStoredFromTheirGrids)
{
    const struct
    {
        const char *grid, *navigator, *table, *column;
    } kGrids[] = {
        {"DBGridDepartamentos", "DBNavigatorDepartamentos", "TBL_DEPARTAMENTOS", "DEPARTAMENTO"},
        {"DBGridTipos", "DBNavigatorTipos", "TBL_TIPOS", "TIPO"},
    };
    for (const auto &g : kGrids) {
        for (const Ending &ending : kEndings) {
            SCOPED_TRACE(std::string(g.table) + " " + ending.name);
            exec(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(g.table)));
            TForm_DadosDaIgreja window;
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            auto *pages = window.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
            pages->setCurrentIndex(pages->count() - 1);
            auto *navigator = window.findChild<DBNavigator *>(QString::fromUtf8(g.navigator));
            auto *grid = window.findChild<DBGrid *>(QString::fromUtf8(g.grid));
            ASSERT_TRUE(navigator && grid);

            press(navigator, DBNavigator::Insert);
            typeIntoGrid(grid, QStringLiteral("Som"));
            finish(navigator, ending.then);
            window.close();
            EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(%1, '|') FROM %2")
                                 .arg(QString::fromUtf8(g.column), QString::fromUtf8(g.table)))
                          .toString(),
                      QStringLiteral("Som"));
        }
    }
}

// The fault users met on "Deptos e Tipos": after "+" the keys went to
// whatever held the focus (the tab bar), so of two names typed one after the
// other only the second was stored. "+" now opens the new row for typing,
// and "+" again stores the row typed before it starts the next.
TEST_F(GridTyping, PlusOpensTheNewRowForTypingSoEveryNameTypedIsStored)
{
    const struct
    {
        const char *navigator, *table, *column;
    } kGrids[] = {
        {"DBNavigatorDepartamentos", "TBL_DEPARTAMENTOS", "DEPARTAMENTO"},
        {"DBNavigatorTipos", "TBL_TIPOS", "TIPO"},
    };
    for (const auto &g : kGrids) {
        SCOPED_TRACE(g.table);
        exec(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(g.table)));
        TForm_DadosDaIgreja window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto *pages = window.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        pages->setCurrentIndex(pages->count() - 1);
        pages->tabBar()->setFocus(); // where a click on the page's tab leaves it
        auto *navigator = window.findChild<DBNavigator *>(QString::fromUtf8(g.navigator));
        ASSERT_TRUE(navigator);

        press(navigator, DBNavigator::Insert);
        typeText(QApplication::focusWidget(), QStringLiteral("a1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        press(navigator, DBNavigator::Insert);
        typeText(QApplication::focusWidget(), QStringLiteral("a2"));
        press(navigator, DBNavigator::Post);
        EXPECT_EQ(rows(QString::fromUtf8(g.table), QString::fromUtf8(g.column)), QStringLiteral("1:a1|2:a2"));
        window.close();
    }
}

// Esc in a grid editor takes back what was typed into that cell; Esc
// anywhere else does nothing: the register stays open with its pending
// change, which "Gravar Registro" then stores.
TEST_F(GridTyping, EscNeitherClosesTheRegisterNorDropsThePendingChange)
{
    exec(QStringLiteral("INSERT INTO TBL_PROFISSOES (ID, PROFISSAO) VALUES (1, 'PEDREIRO')"));
    TForm_CadProfissoes window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *navigator = window.findChild<DBNavigator *>(QStringLiteral("DBNavigator1"));
    auto *grid = window.findChild<DBGrid *>(QStringLiteral("DBGrid1"));
    auto *edit = window.findChild<DBEdit *>(QStringLiteral("edtCampo"));

    grid->setCurrentIndex(grid->model()->index(0, 0));
    press(navigator, DBNavigator::Edit);
    typeIntoGrid(grid, QStringLiteral("X"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(edit->text(), QStringLiteral("PEDREIRO"));
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());

    edit->setFocus();
    edit->selectAll();
    typeText(edit, QStringLiteral("carpinteiro"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    press(navigator, DBNavigator::Post);
    EXPECT_EQ(rows(QStringLiteral("TBL_PROFISSOES"), QStringLiteral("PROFISSAO")),
              QStringLiteral("1:CARPINTEIRO"));
}

TEST_F(GridTyping, EscDoesNotCloseTheChurchDataOrTheInformationBox)
{
    std::vector<std::function<QDialog *()>> windows = {
        [] { return new TForm_DadosDaIgreja; },
        [] { return new TFrm_Informacao; },
    };
    for (const auto &open : windows) {
        std::unique_ptr<QDialog> window(open());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                        Qt::Key_Escape);
        EXPECT_TRUE(window->isVisible()) << window->windowTitle().toStdString();
        window->close();
    }
}

// The grid's editor follows the column's upper case like the edit does; a
// name of blanks only is never stored, and clearing an existing name is
// refused with a message.
TEST_F(GridTyping, GridEditorIsUpperCaseAndBlankNamesAreRefused)
{
    exec(QStringLiteral("INSERT INTO TBL_TRATAMENTOS (ID, TRATAMENTO) VALUES (1, 'IRMÃO')"));
    TForm_CadTratamento window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *navigator = window.findChild<DBNavigator *>(QStringLiteral("DBNavigator1"));
    auto *grid = window.findChild<DBGrid *>(QStringLiteral("DBGrid1"));
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Tratamento"));

    press(navigator, DBNavigator::Insert);
    typeIntoGrid(grid, QStringLiteral("diácono"));
    press(navigator, DBNavigator::Post);

    {
        MessageBoxAnswerer dropped;
        press(navigator, DBNavigator::Insert);
        typeIntoGrid(grid, QStringLiteral("   "));
        press(navigator, DBNavigator::Post);
        EXPECT_EQ(dropped.texts(),
                  QStringList{QStringLiteral("O registro novo estava em branco e não foi gravado.")});
    }
    EXPECT_EQ(rows(QStringLiteral("TBL_TRATAMENTOS"), QStringLiteral("TRATAMENTO")),
              QStringLiteral("1:IRMÃO|2:DIÁCONO"));

    auto *edit = window.findChild<DBEdit *>(QStringLiteral("edtCampo"));
    ASSERT_TRUE(grid->dataset()->locate(QStringLiteral("TRATAMENTO"), QStringLiteral("IRMÃO")));
    press(navigator, DBNavigator::Edit);
    edit->setFocus();
    edit->selectAll();
    typeText(edit, QStringLiteral("  "));
    MessageBoxAnswerer answers;
    press(navigator, DBNavigator::Post);
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Preencha o campo Tratamento.")});
    // Closing does not store it either, nor drop it: the window stays open.
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(answers.texts().size(), 2);
    EXPECT_EQ(rows(QStringLiteral("TBL_TRATAMENTOS"), QStringLiteral("TRATAMENTO")),
              QStringLiteral("1:IRMÃO|2:DIÁCONO"));
    press(navigator, DBNavigator::Cancel);
    window.close();
    EXPECT_FALSE(window.isVisible());
}
