#pragma once

#include "core/base/result.h"
#include "core/settings/app_config.h"

#include <QDateTime>
#include <QString>

namespace velora {
class Database;
class ShopFolder;
} // namespace velora

namespace velora::demo {

// The slip numbering the demo slips follow ("XS" + date + three digits, new
// every day); the demo tool writes the same rule into config.ini so that the
// program numbers new slips on from them.
DocNoRule DemoSalesRule();

// Login of the second account and its password.
QString DemoCashierLogin();
QString DemoCashierPassword();

// The second account: the front-desk menus, used by the given employee.
// Throws DbError; runs inside the caller's transaction.
void AddDemoCashierAccount(Database &db, const QString &employeeCode);

// The small salon, or the big one of large_shop.h (a hundred thousand
// members and ten years of slips) for timing lists, lookups and reports.
enum class DemoSize { Small, Large };

// Fills a prepared database (schema and seed in place, nothing else) with a
// small salon: shop data, catalog, suppliers, card types, staff, members with
// their card log, settled slips of the last days, phone book and a cashier
// account. Every date is taken relative to `now`. One transaction: on failure
// nothing is written and the reason is returned.
Result<void> BuildDemoShop(Database &db, const QDateTime &now);

// A whole demo shop in an empty folder: creates the folders, opens `db` on
// the new database, prepares and fills it, and writes a config.ini whose
// slip numbering continues the demo slips. Refuses a folder that already
// holds a shop database.
Result<void> CreateDemoShop(const ShopFolder &folder, Database &db, const QDateTime &now,
                            DemoSize size = DemoSize::Small);

} // namespace velora::demo
