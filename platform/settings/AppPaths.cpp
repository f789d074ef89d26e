/*
 * Resolves the program folder, settings file and data folder from the names the program registers
 * with setNames, an optional home folder, the executable's folder and the XDG locations Qt
 * reports. Every public path function except executableFolder goes through names(), so it throws
 * std::logic_error until setNames has run. A home, taken from setHome or else from the environment
 * variable named in Names, replaces both the portable and the XDG choices. Paths pass through
 * QDir::cleanPath, which drops a trailing separator and folds "." and ".." parts.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>
#include <stdexcept>

namespace {

// Function-local statics rather than globals: a program may give its names
// or ask for a path during static initialisation.
std::optional<AppPaths::Names> &givenNames()
{
    static std::optional<AppPaths::Names> names;
    return names;
}

QString &homeOverride()
{
    static QString folder;
    return folder;
}

QString home()
{
    // The override wins over the environment; an empty override counts as none, so setHome with an
    // empty folder falls back to the variable.
    if (!homeOverride().isEmpty())
        return homeOverride();
    const QString &variable = AppPaths::names().homeVariable;
    // No variable named means no home, and an unset or empty variable also yields an empty string,
    // which callers treat as no home.
    return variable.isEmpty() ? QString() : qEnvironmentVariable(variable.toLocal8Bit().constData());
}

QString join(const QString &folder, const QString &name)
{
    return QDir::cleanPath(folder + u'/' + name);
}

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".")
        && name != QLatin1String("..");
}

bool staysInside(const QString &relative)
{
    const QString clean = QDir::cleanPath(relative);
    // Cleaning decides the outcome: "a/../b" cleans to "b" and passes, "a/../.." cleans to ".."
    // and "../x" keeps its leading "..", so both fail, and an absolute path fails outright.
    return !relative.isEmpty() && QDir::isRelativePath(relative) && clean != QLatin1String(".")
        && clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}

} // namespace

namespace AppPaths {

void setNames(const Names &names)
{
    if (!isPlainName(names.settingsFile) || !isPlainName(names.programFolder))
        throw std::invalid_argument(
            "AppPaths::setNames: the settings file and the program folder need plain names");
    if (!staysInside(names.dataFolder))
        throw std::invalid_argument(
            "AppPaths::setNames: the data folder must be a relative path inside its parent");
    givenNames() = names;
}

const Names &names()
{
    const std::optional<Names> &given = givenNames();
    if (!given)
        throw std::logic_error("AppPaths: a path was asked for before the program gave its names "
                               "(AppPaths::setNames at start)");
    return *given;
}

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists (or in a tool without one).
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString programFolder()
{
    const Names &given = names();
    if (const QString h = home(); !h.isEmpty())
        return QDir::cleanPath(h);
    QString exe = executableFolder();
    if (!exe.isEmpty() && QFileInfo::exists(join(exe, given.settingsFile)))
        return exe;
    return join(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), given.programFolder);
}

QString settingsFile()
{
    return join(programFolder(), names().settingsFile);
}

QString dataFolder()
{
    const Names &given = names();
    if (const QString h = home(); !h.isEmpty())
        return join(h, given.dataFolder);
    return join(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), given.dataFolder);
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
