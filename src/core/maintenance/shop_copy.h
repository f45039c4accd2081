#pragma once

#include "core/base/result.h"
#include "core/db/database.h"

#include <QString>

#include <functional>

namespace velora {

// How far a copy has come: rows written of the table being copied and of the
// whole database.
struct ShopCopyProgress
{
    QString table; // as the shop's schema spells it (BASE_KH)
    qint64 tableDone = 0;
    qint64 tableTotal = 0;
    qint64 done = 0;
    qint64 total = 0;
};

// What a finished copy holds.
struct ShopCopyTotals
{
    int tables = 0;
    qint64 rows = 0;
};

// Copies a whole shop database into another one, SQLite or PostgreSQL either
// side, in one transaction on the target:
//  - both must be at this program's schema version (a source is never
//    upgraded here: open it with Velora first);
//  - the target must hold nothing but what a new shop starts with (schema and
//    seed); anything else is refused, naming the table, and nothing is written.
//    The seed rows are deleted in the same transaction, since the source
//    brings its own (with its own IDs, users and settings);
//  - every table and column by name, IDs included; values are converted to
//    the server's column types, and a value that cannot be is refused naming
//    table, row and column;
//  - the row counts of every table are compared before the commit, and the
//    server's ID sequences are moved past the copied IDs.
// The source is read in one snapshot and a batch at a time. A failure rolls
// the target back to what it was.
class ShopCopy
{
public:
    using ProgressFn = std::function<void(const ShopCopyProgress &)>;

    // Both open; the source outside a transaction.
    ShopCopy(Database &source, Database &target);

    // Called after every batch of rows and once per table at its end.
    void setProgress(ProgressFn progress) { m_progress = std::move(progress); }

    // Succeeds with its totals; the message then holds notes worth showing
    // (unique indexes the source goes without), or is empty.
    Result<ShopCopyTotals> run();

private:
    Database &m_source;
    Database &m_target;
    ProgressFn m_progress;
};

// A refusal when `db` is not a shop database of this program's schema
// version. `which` names it in the message: "源数据库" or "目标数据库".
Result<void> CheckShopSchemaVersion(Database &db, const QString &which);

// Opens `from` as it stands and `to` (a database with no tables there gets the
// schema and the seed of a new shop first) and runs ShopCopy between them.
// A SQLite source must exist; a SQLite target's folder must exist. A target
// that was created here and then refused stays a new, empty shop: a later
// copy takes it as it is.
Result<ShopCopyTotals> CopyShopDatabase(const DatabaseLocation &from, const DatabaseLocation &to,
                                        const ShopCopy::ProgressFn &progress = {});

} // namespace velora
