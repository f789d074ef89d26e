/*
 * Carries user-facing error text in an exception and shows it in an error box with the program's
 * title.
 */
#include "ErrorReport.h"

#include "Version.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

TUserError::TUserError(const QString &text)
    : std::runtime_error(text.toStdString())
{ }

QString TUserError::text() const
{
    return QString::fromStdString(what());
}

QString ApplicationTitle()
{
    // Falls back to the application name when the version description is empty.
    const QString title = VersionInfo().FileDescription;
    return title.isEmpty() ? QApplication::applicationName() : title;
}

void ShowStandardError(const QString &text)
{
    QString shown = text;
    // "Cannot open" becomes "Cannot open.", while "Done." stays as it is because '.' is not above
    // itself.
    if (!shown.isEmpty() && shown.back() > QLatin1Char('.'))
        shown += QLatin1Char('.');
    QMessageBox::critical(QApplication::activeWindow(), ApplicationTitle(), shown);
}

QString ActiveWindowCaption()
{
    if (QWidget *active = QApplication::activeWindow())
        return active->windowTitle();
    return ApplicationTitle();
}
