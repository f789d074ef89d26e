/*
 * Keeps one program-wide title and falls back to the application name whenever the stored title is
 * empty.
 */
#include "ApplicationTitle.h"

#include <QCoreApplication>

namespace {
QString &storedTitle()
{
    static QString title;
    return title;
}
} // namespace

void setApplicationTitle(const QString &title)
{
    storedTitle() = title;
}

QString applicationTitle()
{
    return storedTitle().isEmpty() ? QCoreApplication::applicationName() : storedTitle();
}
