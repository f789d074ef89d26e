#pragma once

#include "AppPaths.h"
#include "Database.h"

// What Vesmar's programs (Vesmar, vesmar-setup and the card printer) tell the
// platform layer at start, before anything opens: the church database's mark
// and schema version, and the names of the settings file and the folders the
// programs share. Header only, so the card printer includes it without
// linking Vesmar's library.
namespace VesmarFiles {

// PRAGMA application_id and user_version of the church database. Raise the
// version with each new step in resources/migrations (and schema.sql).
inline constexpr int ApplicationId = 0x56534D52; // "VSMR"
inline constexpr int SchemaVersion = 5;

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

// The first call of each program's main().
inline void configurePlatform()
{
    AppPaths::setNames(folderNames());
    Database::setDefaultFormat(churchDatabase());
}

} // namespace VesmarFiles
