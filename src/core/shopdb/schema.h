#pragma once

#include "core/base/result.h"
#include "core/db/database.h"

#include <QStringList>

namespace velora {

// Newest schema version (PRAGMA user_version after every migration ran).
int LatestSchemaVersion();

// Runs the numbered migrations that the file has not seen yet. Throws DbError.
// A unique index that the stored rows already break is left out: the rows
// stay as they are, and `warnings` (when given) receives a line naming them.
void MigrateSchema(Database &db, QStringList *warnings = nullptr);

// How the start of the shop database went.
struct DatabaseStart
{
    enum class State {
        Ready,  // open and up to date; message: the migrations' warnings, if any
        Busy,   // another desk held the database for longer than the busy timeout
        Failed, // message: what to show
    };
    State state = State::Failed;
    QString message;
};

// "数据库正被另一台电脑使用，请稍后重试"
QString DatabaseBusyMessage();

// Brings a freshly opened database up to date in one transaction: migrations,
// and the seed rows when the file was new. A failure leaves the file unchanged.
// A database that is up to date is only read, so that a desk can start while
// another one writes; when a migration is due, the version is read again
// under the write lock (another desk may have just done it).
DatabaseStart StartDatabase(Database &db);
// Opens the shop's database and starts it as above.
DatabaseStart OpenShopDatabase(Database &db, const DatabaseLocation &location,
                               int busyTimeoutMs = Database::kBusyTimeoutMs);
DatabaseStart OpenShopDatabase(Database &db, const QString &path,
                               int busyTimeoutMs = Database::kBusyTimeoutMs);

// StartDatabase as a result: succeeds with the migrations' warnings as its
// message (empty when none); they are logged as well.
Result<void> PrepareDatabase(Database &db);

} // namespace velora
