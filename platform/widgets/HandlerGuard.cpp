/*
 * Shows handler failures in a critical box titled with the application title; database errors are
 * also logged.
 */
#include "HandlerGuard.h"

#include "ApplicationTitle.h"

#include <QMessageBox>
#include <QWidget>
#include <QtDebug>

void showHandlerError(QWidget *owner, const QString &text)
{
    QMessageBox::critical(owner, applicationTitle(), text);
}

void showDatabaseError(QWidget *owner, const DatabaseError &error)
{
    qWarning().noquote() << "Database error:" << error.message();
    // Uses the technical text when the error has no user text.
    showHandlerError(owner, error.userMessage().isEmpty() ? error.message() : error.userMessage());
}
