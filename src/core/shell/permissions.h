#pragma once

#include <QString>
#include <QVector>

namespace velora {

class Database;

// The message shown when the gate refuses.
QString NoPermissionMessage();

// The permission gate in front of every menu node: the node must exist and,
// unless the account is admin, the node's ID must be among the account's
// granted QX numbers. A node the permission tree does not offer (fbEnabled
// false) passes for every logged-in account, so nothing becomes unreachable.
bool CheckPermission(Database &db, const QString &loginName, const QString &nodeKey);

// QX text ("3,4,17") <-> node numbers.
QVector<int> ParseGrants(const QString &qx);
QString FormatGrants(const QVector<int> &ids);

} // namespace velora
