#pragma once

#include "AppPaths.h"
#include "Database.h"
#include "IniFile.h"

// What Vesmar's programs (Vesmar, vesmar-setup and the card printer) tell the
// platform layer at start, before anything opens: the church database's mark
// and schema version, and the names of the settings file and the folders the
// programs share. Header only, so the card printer includes it without
// linking Vesmar's library.
namespace VesmarFiles {

// PRAGMA application_id and user_version of the church database. Raise the
// version with each new step in resources/migrations (and schema.sql), and
// its server step in resources/postgresql/migrations (and that schema.sql).
inline constexpr int ApplicationId = 0x56534D52; // "VSMR"
inline constexpr int SchemaVersion = 9;

// The church database without its upgrade steps: what a reader checks.
// Vesmar, which upgrades older files, adds its steps (churchDatabaseFormat()).
inline DatabaseFormat churchDatabase()
{
    return {ApplicationId, SchemaVersion, QStringLiteral("Vesmar"), {}};
}

// "Vesmar.ini" beside the program or in $XDG_CONFIG_HOME/Vesmar, the data
// folder $XDG_DATA_HOME/Morvath/Vesmar; VESMAR_HOME=H moves both under H.
inline AppPaths::Names folderNames()
{
    return {QStringLiteral("Vesmar.ini"), QStringLiteral("Vesmar"), QStringLiteral("Morvath/Vesmar"),
            QStringLiteral("VESMAR_HOME")};
}

// Where the church database is, from section [BaseDados] of Vesmar.ini:
// the file of `wcaminho`, or, when `wservidor` holds a PostgreSQL connection
// string (libpq's syntax, no password: see Database::openServer), that
// server, and then `wcaminho` is not used. Vesmar and the card printer open
// it through here, so both always use the same database.
struct ChurchDatabaseLocation
{
    QString file; // wcaminho
    QString server; // wservidor

    bool onServer() const { return !server.trimmed().isEmpty(); }

    static ChurchDatabaseLocation fromSettings()
    {
        const IniFile ini(AppPaths::settingsFile());
        return {ini.readString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho")),
                ini.readString(QStringLiteral("BaseDados"), QStringLiteral("wservidor")).trimmed()};
    }

    // Database::open or Database::openServer: false with the database's
    // Portuguese lastError() when it does not open.
    [[nodiscard]] bool open(Database &database, Database::Access access) const
    {
        return onServer() ? database.openServer(server, access) : database.open(file, access);
    }
};

// The first call of each program's main().
inline void configurePlatform()
{
    AppPaths::setNames(folderNames());
    Database::setDefaultFormat(churchDatabase());
}

} // namespace VesmarFiles
