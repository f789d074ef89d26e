#pragma once

#include "UserRights.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <type_traits>
#include <vector>

class QWidget;

// Opens one window of the main program over `owner` and returns when it has
// closed. It may throw; the main window turns that into the command's
// failure message.
using Opener = std::function<void(QWidget *owner, const UserRights &user)>;

// One command of the main window: the toolbar buttons and menu items that
// run it, the right that guards it, the message shown when its window fails
// to open, and how to open it.
struct Comando
{
    QStringList actions; // objectName of every QAction that runs it
    Right right = Right::None;
    QString failure; // empty: the error's own text is shown instead
    Opener open; // empty: the window does not exist yet, the command is disabled
};

using Comandos = std::vector<Comando>;

// The commands of the main window. Adding a window is one line here.
const Comandos &comandos();

// Creates a fresh `Window` over `owner` at each opening and runs it modally.
// A window that wants the user's rights takes them as second constructor
// argument.
template<typename Window> Opener modal()
{
    return [](QWidget *owner, const UserRights &user) {
        if constexpr (std::is_constructible_v<Window, QWidget *, const UserRights &>) {
            Window window(owner, user);
            window.exec();
        } else {
            (void)user;
            Window window(owner);
            window.exec();
        }
    };
}
