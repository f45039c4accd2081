#pragma once

#include "core/base/result.h"

namespace velora {

class Database;

// Newest schema version (PRAGMA user_version after every migration ran).
int LatestSchemaVersion();

// Runs the numbered migrations that the file has not seen yet. Throws DbError.
void MigrateSchema(Database &db);

// Brings a freshly opened database up to date in one transaction: migrations,
// and the seed rows when the file was new. A failure leaves the file unchanged.
Result<void> PrepareDatabase(Database &db);

} // namespace velora
