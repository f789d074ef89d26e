#pragma once

#include <QString>

// Makes a new church database in the program folder and points the
// settings file at it. The database file holds the schema, the rows every
// church database starts with and the first user, ADMIN, with every right
// (the member register not read-only) and the password given here (stored
// only as a hash). Beside the database the photo folder DataBase/Fotos/ is
// made, and the settings file gets every default key of Vesmar.ini.default
// it lacks (login texts, verse, information box), the database path and the
// photo folder; its other keys stay as they are.
//
// Nothing existing is replaced: an existing database file, or a settings
// file that already names an existing database, makes the setup refuse,
// except for a database left with no user at all, which can be given its
// ADMIN again (recreateAdministrator()).
// On failure nothing is left behind and the returned text says why; on
// success the text is empty.
struct ChurchDatabaseSetup
{
    enum class Situation {
        NewDatabase, // nothing there yet: run()
        NoUserLeft, // a church database nobody can enter: recreateAdministrator()
        InUse, // a database with its users: nothing to do
    };

    QString programFolder; // where Vesmar.ini lives
    QString adminPassword;
    QString dataFolder; // where the letter list goes; empty: the programs' data folder

    QString databasePath() const; // <program folder>/DataBase/Vesmar.db
    QString settingsPath() const; // <program folder>/Vesmar.ini
    QString photoFolder() const; // <program folder>/DataBase/Fotos/
    QString letterFolder() const; // <program folder>/DataBase/Doctos/
    // The database the settings file names when it exists, else
    // databasePath().
    QString existingDatabase() const;

    Situation situation() const;
    // Why run() would refuse to make a new database (one exists already, or
    // the settings name one); empty when it would not.
    QString existingData() const;
    // Why the settings cannot be pointed at a new database: they name an
    // existing file or a server already; empty when they can.
    QString databaseInSettings() const;
    QString run() const;

    // The same on a PostgreSQL server (vesmar-setup --servidor):
    // `connection` (libpq's syntax, no password in it) names an empty
    // database, which gets the schema, the starting rows and ADMIN in one
    // transaction; one that holds tables is refused. The settings get
    // [BaseDados] wservidor = `connection` and the photo folder.
    QString runOnServer(const QString &connection) const;
    // Moves a church onto a server (vesmar-setup --copiar-para-servidor):
    // the database file `file` (empty: the one the settings name) is copied
    // whole into the empty server database `connection` (see
    // ServerCopy::copyFile: the file is only read, and a copy that is not
    // equal leaves the server empty), and only then do the settings get
    // wservidor. Refused when the settings name a server already.
    QString copyToServer(const QString &connection, const QString &file) const;
    // The file copyToServer() takes for `given`.
    QString fileToCopy(const QString &given) const;
    // Adds ADMIN, with every right and adminPassword, to existingDatabase()
    // when it still has no user.
    QString recreateAdministrator() const;
    // Puts the sample letters this program carries into letterFolder() and
    // their list, Doctos.txt, into the data folder: only those not there
    // yet, so a church's own letters and list are never replaced. Each file
    // is written beside and renamed, so a failure leaves no half file.
    // Returns why it failed, or an empty text.
    QString installSampleLetters() const;
};

// Why `password` cannot be ADMIN's (PasswordRule: 8 to 20 characters), or
// an empty text.
QString checkAdminPassword(const QString &password);
