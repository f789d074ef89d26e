#include "ErrorReport.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

TUserError::TUserError(const QString &text)
    : std::runtime_error(text.toStdString())
{
}

QString TUserError::text() const
{
    return QString::fromStdString(what());
}

void ShowStandardError(const QString &text)
{
    QString shown = text;
    if (!shown.isEmpty() && shown.back() > QLatin1Char('.'))
        shown += QLatin1Char('.');
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), shown);
}

QString ActiveWindowCaption()
{
    if (QWidget *active = QApplication::activeWindow())
        return active->windowTitle();
    return QApplication::applicationDisplayName();
}
