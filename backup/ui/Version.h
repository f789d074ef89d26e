// The program's version strings, read once at start and shared by every
// window: the splash and about box print them, the main window takes its
// caption from FileDescription, and InternalName names the settings key and
// marks file sets.
#pragma once

#include <QString>

struct TVersionInfo
{
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString ProductName;
};

// Fills the shared strings from the version data compiled into the program.
// Each string keeps at most 50 characters, like the fixed buffers the windows
// were laid out for.
void ReadVersionInfo();

// The strings read by ReadVersionInfo (all empty before it runs).
const TVersionInfo &VersionInfo();
