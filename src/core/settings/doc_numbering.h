#pragma once

#include "core/base/result.h"
#include "core/settings/app_config.h"

#include <QDateTime>

namespace velora {

class Database;

enum class DocKind { Sales, StockIn, StockOut, StockCheck };

const DocNoRule &RuleFor(const AppConfig &config, DocKind kind);

// Number for a new document of the kind: prefix + date part + serial, the
// serial following the newest document of the kind (of today when the rule
// restarts daily). A serial that outgrows the width widens it; a number that
// a stored document already has is never handed out. Refuses when the newest
// number does not end in a number.
//
// Runs inside the caller's transaction, the one that stores the document:
// the number is free only until another writer stores it, and every other
// desk numbering a document of the kind is kept out from here until the
// document is in (on SQLite by the write lock the transaction takes up front,
// on PostgreSQL by a lock per kind held until commit or rollback). A lock
// waited for past the busy timeout ends in a busy DbError: callers run the
// whole save through Database::transact, which tries it again. Called
// outside a transaction it fails an assertion in debug builds and refuses in
// release builds. Two numbers for two documents of one transaction are
// distinct once the first document was stored before the second number is
// asked for.
Result<QString> NextDocNo(Database &db, const DocNoRule &rule, DocKind kind, const QDateTime &now);

} // namespace velora
