#include "EnterMovesFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

EnterMovesFocus::EnterMovesFocus(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    qApp->installEventFilter(this);
}

void EnterMovesFocus::install(QWidget *window)
{
    new EnterMovesFocus(window);
}

bool EnterMovesFocus::movesFocusFrom(const QWidget *focused)
{
    if (!focused)
        return false;
    // A control may decide for itself (a box whose Enter runs its command).
    if (const QVariant own = focused->property("enterMovesFocus"); own.isValid())
        return own.toBool();
    // Enter on a focused button presses it, as users of dialogs expect.
    if (qobject_cast<const QPushButton *>(focused))
        return false;
    const bool plainMemo =
        qobject_cast<const QPlainTextEdit *>(focused) || qobject_cast<const QTextEdit *>(focused);
    return !plainMemo;
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;

    // Key events travel through every ancestor; act only once, on the widget
    // that holds the focus (or on a viewport inside it, as memos have).
    QWidget *focused = QApplication::focusWidget();
    auto *target = qobject_cast<QWidget *>(watched);
    if (!focused || !target || focused->window() != m_window)
        return false;
    if (target != focused && !focused->isAncestorOf(target))
        return false;
    if (!movesFocusFrom(focused))
        return false;

    // A Tab sent to the window runs Qt's own focus chain, so the tab order
    // of the form decides where Enter goes, exactly as Tab would.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &tab);
    return true;
}
