#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

// The installation program, built into the executables' folder; tests run
// from their own folder beside it when VESMAR_BIN_DIR is not given.
inline QString setupProgram()
{
    QString folder = qEnvironmentVariable("VESMAR_BIN_DIR");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    return QDir(folder).filePath(QStringLiteral("vesmar-setup"));
}
