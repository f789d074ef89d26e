#pragma once

#include "DatabaseFormat.h"
#include "UpgradeProgress.h"

#include <QSqlDatabase>
#include <QString>

// Brings the open file `path` (connection `db`, schema version `fromVersion`)
// up to `format.version`:
//   1. a copy of the whole file is written beside it, named after the old
//      version ("Igreja-versao1.db", or "Igreja-versao1 (2).db" when that
//      name is taken), so the user keeps what he had whatever happens next.
//      It holds what the file holds, so it gets the file's own permissions
//      from its first byte; it is written under a temporary name
//      ("Igreja.db.copia-XXXXXX"), flushed to the disk and only then given
//      its name, so a copy cut short (a kill, a power cut) never passes for
//      a finished one. A temporary copy left by an upgrade cut short is
//      removed; one another program is still writing is left alone. A copy
//      that cannot be written whole, flushed and named (its folder flushed
//      too) stops the upgrade before anything changes, and is not left;
//   2. every step runs in one transaction with foreign keys off (SQLite's
//      procedure for rebuilding a table), then PRAGMA foreign_key_check must
//      find nothing, user_version is raised and the transaction commits.
// Another program that upgraded the file meanwhile is noticed inside the
// transaction, and nothing is run twice. On failure nothing in the file has
// changed; returns false and says why in Portuguese in `error`.
// `backupPath`, when given, receives the copy's path; `observer`, when
// given, hears how far it is.
[[nodiscard]] bool upgradeSchema(const QSqlDatabase &db, const QString &path, int fromVersion,
                                 const DatabaseFormat &format, QString *error, QString *backupPath = nullptr,
                                 const UpgradeObserver &observer = {});
