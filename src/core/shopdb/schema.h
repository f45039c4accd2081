#pragma once

#include "core/base/result.h"

#include <QStringList>

namespace velora {

class Database;

// Newest schema version (PRAGMA user_version after every migration ran).
int LatestSchemaVersion();

// Runs the numbered migrations that the file has not seen yet. Throws DbError.
// A unique index that the stored rows already break is left out: the rows
// stay as they are, and `warnings` (when given) receives a line naming them.
void MigrateSchema(Database &db, QStringList *warnings = nullptr);

// Brings a freshly opened database up to date in one transaction: migrations,
// and the seed rows when the file was new. A failure leaves the file unchanged.
// Succeeds with the migrations' warnings as its message (empty when none);
// they are logged as well.
Result<void> PrepareDatabase(Database &db);

} // namespace velora
