#pragma once

#include "core/base/clock.h"
#include "core/db/database.h"
#include "core/shell/shop_folder.h"
#include "ui/widgets/ui_context.h"

#include <QString>

namespace velora::bench {

// One shop opened for the benchmarks, with what a window needs to open on it.
class BenchShop
{
public:
    // Opens the shop's database; ok() tells whether that worked.
    BenchShop(const QString &root, const QString &databasePath);
    BenchShop(const QString &root, const DatabaseLocation &database);
    BenchShop(const BenchShop &) = delete;
    BenchShop &operator=(const BenchShop &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    Database &db() { return m_db; }
    UiContext &context() { return m_context; }

private:
    ShopFolder m_folder;
    Database m_db;
    FixedClock m_clock;
    UiContext m_context;
    QString m_error;
};

} // namespace velora::bench
