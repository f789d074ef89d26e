/*
 * Path helpers for the UI, built with '/' separators and Qt standard locations; ProgramDataFolder
 * is the only one that creates a folder.
 */
#include "UiPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString DefaultBackupLocation()
{
    return QDir::homePath() + QStringLiteral("/Backup");
}

QString ProgramDataFolder()
{
    QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/TesDemo/");
    // Created on each call, so callers can write into it at once.
    QDir().mkpath(folder);
    return folder;
}

QString RegistryFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Velkor/registry.ini");
}

QString HelpFilePath(const QString &programPath)
{
    const QString page = NamePart(programPath) + QStringLiteral(".html");
    const QString beside = FolderPart(programPath) + page;
    const QString installed =
        QDir::cleanPath(FolderPart(programPath) + QStringLiteral(TESDEMO_HELP_FROM_PROGRAM "/") + page);
    // The installed page is chosen only when it exists and none is beside the program.
    return QFileInfo::exists(beside) || !QFileInfo::exists(installed) ? beside : installed;
}

QString WithTrailingSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString FolderPart(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Example: "/a/b.txt" gives "/a/", while "b.txt" gives an empty string.
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString NamePart(const QString &path)
{
    // With no slash lastIndexOf gives -1, so the whole path is returned.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString NameWithoutExtension(const QString &path)
{
    const QString name = NamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}
