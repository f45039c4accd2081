#pragma once

#include <QString>

namespace velora {

class Database;

// Named shop settings of BASE_SET, read at the moment of use.
QString GetSetting(Database &db, const QString &item);
// Leaves exactly one row for the item. Throws DbError.
void SetSetting(Database &db, const QString &item, const QString &value);

} // namespace velora
