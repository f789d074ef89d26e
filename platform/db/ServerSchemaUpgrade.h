#pragma once

#include "DatabaseFormat.h"
#include "UpgradeProgress.h"

#include <QSqlDatabase>
#include <QString>

// Brings the open PostgreSQL database `db` (named `description` in the
// messages), found at schema version `fromVersion`, up to `format.version`
// with the format's server steps:
//   - one transaction holds the steps and the new VERSION of
//     DATABASE_FORMAT, so a step that fails leaves the database as it was
//     (PostgreSQL's schema changes are transactional: a step must not use
//     what cannot run in a transaction, such as CREATE INDEX CONCURRENTLY);
//   - the transaction first locks DATABASE_FORMAT against other upgrades
//     and reads the version again under the lock: when several computers
//     start the program at once, one upgrades and the others wait for it
//     (up to five minutes, far longer than an upgrade takes), then find
//     nothing left to do. Each step still gives up on another user's lock
//     as any write does.
// No copy of the database is made: a server's database is copied with
// pg_dump, before the program is updated. On failure returns false and
// says why in Portuguese in `error`. `observer`, when given, hears that the
// upgrade runs and when it is over.
[[nodiscard]] bool upgradeServerSchema(const QSqlDatabase &db, const QString &description, int fromVersion,
                                       const DatabaseFormat &format, QString *error,
                                       const UpgradeObserver &observer = {});
