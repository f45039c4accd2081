#pragma once

#include "core/base/clock.h"
#include "core/db/database.h"
#include "core/shell/shop_folder.h"

#include <QTemporaryDir>

namespace velora::test {

// A fresh shop folder in a temporary directory with the real schema and seed,
// opened on a fixed clock (11 December 2026, 09:30:05 unless told otherwise).
class TempShop
{
public:
    TempShop();
    explicit TempShop(const QDateTime &now);

    Database &db() { return m_db; }
    const ShopFolder &folder() const { return m_folder; }
    FixedClock &clock() { return m_clock; }
    QString path(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    ShopFolder m_folder;
    Database m_db;
    FixedClock m_clock;
};

} // namespace velora::test
