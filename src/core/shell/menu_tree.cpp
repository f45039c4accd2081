/*
 * Builds the menu bar tree and the permission tree from BASE_DTQX by querying each node's
 * children, one query per node, depth first. The two trees differ only in the flag column that
 * must be non-zero and the sort column. One seen set is shared by the whole walk.
 */
#include "menu_tree.h"

#include "core/db/database.h"

#include <QSet>

namespace velora {

namespace {

QVector<MenuNode> load(Database &db, int parentId, const QString &flag, const QString &order,
                       QSet<int> &seen)
{
    QVector<MenuNode> out;
    // flag and order are one of our own column names, never input.
    const Table rows = db.table(QStringLiteral("SELECT ID, fcNodeId, fcMenuCaption FROM BASE_DTQX "
                                               "WHERE %1 <> 0 AND fcParentId = ? ORDER BY %2")
                                    .arg(flag, order),
                                {parentId});
    for (const Record &r : rows) {
        MenuNode n;
        n.id = r.value(QStringLiteral("ID")).toInt();
        // A node is recorded before its children are loaded, so a cycle back to it is skipped, and
        // any ID reached twice appears only where it was met first.
        if (seen.contains(n.id))
            continue; // a damaged table with a cycle must not hang the window
        seen.insert(n.id);
        n.key = r.value(QStringLiteral("fcNodeId")).toString();
        n.caption = r.value(QStringLiteral("fcMenuCaption")).toString();
        n.children = load(db, n.id, flag, order, seen);
        out.push_back(n);
    }
    return out;
}

} // namespace

QVector<MenuNode> LoadMenuTree(Database &db, int parentId)
{
    QSet<int> seen;
    // Starts from parentId itself, which is not included in the result.
    return load(db, parentId, QStringLiteral("fbVisible"), QStringLiteral("fcNodeId ASC"), seen);
}

QVector<MenuNode> LoadPermissionTree(Database &db, int parentId)
{
    QSet<int> seen;
    // Children here keep row ID order rather than key order.
    return load(db, parentId, QStringLiteral("fbEnabled"), QStringLiteral("ID ASC"), seen);
}

} // namespace velora
