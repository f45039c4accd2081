/*
 * Reads and writes named shop settings as rows of BASE_SET.
 */
#include "shop_settings.h"

#include "core/db/database.h"

namespace velora {

QString GetSetting(Database &db, const QString &item)
{
    // With several rows for an item the lowest ID wins; no row gives an empty string.
    return db
        .scalar(QStringLiteral("SELECT SVAL FROM BASE_SET WHERE ITEMS = ? ORDER BY ID ASC LIMIT 1"),
                {item})
        .toString();
}

void SetSetting(Database &db, const QString &item, const QString &value)
{
    // ON CONFLICT(ITEMS) needs a unique constraint on ITEMS.
    db.change(QStringLiteral("INSERT INTO BASE_SET (ITEMS, SVAL) VALUES (?, ?) "
                             "ON CONFLICT(ITEMS) DO UPDATE SET SVAL = excluded.SVAL"),
              {item, value});
}

} // namespace velora
