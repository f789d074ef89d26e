#pragma once

#include <QString>
#include <QStringList>

// The desktop's own calculator: the first one installed of those the usual
// Linux desktops ship. searchPath empty: the PATH.
QString findDesktopCalculator(const QStringList &searchPath = {});

// Starts the calculator without waiting for it. Returns false when none is
// installed or it could not be started.
bool startDesktopCalculator();
