#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Literals rather than QString globals: these functions may run during
// static initialisation, before such globals are constructed.
constexpr QLatin1StringView kSettingsName("Vesmar.ini");
constexpr QLatin1StringView kDataInnerPath("Morvath/Vesmar");

QString &homeOverride()
{
    static QString folder;
    return folder;
}

QString home()
{
    if (!homeOverride().isEmpty())
        return homeOverride();
    return qEnvironmentVariable("VESMAR_HOME");
}

QString join(const QString &folder, const QString &name)
{
    return QDir::cleanPath(folder + u'/' + name);
}

} // namespace

namespace AppPaths {

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists (or in a tool without one).
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString programFolder()
{
    if (const QString h = home(); !h.isEmpty())
        return QDir::cleanPath(h);
    const QString exe = executableFolder();
    if (!exe.isEmpty() && QFileInfo::exists(join(exe, kSettingsName)))
        return exe;
    return join(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), QStringLiteral("Vesmar"));
}

QString settingsFile()
{
    return join(programFolder(), kSettingsName);
}

QString dataFolder()
{
    if (const QString h = home(); !h.isEmpty())
        return join(h, kDataInnerPath);
    return join(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), kDataInnerPath);
}

QString dataFile(const QString &name)
{
    return join(dataFolder(), name);
}

void setHome(const QString &folder)
{
    homeOverride() = folder;
}

} // namespace AppPaths
