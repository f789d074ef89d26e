#pragma once

#include "Database.h"

#include <QString>

// The platform layer knows no program: its tests give it this neutral one,
// marking their files with its application id and version.
namespace NeutralDatabase {

inline constexpr int ApplicationId = 0x54455354; // "TEST"
inline constexpr int SchemaVersion = 1;

inline DatabaseFormat format()
{
    return {ApplicationId, SchemaVersion, QStringLiteral("Programa de Teste"), {}};
}

// The statements that mark a new file as one of this format.
inline QString marks()
{
    return QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
        .arg(ApplicationId)
        .arg(SchemaVersion);
}

// The same marks on a PostgreSQL server: the one row of DATABASE_FORMAT.
inline QString serverMarks()
{
    return QStringLiteral(
               "CREATE TABLE DATABASE_FORMAT (APPLICATION_ID integer NOT NULL, VERSION integer NOT NULL);"
               "INSERT INTO DATABASE_FORMAT VALUES (%1, %2);")
        .arg(ApplicationId)
        .arg(SchemaVersion);
}

// The default format of every test program that includes this header, given
// before any test runs as a program's main() would.
inline const bool isDefault = [] {
    Database::setDefaultFormat(format());
    return true;
}();

} // namespace NeutralDatabase
