/*
 * Turns an account's comma-separated QX grant text into node numbers and back. Decides whether a
 * login may open a menu node by reading the node's BASE_DTQX row and, only when the node is
 * enabled and the login is not admin, the account's QX from BASE_USER.
 */
#include "permissions.h"

#include "core/db/database.h"

namespace velora {

QString NoPermissionMessage()
{
    return QStringLiteral("你没有权限");
}

QVector<int> ParseGrants(const QString &qx)
{
    QVector<int> ids;
    // Empty pieces are skipped, pieces are trimmed, and pieces that are no integer are ignored, so
    // " 3, x,,4" gives 3 and 4.
    for (const QString &part : qx.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            ids.push_back(id);
    }
    return ids;
}

QString FormatGrants(const QVector<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

bool IsOpenToEveryAccount(const QString &nodeKey)
{
    return nodeKey == u"ND_1" || nodeKey == u"NC_4";
}

bool CheckPermission(Database &db, const QString &loginName, const QString &nodeKey)
{
    // These keys never reach the database, so they pass for any non-empty login even when
    // BASE_DTQX has no row for them.
    if (IsOpenToEveryAccount(nodeKey))
        return !loginName.isEmpty();
    try {
        const Record node =
            db.row(QStringLiteral("SELECT ID, fbEnabled FROM BASE_DTQX WHERE fcNodeId = ? LIMIT 1"),
                   {nodeKey});
        if (node.isEmpty())
            return false;
        if (loginName.isEmpty())
            return false;
        if (loginName == u"admin" || !node.value(QStringLiteral("fbEnabled")).toBool())
            return true;
        const QVariant qx = db.scalar(
            QStringLiteral("SELECT QX FROM BASE_USER WHERE NAME = ? LIMIT 1"), {loginName});
        // A login name with no BASE_USER row has no grants and is refused.
        if (!qx.isValid())
            return false;
        return ParseGrants(qx.toString()).contains(node.value(QStringLiteral("ID")).toInt());
    } catch (const DbError &) {
        return false;
    }
}

} // namespace velora
