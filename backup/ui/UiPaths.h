// Where TesDemo keeps its files on this system: the folders that stand in for
// the program folder, the floppy drive and the registry of the original
// desktop layout.
#pragma once

#include <QString>

// The destination a new backup selection starts with: a folder in the user's
// home, so a first backup works without removable media.
QString DefaultBackupLocation();

// Folder for run logs and temporary files (the user's data folder), with a
// trailing "/"; created when missing.
QString ProgramDataFolder();

// The settings file that holds the value `Path` under the key
// "Software\Velkor\<internal name>".
QString RegistryFilePath();

// The help page of the program at programPath: "<name>.html" beside it (the
// build tree), else the one an install put in its data folder
// (<prefix>/share/TesDemo/<name>.html for <prefix>/bin/<name>); the page
// beside the program when neither is there.
QString HelpFilePath(const QString &programPath);

// Appends "/" unless the path is empty or already ends with one.
QString WithTrailingSlash(const QString &path);

// Folder part of a path, with its trailing "/" ("" when there is none).
QString FolderPart(const QString &path);

// Name part of a path (after the last "/").
QString NamePart(const QString &path);

// Name part without its extension (the text from the name's last "." on).
QString NameWithoutExtension(const QString &path);
