#pragma once

// One window of the program over an installed church (or a fixture built on
// one), shown as the user sees it; the test reaches its controls by their
// objectName and works them with the keyboard and mouse.

#include "InstalledChurch.h"
#include "KeyTyping.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <utility>

template<class Window, class Church = InstalledChurch> class WindowTest : public Church
{
protected:
    void TearDown() override
    {
        window.reset();
        Church::TearDown();
    }

    // Makes the window from `args` and waits until it shows. File dialogs
    // are Qt's own, so a test can answer them.
    template<class... Args> void open(Args &&...args)
    {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        window = std::make_unique<Window>(std::forward<Args>(args)...);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The window's control named `name`; a missing one fails the test.
    template<class T = QWidget> T *control(const char *name)
    {
        T *found = window->template findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    void click(const char *name)
    {
        if (auto *button = control<QAbstractButton>(name))
            button->click();
    }

    // Replaces the text of a line edit as a user does: select all, delete,
    // type the new text key by key.
    static void retype(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, text);
    }
    void retype(const char *name, const QString &text)
    {
        if (auto *edit = control<QLineEdit>(name))
            retype(edit, text);
    }

    // Picks the row shown as `text` in a combo box with the keyboard, as a
    // user would: from the first row down until it shows.
    static void pick(QComboBox *box, const QString &text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < box->count() && box->currentText() != text; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(box->currentText(), text);
    }

    std::unique_ptr<Window> window;
};
