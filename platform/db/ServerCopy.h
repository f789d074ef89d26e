#pragma once

#include "DatabaseFormat.h"

#include <QString>
#include <QStringList>

class Database;

// Moving a database file onto a PostgreSQL server: every row of every table
// of the file, into a server database made by the server's schema script.
//
// The tables and columns are the server's (its catalog), copied in the order
// of their foreign keys, referenced tables first; columns the server computes
// itself (the folded search names) are left to it. A table or column of the
// file that the server lacks is refused rather than left behind; the file's
// own search index (its full-text tables) has no rows to copy, the server
// builds its own.
namespace ServerCopy {

// Copies the database file `file` (of `format`, whose steps upgrade an
// older one) into the empty server database `connection` (see
// Database::openServer), which `serverScript` makes (see
// Database::createOnServer).
//
// The file is read from a private copy, upgraded there when it is of an
// older version; the file itself is only read. On the server everything
// happens in one transaction, which commits only when every table holds as
// many rows on both sides and every integer column (the amounts among them)
// adds up to the same on both: on any difference or failure the server
// database is left empty. Returns false with the reason in Portuguese.
[[nodiscard]] bool copyFile(const QString &file, const DatabaseFormat &format, const QString &connection,
                            const QString &serverScript, QString *error);

// The steps of copyFile() on open connections, inside the server's
// transaction after its schema script: replaces the rows the script wrote
// with the file's, sets every auto-number after the largest copied, then
// compares. Throws DatabaseError, with the Portuguese reason, on failure or
// difference.
void copyTables(Database &file, Database &server);

// What differs between the file and the server: one Portuguese line per
// table whose number of rows differs and per integer column whose sum
// differs; empty when nothing does.
[[nodiscard]] QStringList differences(Database &file, Database &server);

} // namespace ServerCopy
