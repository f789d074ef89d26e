#include "HandlerGuard.h"

#include "ApplicationTitle.h"

#include <QMessageBox>
#include <QWidget>

void showHandlerError(QWidget *owner, const QString &text)
{
    QMessageBox::critical(owner, applicationTitle(), text);
}
