#pragma once

#include <QObject>

class QWidget;

// Entry windows move to the next control when the user presses Enter, the
// way data-entry clerks are used to. A focused push button keeps Enter to be
// pressed with, and a plain multi-line text box for its line breaks. A control
// decides for itself with the dynamic property "enterMovesFocus": true moves
// on also from a memo (data-aware memos do), false keeps Enter for the
// control's own use.
//
// The filter watches the whole application but acts only on key presses
// whose focus widget lies inside the window it was installed for, so popups
// (combo box lists, calendars) keep their own Enter handling.
class EnterMovesFocus : public QObject
{
    Q_OBJECT
public:
    // Installs the behaviour for `window`; the filter lives as long as it.
    static void install(QWidget *window);

    // True when Enter pressed in `focused` should move on to the next control.
    static bool movesFocusFrom(const QWidget *focused);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EnterMovesFocus(QWidget *window);

    QWidget *m_window;
};
