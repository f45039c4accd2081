#pragma once

#include "core/base/clock.h"
#include "core/db/database.h"
#include "core/shell/shop_folder.h"

#include <QTemporaryDir>

namespace velora::test {

// A fresh shop folder in a temporary directory with the real schema and seed,
// opened on a fixed clock (11 December 2026, 09:30:05 unless told otherwise).
// Its database is the folder's SQLite file, or, when the tests run against
// the PostgreSQL test cluster (VELORA_TEST_PG_HOST), a new database there
// that is dropped with the shop.
class TempShop
{
public:
    TempShop();
    explicit TempShop(const QDateTime &now);
    ~TempShop();
    TempShop(const TempShop &) = delete;
    TempShop &operator=(const TempShop &) = delete;

    // True when the shops of this run live on the PostgreSQL test cluster.
    static bool onServer();
    // The database `name` on the test cluster, and the connection to the
    // cluster's maintenance database that creates and drops them.
    static DatabaseLocation serverDatabase(const QString &name);
    static Database &serverAdmin();

    Database &db() { return m_db; }
    const ShopFolder &folder() const { return m_folder; }
    FixedClock &clock() { return m_clock; }
    QString path(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    ShopFolder m_folder;
    Database m_db;
    FixedClock m_clock;
    QString m_serverName; // the database on the test cluster, if there
};

} // namespace velora::test
