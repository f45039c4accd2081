#pragma once

#include <QString>
#include <QVector>

namespace velora {

class Database;

// The message shown when the gate refuses.
QString NoPermissionMessage();

// Operations that concern only the logged-in account itself and so need no
// grant: the about box (ND_1) and changing one's own password (NC_4).
bool IsOpenToEveryAccount(const QString &nodeKey);

// The permission gate in front of every menu node: the node must exist and,
// unless the account is admin, the node's ID must be among the account's
// granted QX numbers. A node the permission tree does not offer (fbEnabled
// false) passes for every logged-in account, so nothing becomes unreachable;
// so does an operation open to every account, whatever the node table holds.
bool CheckPermission(Database &db, const QString &loginName, const QString &nodeKey);

// QX text ("3,4,17") <-> node numbers.
QVector<int> ParseGrants(const QString &qx);
QString FormatGrants(const QVector<int> &ids);

} // namespace velora
