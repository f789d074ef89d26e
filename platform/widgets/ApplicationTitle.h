#pragma once

#include <QString>

// The title of the program's own message boxes (the error box of the
// handler guard, a window's notices without a title of their own). It is
// not Qt's application display name: that one the desktop appends to every
// window caption. Until set, it is the application name.
void setApplicationTitle(const QString &title);
QString applicationTitle();
