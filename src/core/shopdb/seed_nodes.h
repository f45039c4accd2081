#pragma once

#include <QString>
#include <QVector>

namespace velora {

class Database;

// One operation of the menu and permission tree as a new shop gets it.
struct SeedNode
{
    QString key;     // fcNodeId, the permission key ("N1_1")
    QString caption; // fcMenuCaption
    bool visible;    // fbVisible: shown in the menu bar
    bool enabled;    // fbEnabled: shown in the permission tree
};

// One top-level menu entry; its operations are the nodes whose key starts
// with `prefix` followed by "_".
struct SeedMenu
{
    QString key; // not an operation key, so the node dispatcher ignores it
    QString caption;
    QString prefix;
};

// Key and caption of the root row (ID 1) that holds the top-level entries.
QString SeedRootNodeKey();
QString SeedRootNodeCaption();
const QVector<SeedMenu> &SeedMenus();
const QVector<SeedNode> &SeedNodes();

// Writes BASE_DTQX in a fixed order: the root (ID 1), the top-level entries
// (IDs 2..13 in menu order), then the operations grouped by entry in key order.
void SeedMenuNodes(Database &db);

} // namespace velora
