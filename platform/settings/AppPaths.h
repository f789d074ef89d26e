#pragma once

#include <QString>

// Where Vesmar and the card printer keep their files. Both programs resolve
// every path through these functions, so they always agree.
//
//  program folder  the folder that holds "Vesmar.ini" and the files the
//                  programs look for beside themselves ("ImagemFundo.jpg",
//                  "DataBase/Doctos/"). It is the executables' own folder
//                  when that folder holds a "Vesmar.ini" (a portable
//                  install); otherwise $XDG_CONFIG_HOME/Vesmar.
//  data folder     the machine-wide folder with fixed inner names ("logo.bmp",
//                  "ImagemFundo.jpg", "Doctos.txt", "RBuilder.ini",
//                  "Vozodezivedu/modelos/modelo02.rtm"):
//                  $XDG_DATA_HOME/Morvath/Vesmar.
//
// Both can be moved under one folder H, for tests and for trying the
// programs out without touching the user's files: with setHome(H), or the
// environment variable VESMAR_HOME=H, the program folder is H and the data
// folder H/Morvath/Vesmar. setHome() wins over VESMAR_HOME.
//
// Folders are returned without a trailing separator and are not created.
namespace AppPaths {

// The folder of the running executable.
QString executableFolder();

QString programFolder();
QString settingsFile();
QString dataFolder();
// A file of the data folder, given by its inner name ("logo.bmp").
QString dataFile(const QString &name);

// An empty folder undoes the override.
void setHome(const QString &folder);

} // namespace AppPaths
