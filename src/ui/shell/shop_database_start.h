#pragma once

#include "core/db/database.h"

#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace velora {

// Opens the shop database when the program starts. While another desk keeps
// it busy, says so once per try and offers to try again ("重试"/"取消"); any
// other failure is shown as it is. True when the database is ready.
bool StartShopDatabase(Database &db, const DatabaseLocation &location, QWidget *parent = nullptr,
                       int busyTimeoutMs = Database::kBusyTimeoutMs);

} // namespace velora
