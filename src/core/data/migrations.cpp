/*
 * Holds the ordered list of schema migrations; entry N holds the statements that bring the
 * database to version N.
 */
#include "core/data/migrations.h"

namespace velora {

const QVector<QStringList> &SchemaMigrations()
{
    // The unique index allows each BASE_SET ITEMS key at most once.
    static const QVector<QStringList> migrations = {
        // 1: every table of the shop database.
        {
            QStringLiteral("CREATE TABLE BASE_SET (ID INTEGER PRIMARY KEY AUTOINCREMENT, ITEMS TEXT(50) NOT NULL, SVAL TEXT)"),
            QStringLiteral("CREATE UNIQUE INDEX UX_BASE_SET_ITEMS ON BASE_SET(ITEMS)"),
        },
    };
    return migrations;
}

} // namespace velora
