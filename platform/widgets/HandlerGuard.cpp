#include "HandlerGuard.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>

void showHandlerError(QWidget *owner, const QString &text)
{
    QMessageBox::critical(owner, QGuiApplication::applicationDisplayName(), text);
}
