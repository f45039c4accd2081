#pragma once

#include <QString>
#include <QVector>

namespace velora {

class Database;

struct MenuNode
{
    int id = 0;
    QString key;     // fcNodeId
    QString caption; // fcMenuCaption
    QVector<MenuNode> children;
};

// The menu bar's entries under the root (ID 1): visible nodes, children in
// text order of their keys ("N2_4" < "N2_40" < "N2_5"), recursively.
QVector<MenuNode> LoadMenuTree(Database &db, int parentId = 1);

// The permission tree of the user editor: nodes with fbEnabled, from parent 0.
QVector<MenuNode> LoadPermissionTree(Database &db, int parentId = 0);

} // namespace velora
