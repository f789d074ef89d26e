#pragma once

#include <QString>

// Makes a new church database in the program folder and points the
// settings file at it. The database file holds the schema, the rows every
// church database starts with and the first user, ADMIN, with every right
// (the member register not read-only) and the password given here (stored
// only as a hash).
//
// Nothing existing is replaced: an existing database file, or a settings
// file that already names an existing database, makes the setup refuse.
// On failure nothing is left behind and the returned text says why; on
// success the text is empty.
struct ChurchDatabaseSetup
{
    QString programFolder;   // where Vesmar.ini lives
    QString adminPassword;

    QString databasePath() const; // <program folder>/DataBase/Vesmar.db
    QString settingsPath() const; // <program folder>/Vesmar.ini

    QString run() const;
};

// The password the login window can take: 1 to 20 characters. Returns the
// reason when it is not acceptable, or an empty text.
QString checkAdminPassword(const QString &password);
