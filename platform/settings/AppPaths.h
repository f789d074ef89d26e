#pragma once

#include <QString>

// Where a program and its companions keep their files. The programs that
// share files resolve every path through these functions, so they always
// agree. The names are the program's: it gives them once with setNames()
// before anything asks for a path, and any function below called before
// that throws std::logic_error rather than guess a name.
//
//  program folder  the folder that holds the settings file and the files the
//                  programs look for beside themselves. It is the
//                  executables' own folder when that folder holds the
//                  settings file (a portable install); otherwise the
//                  program's folder under $XDG_CONFIG_HOME.
//  data folder     the machine-wide folder with fixed inner names, under
//                  $XDG_DATA_HOME.
//
// Both can be moved under one folder H, for tests and for trying the
// programs out without touching the user's files: with setHome(H), or the
// program's environment variable set to H, the program folder is H and the
// data folder lies under H. setHome() wins over the environment variable.
//
// Folders are returned without a trailing separator and are not created.
namespace AppPaths {

// The program's own names, e.g. {"Programa.ini", "Programa",
// "Fabricante/Programa", "PROGRAMA_HOME"}.
struct Names
{
    QString settingsFile; // file name of the settings in the program folder
    QString programFolder; // folder under $XDG_CONFIG_HOME (installed program)
    QString dataFolder; // relative path under $XDG_DATA_HOME or the home
    QString homeVariable; // environment variable naming a home; empty: none
};

// Given once at start. Throws std::invalid_argument for a name that is
// empty, a path where a file name belongs, or a data folder outside its
// parent.
void setNames(const Names &names);
// The names given; throws std::logic_error when none were.
const Names &names();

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
