/*
 * Drives a real dialog on which EnterMovesFocus::install has been called, and checks by where
 * keyboard focus lands that Return and keypad Enter step to the next widget in tab order. A plain
 * QPlainTextEdit keeps Enter for its line breaks unless its enterMovesFocus property is true. A
 * property of false lets any control keep Enter for itself, and a focused button is pressed rather
 * than passed over. Each test builds its own EntryWindow, so no focus state carries from one test
 * to the next.
 */
#include "EnterMovesFocus.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The widgets are made without a parent; adding them to the layout of window hands them to the
// dialog, which deletes them, and the order they are added in is the tab order the tests walk.
struct EntryWindow
{
    QDialog window;
    QLineEdit *first = new QLineEdit;
    QPlainTextEdit *plainMemo = new QPlainTextEdit;
    QPlainTextEdit *boundMemo = new QPlainTextEdit;
    QComboBox *combo = new QComboBox;
    QLineEdit *last = new QLineEdit;
    QPushButton *button = new QPushButton(QStringLiteral("Gravar"));

    EntryWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(plainMemo),
                           static_cast<QWidget *>(boundMemo), static_cast<QWidget *>(combo),
                           static_cast<QWidget *>(last), static_cast<QWidget *>(button)})
            layout->addWidget(w);
        // Only this memo opts in, so the two memos show both behaviours side by side.
        boundMemo->setProperty("enterMovesFocus", true);
        combo->addItems({QStringLiteral("SIM"), QStringLiteral("NAO")});
        EnterMovesFocus::install(&window);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Focus changes arrive through the event loop, hence processEvents before checking; a failed
    // ASSERT leaves only this helper, so the calling test goes on and reports what follows.
    void focus(QWidget *w)
    {
        w->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w);
    }
};

} // namespace

TEST(EnterMovesFocus, EnterFollowsTheTabOrder)
{
    EntryWindow w;
    w.focus(w.first);
    QTest::keyClick(w.first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.plainMemo);

    w.focus(w.boundMemo);
    QTest::keyClick(w.boundMemo, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.combo);
    EXPECT_TRUE(w.boundMemo->toPlainText().isEmpty()) << "a data-aware memo must not take the line break";

    QTest::keyClick(w.combo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.last);

    // Reaching the button by Enter must not press it; only a second Enter, with the button already
    // focused, does.
    int pressed = 0;
    QObject::connect(w.button, &QPushButton::clicked, [&pressed] { ++pressed; });
    QTest::keyClick(w.last, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w.button);
    EXPECT_EQ(pressed, 0);
    QTest::keyClick(w.button, Qt::Key_Return);
    EXPECT_EQ(pressed, 1) << "a focused button is pressed with Enter";
}

TEST(EnterMovesFocus, PlainMemoKeepsItsLineBreaks)
{
    EntryWindow w;
    w.focus(w.plainMemo);
    QTest::keyClicks(w.plainMemo, QStringLiteral("um"));
    QTest::keyClick(w.plainMemo, Qt::Key_Return);
    QTest::keyClicks(w.plainMemo, QStringLiteral("dois"));
    EXPECT_EQ(QApplication::focusWidget(), w.plainMemo);
    EXPECT_EQ(w.plainMemo->toPlainText(), QStringLiteral("um\ndois"));
}

TEST(EnterMovesFocus, OtherWindowsAndModifiedKeysAreLeftAlone)
{
    EntryWindow w;
    QDialog other;
    auto *otherEdit = new QLineEdit(&other);
    auto *otherNext = new QLineEdit(&other);
    otherNext->move(0, 40);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    otherEdit->setFocus();
    QTest::keyClick(otherEdit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), otherEdit);

    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.focus(w.first);
    QTest::keyClick(w.first, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.first);
}

TEST(EnterMovesFocus, AControlCanKeepEnterForItself)
{
    EntryWindow w;
    w.combo->setEditable(true);
    w.combo->setProperty("enterMovesFocus", false);
    int returns = 0;
    QObject::connect(w.combo->lineEdit(), &QLineEdit::returnPressed, [&returns] { ++returns; });
    w.focus(w.combo);
    QTest::keyClick(w.combo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.combo);
    EXPECT_EQ(returns, 1) << "the box got its Enter";
}
