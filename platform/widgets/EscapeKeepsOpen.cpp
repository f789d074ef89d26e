#include "EscapeKeepsOpen.h"

#include <QDialog>
#include <QKeyEvent>

void EscapeKeepsOpen::install(QDialog *window)
{
    window->installEventFilter(new EscapeKeepsOpen(window));
}

bool EscapeKeepsOpen::eventFilter(QObject *, QEvent *event)
{
    // A key no control wanted reaches the dialog last; QDialog would turn
    // Esc into reject().
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
}
