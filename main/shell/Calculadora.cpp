/*
 * Searches a fixed list of calculator programs in order and starts the first one found as a
 * detached process.
 */
#include "Calculadora.h"

#include <QProcess>
#include <QStandardPaths>

QString findDesktopCalculator(const QStringList &searchPath)
{
    static const char *const candidates[] = {
        "gnome-calculator", "kcalc",     "galculator",  "qalculate-gtk",
        "qalculate-qt",     "mate-calc", "speedcrunch", "xcalc",
    };
    // The list order sets the preference, so the first match wins even when several are installed.
    for (const char *name : candidates) {
        QString found = QStandardPaths::findExecutable(QString::fromLatin1(name), searchPath);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

bool startDesktopCalculator()
{
    const QString program = findDesktopCalculator();
    return !program.isEmpty() && QProcess::startDetached(program, {});
}
