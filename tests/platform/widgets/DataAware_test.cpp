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
#include "DBMoneyEdit.h"
#include "DBNavigator.h"
#include "Database.h"
#include "Dataset.h"
#include "EnterMovesFocus.h"
#include "ZebraDelegate.h"

#include "MessageBoxAnswerer.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QCalendarWidget>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTimer>
#include <QSqlDatabase>
#include <QStyleOptionButton>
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
        // NOME and NOME_GRUPO carry a check of at most 10 characters, which the refused-save test
        // breaks on purpose. Of the three members, ANA has every field filled, BRUNO has a NULL
        // postal code and date, and CARLA has no group.
        ASSERT_NO_FATAL_FAILURE(createFixtureDatabase(
            path,
            {QStringLiteral("CREATE TABLE TBL_GRUPOS (ID INTEGER PRIMARY KEY, "
                            "NOME_GRUPO TEXT CHECK (length(NOME_GRUPO) <= 10)) STRICT"),
             QStringLiteral(
                 "CREATE TABLE TBL_PESSOAS (ID INTEGER PRIMARY KEY, "
                 "NOME TEXT NOT NULL CHECK (length(NOME) <= 10), CEP TEXT, "
                 "DATA_NASC TEXT, ATIVO INTEGER, GRUPO INTEGER, SEXO TEXT, OBS TEXT, VALOR INTEGER) STRICT"),
             QStringLiteral("INSERT INTO TBL_GRUPOS (ID, NOME_GRUPO) VALUES (1, 'JOVENS'), (2, 'CORAL')"),
             QStringLiteral("INSERT INTO TBL_PESSOAS (ID, NOME, CEP, DATA_NASC, ATIVO, GRUPO) VALUES "
                            "(1, 'ANA', '01001-000', '1980-05-17', 1, 1), "
                            "(2, 'BRUNO', NULL, NULL, 0, 2), "
                            "(3, 'CARLA', NULL, NULL, 1, NULL)")}));
        ASSERT_TRUE(database.open(path)) << database.lastError().toStdString();

        // Both datasets are opened before any control is bound, so each control shows the first
        // row as soon as it is bound.
        pessoas.setSql(QStringLiteral("SELECT * FROM TBL_PESSOAS ORDER BY ID"));
        pessoas.open();
        grupos.setSql(QStringLiteral("SELECT * FROM TBL_GRUPOS ORDER BY ID"));
        grupos.open();

        // Adding the controls to the layout makes them children of window, which deletes them.
        // window is declared after the database and the datasets, so it and its controls are
        // destroyed before them.
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : std::initializer_list<QWidget *>{nome, cep, nascimento, ativo, grupo, sexo, obs,
                                                           valor, navigator, grid})
            layout->addWidget(w);
        nome->setCharCase(CharCase::Upper);
        nome->bind(&pessoas, QStringLiteral("NOME"));
        // A NULL postal code shows only the literal "-", as the first test checks for BRUNO.
        cep->setEditMask(QStringLiteral("00000\\-999;1;_"));
        cep->bind(&pessoas, QStringLiteral("CEP"));
        nascimento->bind(&pessoas, QStringLiteral("DATA_NASC"));
        ativo->bind(&pessoas, QStringLiteral("ATIVO"));
        // The lookup box stores ID into GRUPO and shows NOME_GRUPO from grupos.
        grupo->setListSource(&grupos, QStringLiteral("ID"), QStringLiteral("NOME_GRUPO"));
        grupo->bind(&pessoas, QStringLiteral("GRUPO"));
        sexo->addItems({QStringLiteral("M"), QStringLiteral("F")});
        sexo->bind(&pessoas, QStringLiteral("SEXO"));
        obs->bind(&pessoas, QStringLiteral("OBS"));
        valor->bind(&pessoas, QStringLiteral("VALOR"));
        navigator->setDataset(&pessoas);
        grid->setDataset(&pessoas,
                         {{QStringLiteral("ID"), QStringLiteral("Código"), 50},
                          {QStringLiteral("NOME"), QStringLiteral("Nome"), 120}});
        // EnterMovesFocus makes Return move the focus to the next control, which the memo test
        // relies on. The window must be active for keys and focus to reach the controls.
        EnterMovesFocus::install(&window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Queries the datasets' own connection and returns "<no row>" when the query fails or finds
    // nothing, so a mismatch shows up in the failure message.
    QVariant stored(const QString &sql)
    {
        QSqlQuery query(database.connection());
        if (!query.exec(sql) || !query.next())
            return QStringLiteral("<no row>");
        return query.value(0);
    }

    // Select all followed by Delete empties the field. The cursor then goes back to 0 so that, in
    // the masked edit, the keys fill the mask from its first place.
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
    DBMoneyEdit *valor = new DBMoneyEdit;
    DBNavigator *navigator = new DBNavigator;
    DBGrid *grid = new DBGrid;
};

} // namespace

TEST_F(DataAware, ControlsShowTheCurrentRowAndFollowMoves)
{
    EXPECT_EQ(nome->text(), QStringLiteral("ANA"));
    EXPECT_EQ(cep->text(), QStringLiteral("01001-000"));
    // The date, stored as ISO text, is shown day first.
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
    // recNo counts from 0, so 1 is the second group, CORAL, whose ID is BRUNO's GRUPO.
    EXPECT_EQ(grupos.recNo(), 1) << "showing a key moves the list to that row";
    EXPECT_EQ(grid->currentIndex().row(), 1);

    navigator->click(DBNavigator::Last);
    // The last row is CARLA, whose GRUPO is NULL.
    EXPECT_EQ(grupo->currentIndex(), -1) << "a member without group shows an empty box";
}

namespace {

// The ways a user changes what a control holds, each done as the user does it.
void paste(QWidget *target, const QString &text)
{
    // Ctrl+A selects everything first, so the pasted text replaces the content instead of being
    // inserted at the cursor.
    QGuiApplication::clipboard()->setText(text);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
}

void drop(QWidget *target, const QString &text)
{
    // A drag enter and then a drop are sent straight to the widget, with the text as plain-text
    // data and no real drag.
    QMimeData data;
    data.setText(text);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
}

// What an input method (dead keys, a compose key) hands over.
void compose(QWidget *target, const QString &text)
{
    target->setFocus();
    // Only a commit string is set, with no preedit, so the text arrives as finished input.
    QInputMethodEvent composed;
    composed.setCommitString(text);
    QCoreApplication::sendEvent(target, &composed);
}

void wheel(QWidget *target)
{
    const QPointF at = target->rect().center();
    // A y value of -120 is one notch of a standard wheel turned towards the user.
    QWheelEvent turned(at, target->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &turned);
}

// Opens the list with the mouse and picks its last entry, when it opens.
void pickWithTheMouse(QComboBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton);
    // When the list does not open, nothing is picked and the box is left as it was.
    if (!box->view()->isVisible())
        return;
    // The last entry becomes current, and Return accepts it.
    box->view()->setCurrentIndex(box->model()->index(box->count() - 1, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
}

// Picks a day in the date edit's calendar, when the calendar opens.
void pickFromTheCalendar(DBDateEdit *edit, QDate day)
{
    // The timer is queued before the action opens the calendar, so it runs once the popup is up,
    // from whatever event loop is running then. If no popup opened, it finds none and does
    // nothing. Emitting clicked stands for a click on that day.
    QTimer::singleShot(0, [day] {
        if (QWidget *popup = QApplication::activePopupWidget())
            if (auto *calendar = popup->findChild<QCalendarWidget *>())
                emit calendar->clicked(day);
    });
    ASSERT_FALSE(edit->actions().isEmpty());
    edit->actions().constFirst()->trigger();
}

QPoint indicatorOf(QCheckBox *box)
{
    // The indicator's rectangle comes from the style, so the click lands on the box itself
    // wherever the style draws it.
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
}

} // namespace

// A change starts from an edit or insert command, never from keys that
// happened to reach a field: while the dataset browses, typing, pasting,
// dropping, composing, picking and clicking leave every bound control as it
// was, and a later "Editar" then "Gravar" stores nothing. While a row is
// being edited or inserted, the same actions reach it and are stored.
TEST_F(DataAware, EveryBoundControlTakesChangesOnlyWhileItsRowIsEdited)
{
    using Act = std::function<void()>;
    struct Way
    {
        const char *name;
        Act act;
    };
    // Selects all and types `keys` over it; no keys: Delete.
    auto retype = [](QWidget *target, const QString &keys) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        if (keys.isEmpty())
            QTest::keyClick(target, Qt::Key_Delete);
        QTest::keyClicks(target, keys);
    };
    // A drop-down list: `letter` starts the name of another entry.
    auto listWays = [](QComboBox *box, Qt::Key letter) {
        // Each way moves the current entry differently, and the letter starts the name of an entry
        // other than the current one.
        return std::vector<Way>{
            {"arrow key", [box] { box->setFocus(), QTest::keyClick(box, Qt::Key_Down); }},
            {"wheel", [box] { wheel(box); }},
            {"letter", [box, letter] { box->setFocus(), QTest::keyClick(box, letter); }},
            {"mouse", [box] { pickWithTheMouse(box); }},
        };
    };
    // Column 1 is NOME. recNo is -1 when there is no current row, and 0 is used then.
    auto cell = [this] { return grid->model()->index(std::max(pessoas.recNo(), 0), 1); };
    // open should open the cell's editor. The keys go to whatever widget has the focus afterwards,
    // which is the grid itself when no editor opened.
    auto cellKeys = [this, cell](const Act &open, const QString &keys) {
        grid->setCurrentIndex(cell());
        grid->setFocus();
        open();
        QTest::keyClicks(QApplication::focusWidget(), keys);
    };
    const struct
    {
        const char *control;
        const char *field;
        // Reads what the control displays, which the browsing phase compares before and after each
        // way.
        std::function<QString()> shown;
        std::vector<Way> ways; // the first also on a new row
    } editors[] = {
        {"DBEdit",
         "NOME",
         [this] { return nome->text(); },
         {{"typing", [&] { retype(nome, QStringLiteral("ZE")); }},
          {"pasting", [&] { paste(nome, QStringLiteral("COLADO")); }},
          {"dropping", [&] { drop(nome, QStringLiteral("SOLTO")); }},
          {"composing", [&] { compose(nome, QStringLiteral("Ç")); }},
          {"Backspace",
           [&] {
               // Backspace at the end removes the last character, so it changes the name only
               // while the row is edited.
               nome->setFocus();
               nome->end(false);
               QTest::keyClick(nome, Qt::Key_Backspace);
           }}}},
        {"masked DBEdit",
         "CEP",
         [this] { return cep->text(); },
         {{"typing", [&] { retype(cep, QStringLiteral("12345678")); }},
          {"pasting", [&] { paste(cep, QStringLiteral("98765432")); }},
          {"Delete", [&] { retype(cep, {}); }}}},
        {"DBDateEdit",
         "DATA_NASC",
         [this] { return nascimento->text(); },
         {{"typing", [&] { retype(nascimento, QStringLiteral("01022003")); }},
          {"pasting", [&] { paste(nascimento, QStringLiteral("02/03/2004")); }},
          {"calendar", [&] { pickFromTheCalendar(nascimento, QDate(2005, 4, 3)); }},
          {"Delete", [&] { retype(nascimento, {}); }}}},
        {"DBMemo",
         "OBS",
         [this] { return obs->toPlainText(); },
         {{"typing", [&] { retype(obs, QStringLiteral("nota")); }},
          {"pasting", [&] { paste(obs, QStringLiteral("colado")); }},
          {"dropping", [&] { drop(obs->viewport(), QStringLiteral("solto")); }},
          {"composing", [&] { compose(obs, QStringLiteral("ção")); }}}},
        {"DBMoneyEdit",
         "VALOR",
         [this] { return valor->text(); },
         {{"typing", [&] { retype(valor, QStringLiteral("12,34")); }},
          {"pasting", [&] { paste(valor, QStringLiteral("56,78")); }}}},
        {"DBComboBox", "SEXO", [this] { return sexo->currentText(); }, listWays(sexo, Qt::Key_F)},
        {"DBLookupComboBox", "GRUPO", [this] { return grupo->currentText(); }, listWays(grupo, Qt::Key_C)},
        {"DBCheckBox",
         "ATIVO",
         [this] { return QString::number(int(ativo->isChecked())); },
         {{"click", [&] { QTest::mouseClick(ativo, Qt::LeftButton, {}, indicatorOf(ativo)); }},
          {"Space", [&] { ativo->setFocus(), QTest::keyClick(ativo, Qt::Key_Space); }}}},
        {"DBGrid",
         "NOME",
         [this, cell] { return grid->model()->data(cell()).toString(); },
         {{"F2 then typing",
           [&] { cellKeys([&] { QTest::keyClick(grid, Qt::Key_F2); }, QStringLiteral("Z")); }},
          {"typing on the cell", [&] { cellKeys([] {}, QStringLiteral("Z")); }},
          {"double-click then typing",
           [&] {
               cellKeys(
                   [&] {
                       // The double-click lands in the middle of the current row's NOME cell.
                       QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                                          grid->visualRect(cell()).center());
                   },
                   QStringLiteral("Z"));
           }},
          {"pasting into the cell",
           [&] {
               grid->setCurrentIndex(cell());
               grid->setFocus();
               QTest::keyClick(grid, Qt::Key_F2);
               // F2 opens the cell editor, which then holds the focus and receives the paste.
               paste(QApplication::focusWidget(), QStringLiteral("COLADO"));
           }}}},
    };

    // Runs a statement on the datasets' connection and fails the test with the database's message
    // when the statement is refused.
    auto exec = [this](const QString &sql) {
        QSqlQuery query(database.connection());
        ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
    };
    // quote renders every column, NULL included, as SQL text, and group_concat joins all rows with
    // "|". A change to any column of any row therefore changes the string.
    auto everyRow = [this] {
        return stored(QStringLiteral("SELECT group_concat(quote(ID) || quote(NOME) || quote(CEP) || "
                                     "quote(DATA_NASC) || quote(ATIVO) || quote(GRUPO) || quote(SEXO) || "
                                     "quote(OBS) || quote(VALOR), '|') FROM TBL_PESSOAS"))
            .toString()
            .toStdString();
    };
    // ANA first gets an OBS and a VALOR, so every field under test starts with a value that each
    // way can change or clear.
    exec(QStringLiteral("UPDATE TBL_PESSOAS SET OBS = 'nada', VALOR = 10000 WHERE ID = 1"));
    // The temporary table keeps this state, and startOver copies it back before each phase of each
    // way.
    exec(QStringLiteral("CREATE TEMP TABLE ORIGINAL AS SELECT * FROM TBL_PESSOAS"));
    const std::string original = everyRow();
    auto startOver = [&] {
        // A pending edit or insert is cancelled first. The table is then restored, the dataset
        // reread and ANA made current again, and the check confirms that the state matches the
        // snapshot.
        if (pessoas.state() != Dataset::State::Browse)
            navigator->click(DBNavigator::Cancel);
        exec(QStringLiteral("DELETE FROM TBL_PESSOAS"));
        exec(QStringLiteral("INSERT INTO TBL_PESSOAS SELECT * FROM ORIGINAL"));
        navigator->click(DBNavigator::Refresh);
        navigator->click(DBNavigator::First);
        ASSERT_EQ(everyRow(), original);
        // A list or calendar that opened took the keyboard for a while.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    };

    // Records every message box shown during the loop; none may appear.
    MessageBoxAnswerer noMessages;
    for (const auto &editor : editors) {
        const QString field = QString::fromUtf8(editor.field);
        for (const Way &way : editor.ways) {
            SCOPED_TRACE(std::string(editor.control) + " " + way.name);
            startOver();

            // Browsing: nothing moves, nothing is kept for later.
            const QString shownBefore = editor.shown();
            way.act();
            // processEvents lets queued work, such as the calendar's timer, run before the check.
            QApplication::processEvents();
            EXPECT_EQ(editor.shown(), shownBefore) << "browsing";
            EXPECT_EQ(pessoas.state(), Dataset::State::Browse);
            // Edit followed by Post without touching anything: a control that kept the keys to
            // hand over later would store them here.
            navigator->click(DBNavigator::Edit);
            navigator->click(DBNavigator::Post);
            EXPECT_EQ(everyRow(), original) << "a later save stored what was typed";

            // Editing: the same action reaches the row and is stored.
            startOver();
            const QVariant before = pessoas.value(field);
            navigator->click(DBNavigator::Edit);
            way.act();
            QApplication::processEvents();
            // The values are compared as std::string so that a failure prints both of them.
            EXPECT_NE(pessoas.value(field).toString().toStdString(), before.toString().toStdString())
                << "editing";
            const QVariant typed = pessoas.value(field);
            navigator->click(DBNavigator::Post);
            // Every way acts on ANA, whose ID is 1.
            EXPECT_EQ(stored(QStringLiteral("SELECT %1 FROM TBL_PESSOAS WHERE ID = 1").arg(field))
                          .toString()
                          .toStdString(),
                      typed.toString().toStdString());
        }

        // Inserting: the first way fills the new row.
        SCOPED_TRACE(std::string(editor.control) + " on a new row");
        startOver();
        navigator->click(DBNavigator::Insert);
        // NOME is NOT NULL, so a new row needs a name unless NOME is the field under test.
        if (field != QLatin1String("NOME"))
            typeInto(nome, QStringLiteral("NOVO"));
        editor.ways.front().act();
        QApplication::processEvents();
        const QVariant typed = pessoas.value(field);
        EXPECT_TRUE(typed.isValid());
        navigator->click(DBNavigator::Post);
        // After the restore the rows have IDs 1 to 3, so the inserted row gets ID 4.
        EXPECT_EQ(stored(QStringLiteral("SELECT %1 FROM TBL_PESSOAS WHERE ID = 4").arg(field))
                      .toString()
                      .toStdString(),
                  typed.toString().toStdString());
    }
    startOver();
    EXPECT_TRUE(noMessages.texts().isEmpty()) << noMessages.texts().join(QLatin1Char('/')).toStdString();
}

// A window cannot open a bound control while its row is browsed, however it
// goes about it; a lock of the window's own holds while the row is edited.
TEST_F(DataAware, AWindowsOwnLockAddsToTheLockWhileBrowsing)
{
    // Through the base classes, as a window's loop over its edits does.
    static_cast<QLineEdit *>(cep)->setReadOnly(false);
    static_cast<QPlainTextEdit *>(obs)->setReadOnly(false);
    nascimento->setReadOnly(false);
    // Even through base class pointers, setReadOnly(false) leaves each control read-only while its
    // row is browsed, and keys typed into cep leave it unchanged.
    for (QWidget *edit :
         {static_cast<QWidget *>(cep), static_cast<QWidget *>(obs), static_cast<QWidget *>(nascimento)})
        EXPECT_TRUE(edit->property("readOnly").toBool()) << edit->metaObject()->className();
    typeInto(cep, QStringLiteral("12345678"));
    EXPECT_EQ(cep->text(), QStringLiteral("01001-000"));

    // The window's own locks on nome and ativo are set while browsing and still hold after Edit.
    // cep, locked only by the row, opens.
    nome->setReadOnly(true);
    ativo->setReadOnly(true);
    navigator->click(DBNavigator::Edit);
    EXPECT_TRUE(nome->isReadOnly()) << "the window's lock";
    EXPECT_FALSE(cep->isReadOnly());
    static_cast<QLineEdit *>(cep)->setReadOnly(true);
    EXPECT_TRUE(cep->isReadOnly());
    // ANA is active, so a click that got through would uncheck the box.
    QTest::mouseClick(ativo, Qt::LeftButton, {}, indicatorOf(ativo));
    EXPECT_TRUE(ativo->isChecked());
    navigator->click(DBNavigator::Cancel);
    navigator->click(DBNavigator::Edit);
    // After Cancel and a second Edit, cep is still locked by the window.
    EXPECT_TRUE(cep->isReadOnly()) << "the window's lock outlasts the row's";

    nome->setReadOnly(false);
    typeInto(nome, QStringLiteral("ANINHA"));
    navigator->click(DBNavigator::Post);
    // ATIVO still 1 and the unchanged postal code show that the locked controls stored nothing.
    EXPECT_EQ(stored("SELECT NOME || ATIVO || CEP FROM TBL_PESSOAS WHERE ID = 1").toString(),
              QStringLiteral("ANINHA101001-000"));
}

TEST_F(DataAware, WhatIsTypedAfterEditGoesToTheRowAndMovingStoresIt)
{
    navigator->click(DBNavigator::Edit);
    typeInto(nome, QStringLiteral("ana maria"));
    // CharCase::Upper turns the typed text to capitals both on screen and in the row, before any
    // save.
    EXPECT_EQ(nome->text(), QStringLiteral("ANA MARIA"));
    EXPECT_EQ(pessoas.asString(QStringLiteral("NOME")), QStringLiteral("ANA MARIA"));

    typeInto(cep, QStringLiteral("12345678"));
    nascimento->setFocus();
    nascimento->selectAll();
    QTest::keyClick(nascimento, Qt::Key_Delete);
    ativo->click();
    grupo->setFocus();
    grupo->setCurrentIndex(1);
    // activated is emitted the way a user's pick would emit it, since setCurrentIndex alone does
    // not emit it.
    emit grupo->activated(1);
    sexo->setCurrentIndex(1);
    emit sexo->activated(1);

    // Picking another row in the grid stores the row being edited first.
    grid->setCurrentIndex(grid->model()->index(2, 1));
    // The move saved the edit: the dataset browses again, now on the third row, CARLA.
    EXPECT_EQ(pessoas.state(), Dataset::State::Browse);
    EXPECT_EQ(pessoas.recNo(), 2);
    EXPECT_EQ(nome->text(), QStringLiteral("CARLA"));

    EXPECT_EQ(stored("SELECT NOME FROM TBL_PESSOAS WHERE ID = 1").toString(), QStringLiteral("ANA MARIA"));
    // The mask's literal dash is stored together with the digits. ATIVO went from 1 to 0 with the
    // click, index 1 of the lookup list is the group with ID 2, and index 1 of the sexo list is F.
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
    navigator->click(DBNavigator::Edit);
    typeInto(cep, QStringLiteral("123"));
    // Three digits leave the mask incomplete. The Post click and the grid move each show the same
    // message once, and neither one saves or moves.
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

    // A cleared postal code is accepted and stored as NULL; a complete one is stored with its
    // dash.
    typeInto(cep, QString());
    navigator->click(DBNavigator::Post);
    EXPECT_TRUE(stored("SELECT CEP FROM TBL_PESSOAS WHERE ID = 1").isNull());
    navigator->click(DBNavigator::Edit);
    typeInto(cep, QStringLiteral("12345678"));
    navigator->click(DBNavigator::Post);
    EXPECT_EQ(stored("SELECT CEP FROM TBL_PESSOAS WHERE ID = 1").toString(), QStringLiteral("12345-678"));
}

TEST_F(DataAware, DatesAreTypedDayFirstAndStoredIso)
{
    // BRUNO, the second row, has no date. The keys fill the mask as day, month and year, and 2000
    // is a leap year, so 29 February is accepted.
    navigator->click(DBNavigator::Next);
    navigator->click(DBNavigator::Edit);
    nascimento->setFocus();
    nascimento->setCursorPosition(0);
    QTest::keyClicks(nascimento, QStringLiteral("29022000"));
    navigator->click(DBNavigator::Post);
    EXPECT_EQ(stored("SELECT DATA_NASC FROM TBL_PESSOAS WHERE ID = 2").toString(),
              QStringLiteral("2000-02-29"));

    // An impossible date is refused when the user leaves the edit; the
    // stored date comes back.
    MessageBoxAnswerer answerer;
    navigator->click(DBNavigator::Edit);
    nascimento->setFocus();
    nascimento->setCursorPosition(0);
    QTest::keyClicks(nascimento, QStringLiteral("31022001"));
    // editingFinished is emitted directly to stand for leaving the edit. The one message quotes
    // the date as typed, and the edit shows the stored date again.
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
    // A new row nobody typed into is dropped silently when moving away, and neither the dataset
    // nor the table gains a row.
    navigator->click(DBNavigator::Next);
    EXPECT_EQ(pessoas.state(), Dataset::State::Browse);
    EXPECT_EQ(pessoas.recordCount(), 3);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_PESSOAS").toInt(), 3);

    navigator->click(DBNavigator::First);
    navigator->click(DBNavigator::Edit);
    typeInto(nome, QStringLiteral("OUTRA"));
    typeInto(cep, QStringLiteral("99999999"));
    // Cancel brings back the row as it was read, so the controls, the grid cell and the table all
    // show ANA with the old postal code.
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
    // The focus is in a line edit whose parent is the grid's viewport: the cell editor of the new
    // row, which is also the grid's current row.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->parentWidget(), grid->viewport());
    EXPECT_EQ(grid->currentIndex().row(), pessoas.recNo());
    {
        MessageBoxAnswerer answerer;
        // Post on the untouched new row shows this message instead of dropping it silently, and
        // nothing is stored.
        navigator->click(DBNavigator::Post);
        EXPECT_EQ(answerer.texts(),
                  QStringList{QStringLiteral("O registro novo estava em branco e não foi gravado.")});
    }
    EXPECT_EQ(pessoas.recordCount(), 3);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_PESSOAS").toInt(), 3);

    // A read-only grid is no place to type: the focus stays where it was.
    grid->setReadOnly(true);
    // With the grid read-only, Insert does not take the focus away from nome.
    nome->setFocus();
    navigator->click(DBNavigator::Insert);
    EXPECT_EQ(window.focusWidget(), nome);
    navigator->click(DBNavigator::Cancel);
}

// After "Atualize e tente novamente" (another user changed the row since it
// was read), "Cancela Editar" shows the row as that user left it.
TEST_F(DataAware, CancelAfterAnotherUsersChangeShowsThatChange)
{
    navigator->click(DBNavigator::Edit);
    typeInto(nome, QStringLiteral("ANINHA"));
    // The update goes around the dataset on the same connection while ANA is being edited, as
    // another user's save would.
    ASSERT_TRUE(QSqlQuery(database.connection())
                    .exec(QStringLiteral("UPDATE TBL_PESSOAS SET NOME = 'ANA MARIA' WHERE ID = 1")));
    {
        MessageBoxAnswerer answerer;
        // The save finds the row changed since it was read and refuses with one message, keeping
        // the typed name on screen. Cancel then reads the row again.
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
    navigator->click(DBNavigator::Edit);
    // NOME COMPRIDO DEMAIS has 20 characters, more than the column's check allows, so the database
    // refuses the save.
    typeInto(nome, QStringLiteral("NOME COMPRIDO DEMAIS"));
    navigator->click(DBNavigator::Post);

    ASSERT_EQ(answerer.texts().size(), 1);
    // The database's refusal in Portuguese, naming the column.
    EXPECT_EQ(answerer.texts()[0], QStringLiteral("O campo NOME aceita no máximo 10 caracteres."));
    EXPECT_EQ(pessoas.state(), Dataset::State::Edit);
    EXPECT_EQ(nome->text(), QStringLiteral("NOME COMPRIDO DEMAIS")) << "the typed text is not lost";

    // Moving away is refused the same way; the grid stays on the pending row.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    // processEvents lets the grid's move be handled. The move is refused with a second message,
    // and both the dataset and the grid stay on row 0.
    QApplication::processEvents();
    EXPECT_EQ(answerer.texts().size(), 2);
    EXPECT_EQ(pessoas.recNo(), 0);
    EXPECT_EQ(grid->currentIndex().row(), 0);

    // ANA PAULA has nine characters and fits the check, so the pending row now saves.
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
    // ROTULO is computed in the query, so no table column can take it.
    listagem.setSql(
        QStringLiteral("SELECT ID, NOME, NOME || ' (' || ID || ')' AS ROTULO FROM TBL_PESSOAS ORDER BY ID"));
    listagem.open();
    auto *rotulo = new DBEdit;
    window.layout()->addWidget(rotulo);
    // rotulo goes into window's layout, so window deletes it.
    rotulo->bind(&listagem, QStringLiteral("ROTULO"));
    ASSERT_EQ(rotulo->text(), QStringLiteral("ANA (1)"));
    // The typed X is not left on screen: the computed text comes back, and the dataset stays in
    // Browse.
    typeInto(rotulo, QStringLiteral("X"));
    EXPECT_EQ(rotulo->text(), QStringLiteral("ANA (1)"));
    EXPECT_EQ(listagem.state(), Dataset::State::Browse);

    // With pessoas closed, nome shows nothing, typing leaves it empty, and the table keeps ANA.
    pessoas.close();
    typeInto(nome, QStringLiteral("Z"));
    EXPECT_TRUE(nome->text().isEmpty());
    EXPECT_EQ(stored("SELECT NOME FROM TBL_PESSOAS WHERE ID = 1").toString(), QStringLiteral("ANA"));
}

// An empty register takes no typing either: its first row starts from
// "Incluir Registro", as every other.
TEST_F(DataAware, AnEmptyDatasetTakesItsFirstRowFromInsert)
{
    QSqlQuery(database.connection()).exec(QStringLiteral("DELETE FROM TBL_PESSOAS"));
    navigator->click(DBNavigator::Refresh);
    ASSERT_TRUE(pessoas.isEmpty());
    // With every row deleted and the dataset reread, typing into nome neither shows the text nor
    // starts an insert.
    typeInto(nome, QStringLiteral("DAVI"));
    EXPECT_TRUE(nome->text().isEmpty());
    EXPECT_EQ(pessoas.state(), Dataset::State::Browse);
    EXPECT_TRUE(pessoas.isEmpty());

    // After Insert the same keys go into the new row, and Post stores it, so the grid shows that
    // single row.
    navigator->click(DBNavigator::Insert);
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
        // Delete asks for confirmation before acting. Its default button is Yes, and answering No
        // deletes nothing.
        navigator->click(DBNavigator::Delete);
        ASSERT_EQ(no.texts().size(), 1);
        EXPECT_EQ(no.defaults()[0], QMessageBox::Yes);
    }
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_PESSOAS").toInt(), 3);

    {
        MessageBoxAnswerer yes({QMessageBox::Yes});
        // Answered with Yes, ANA is deleted, the grid loses a row, and BRUNO becomes current.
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
    // The check set above throws for Delete, so its message is the only box shown: no confirmation
    // is asked, and nothing is deleted.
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
    // On the first row while browsing, First and Prior are disabled and Edit and Delete are
    // enabled.
    check({{DBNavigator::First, false},
           {DBNavigator::Prior, false},
           {DBNavigator::Next, true},
           {DBNavigator::Last, true},
           {DBNavigator::Edit, true},
           {DBNavigator::Post, false},
           {DBNavigator::Cancel, false},
           {DBNavigator::Delete, true}});
    // On the last row, Next and Last are disabled. Editing then enables Post and Cancel and
    // disables Edit and Refresh.
    navigator->click(DBNavigator::Last);
    check({{DBNavigator::First, true}, {DBNavigator::Next, false}, {DBNavigator::Last, false}});
    navigator->click(DBNavigator::Edit);
    check({{DBNavigator::Post, true},
           {DBNavigator::Cancel, true},
           {DBNavigator::Edit, false},
           {DBNavigator::Refresh, false}});

    // The tooltips are collected in button order and compared with the Portuguese labels.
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
    // Each control character, TAB included, becomes one space. CR LF gives two spaces because each
    // character is replaced on its own, and the Unicode line separator gives one.
    const char *expected[] = {"ANA PAULA", "ANA PAULA", "ANA  PAULA", "ANA PAULA"};
    for (std::size_t i = 0; i < std::size(pasted); ++i) {
        const QString text = QString::fromUtf16(pasted[i]);
        SCOPED_TRACE(text.toStdString());
        QGuiApplication::clipboard()->setText(text);

        // Each round starts again from ANA, and the paste replaces the selected text.
        pessoas.first();
        navigator->click(DBNavigator::Edit);
        nome->setFocus();
        nome->selectAll();
        QTest::keyClick(nome, Qt::Key_V, Qt::ControlModifier);
        navigator->click(DBNavigator::Post);
        EXPECT_EQ(stored("SELECT NOME FROM TBL_PESSOAS WHERE ID = 1").toString(),
                  QString::fromUtf8(expected[i]));

        // The same paste goes into the NOME cell of the second row, BRUNO, through the cell editor
        // that F2 opens.
        grid->setCurrentIndex(grid->model()->index(1, 1));
        navigator->click(DBNavigator::Edit);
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
    navigator->click(DBNavigator::Edit);
    // Only the row being edited takes a value through the grid's model, so row 1 is refused while
    // row 0 is edited.
    EXPECT_FALSE(grid->model()->setData(cell, QStringLiteral("BETO")))
        << "only the row being edited takes a value";
    navigator->click(DBNavigator::Next);
    navigator->click(DBNavigator::Edit);
    // Once row 1 is current and being edited, setData writes into the row, so the bound edit shows
    // the new name too.
    EXPECT_TRUE(grid->model()->setData(cell, QStringLiteral("BETO")));
    EXPECT_EQ(nome->text(), QStringLiteral("BETO"));
    navigator->click(DBNavigator::Post);
    EXPECT_EQ(stored("SELECT NOME FROM TBL_PESSOAS WHERE ID = 2").toString(), QStringLiteral("BETO"));

    grid->setReadOnly(true);
    // A read-only grid has no editable cells.
    EXPECT_FALSE(grid->model()->flags(cell) & Qt::ItemIsEditable);
    auto *zebra = dynamic_cast<ZebraDelegate *>(grid->itemDelegate());
    ASSERT_TRUE(zebra);
    EXPECT_EQ(zebra->stripeColor(), ZebraDelegate::lightBlue());
    // The default stripe color is light blue. The delegate is looked up again after the change
    // before its color is checked.
    grid->setStripeColor(ZebraDelegate::grey());
    zebra = dynamic_cast<ZebraDelegate *>(grid->itemDelegate());
    ASSERT_TRUE(zebra);
    EXPECT_EQ(zebra->stripeColor(), ZebraDelegate::grey());
}

// Keys typed into a grid cell are in the row at once: the navigator's
// "Gravar" (which takes no focus) stores them in that row; the cell, still
// open, then takes no keys until "Editar Registro"; Esc in a cell takes back
// what was typed there since.
TEST_F(DataAware, GridCellTypingReachesItsRowBeforeAnyButton)
{
    // Works on the second row, BRUNO.
    grid->setCurrentIndex(grid->model()->index(1, 1));
    navigator->click(DBNavigator::Edit);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "BETO");
    // Each key reaches the row at once, while the cell is still open.
    EXPECT_EQ(pessoas.value(QStringLiteral("NOME")).toString(), QStringLiteral("BETO"));
    // A real mouse click on Post, a button that takes no focus, so the cell editor stays open. The
    // group_concat check shows that only row 2 changed.
    QTest::mouseClick(navigator->button(DBNavigator::Post), Qt::LeftButton);
    EXPECT_EQ(stored("SELECT NOME FROM TBL_PESSOAS WHERE ID = 2").toString(), QStringLiteral("BETO"));
    EXPECT_EQ(stored("SELECT group_concat(NOME) FROM TBL_PESSOAS").toString(),
              QStringLiteral("ANA,BETO,CARLA"));

    QTest::keyClicks(editor, "X");
    // After the save the row is browsed again, so the still-open editor refuses the key.
    EXPECT_EQ(editor->text(), QStringLiteral("BETO"));
    EXPECT_EQ(pessoas.state(), Dataset::State::Browse);
    QTest::mouseClick(navigator->button(DBNavigator::Edit), Qt::LeftButton);
    QTest::keyClicks(editor, "X");
    EXPECT_EQ(pessoas.value(QStringLiteral("NOME")).toString(), QStringLiteral("BETOX"));
    // Esc takes back the X typed after the second Edit, leaving BETO in the row.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(pessoas.value(QStringLiteral("NOME")).toString(), QStringLiteral("BETO"));
}

TEST_F(DataAware, EnterLeavesABoundMemo)
{
    navigator->click(DBNavigator::Edit);
    obs->setFocus();
    QTest::keyClicks(obs, QStringLiteral("linha"));
    // Return in the bound memo moves the focus on instead of adding a line, so OBS holds the text
    // without a line break.
    QTest::keyClick(obs, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), obs);
    EXPECT_EQ(pessoas.asString(QStringLiteral("OBS")), QStringLiteral("linha"));
}

TEST_F(DataAware, ImageShowsTheFileTheFieldNamesInTheFolder)
{
    // A small PNG in the test folder, whose name becomes ANA's OBS.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("ana.png"))));
    QSqlQuery(database.connection())
        .exec(QStringLiteral("UPDATE TBL_PESSOAS SET OBS = 'ana.png' WHERE ID = 1"));
    navigator->click(DBNavigator::Refresh);

    DBImage photo;
    // The shown file is the prefix followed by the field's value, which is why the prefix ends
    // with a slash.
    photo.setPathPrefix(dir.path() + QLatin1Char('/'));
    photo.bind(&pessoas, QStringLiteral("OBS"));
    EXPECT_EQ(photo.shownFile(), dir.filePath(QStringLiteral("ana.png")));
    EXPECT_FALSE(photo.pixmap().isNull());

    // BRUNO's OBS is NULL, so no file is shown and the pixmap is null.
    navigator->click(DBNavigator::Next);
    EXPECT_TRUE(photo.shownFile().isEmpty());
    EXPECT_TRUE(photo.pixmap().isNull());
}

TEST_F(DataAware, GridAmountsAlignRightOtherColumnsAsTheViewChooses)
{
    // ID, an integer, is shown as a money column. Only that column gives an alignment, right and
    // vertically centred; the others give none and leave alignment to the view.
    grid->setDataset(&pessoas,
                     {{QStringLiteral("NOME"), QStringLiteral("Nome"), 120},
                      {QStringLiteral("ID"), QStringLiteral("Valor"), 80, GridColumn::Kind::Money}});
    const QAbstractItemModel *model = grid->model();
    EXPECT_EQ(Qt::Alignment(model->data(model->index(0, 1), Qt::TextAlignmentRole).toInt()),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::TextAlignmentRole).isValid());
}
