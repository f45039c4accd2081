/*
 * Reads and writes the BASE_USER login accounts and converts between the editor's permission-tree
 * ticks and the stored QX grant list. TickedNodes turns stored grants into the set of fully ticked
 * nodes the editor shows. GrantsInTreeOrder turns the editor's ticks back into QX, depth first.
 * save runs its input checks in a fixed order before any write, hashes a new password, then checks
 * the name and writes inside TransactResult. verifyAdministratorPassword walks the accounts in ID
 * order and accepts the password of admin or of an account holding the NC_1 grant.
 */
#include "core/shell/user_accounts.h"

#include "core/base/password_hash.h"
#include "core/db/transact_result.h"
#include "core/dictionary/dictionary.h"
#include "core/shell/admin_password_flag.h"
#include "core/shell/permissions.h"

namespace velora {

namespace {

// The user management node. Its BASE_DTQX ID, looked up at run time, is the grant that lets an
// account authorise as administrator.
const QString kUserManagementNode = QStringLiteral("NC_1");

// Text columns hold "" rather than NULL, as the seed writes them, so that an
// account without grants has an empty QX.
QVariant text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

void collectInTreeOrder(const QVector<MenuNode> &nodes, const QSet<int> &ticked, QVector<int> &out)
{
    // Pre-order: a node's ID is emitted before those of its children. For a tree 1{2,3} with all
    // three ticked, the result is 1,2,3. IDs that are ticked but absent from the tree are never
    // emitted.
    for (const MenuNode &n : nodes) {
        if (ticked.contains(n.id))
            out.push_back(n.id);
        collectInTreeOrder(n.children, ticked, out);
    }
}

// Fills `ticked` for the subtree and says whether its root ended up fully ticked.
bool resolveTicks(const MenuNode &node, bool inheritedTick, const QSet<int> &granted,
                  QSet<int> &ticked)
{
    // A granted ancestor passes its tick down, so every node below a granted node counts as
    // ticked.
    const bool tickedHere = inheritedTick || granted.contains(node.id);
    bool full = tickedHere;
    if (!node.children.isEmpty()) {
        // A node with children is full only when every child is, whatever its own grant. The
        // operands stay in the order resolveTicks(...) && full so that every child is still
        // visited after one comes back not full. Example: tree 1{2,3} with grants {2} gives ticked
        // {2}; grants {1} gives {1,2,3}.
        full = true;
        for (const MenuNode &child : node.children)
            full = resolveTicks(child, tickedHere, granted, ticked) && full;
    }
    if (full)
        ticked.insert(node.id);
    return full;
}

} // namespace

QVector<int> GrantsInTreeOrder(const QVector<MenuNode> &tree, const QSet<int> &fullyTicked)
{
    QVector<int> out;
    collectInTreeOrder(tree, fullyTicked, out);
    return out;
}

QSet<int> TickedNodes(const QVector<MenuNode> &tree, const QVector<int> &grants)
{
    // Duplicate grants collapse here and have no effect.
    const QSet<int> granted(grants.cbegin(), grants.cend());
    QSet<int> ticked;
    for (const MenuNode &n : tree)
        resolveTicks(n, false, granted, ticked);
    return ticked;
}

QString UserAccounts::adminLoginName()
{
    return QStringLiteral("admin");
}

bool UserAccounts::isAdmin(const QString &loginName)
{
    return loginName == adminLoginName();
}

Table UserAccounts::listRows() const
{
    // The employee subquery matches BASE_YG.BM against the account's UID and gives NULL when none
    // matches. The department name comes from the dictionary's SQL fragment applied to U.BM.
    return m_db.table(QStringLiteral("SELECT U.ID, U.NAME, "
                                     "(SELECT NAME FROM BASE_YG WHERE BM = U.UID) AS YG_NAME, "
                                     "%1 AS DEPT_NAME, U.UMEMO "
                                     "FROM BASE_USER U ORDER BY U.ID")
                          .arg(Dictionary::NameSql(Dict::Department, QStringLiteral("U.BM"))));
}

std::optional<UserAccount> UserAccounts::account(qint64 id) const
{
    // No row gives nullopt. Query errors are not caught here; save catches them around its call.
    const Record r = m_db.row(
        QStringLiteral("SELECT ID, NAME, QX, UMEMO, UID, BM FROM BASE_USER WHERE ID = ?"), {id});
    if (r.isEmpty())
        return std::nullopt;
    UserAccount a;
    a.id = r.value(QStringLiteral("ID")).toLongLong();
    a.loginName = r.value(QStringLiteral("NAME")).toString();
    a.memo = r.value(QStringLiteral("UMEMO")).toString();
    a.employeeCode = r.value(QStringLiteral("UID")).toString();
    a.deptCode = r.value(QStringLiteral("BM")).toString();
    a.grants = ParseGrants(r.value(QStringLiteral("QX")).toString());
    return a;
}

QVector<EmployeeChoice> UserAccounts::employees() const
{
    QVector<EmployeeChoice> list;
    for (const Record &r :
         m_db.table(QStringLiteral("SELECT BM, NAME, YBM FROM BASE_YG ORDER BY ID")))
        list.push_back({r.value(QStringLiteral("BM")).toString(),
                        r.value(QStringLiteral("NAME")).toString(),
                        r.value(QStringLiteral("YBM")).toString()});
    return list;
}

QVector<MenuNode> UserAccounts::permissionTree() const
{
    return LoadPermissionTree(m_db);
}

Result<qint64> UserAccounts::save(qint64 id, const UserAccountInput &input)
{
    std::optional<UserAccount> existing;
    try {
        // id 0 means adding. An id whose row has gone is refused rather than silently inserted as
        // a new account.
        if (id != 0) {
            existing = account(id);
            if (!existing)
                return Result<qint64>::refuse(QStringLiteral("该用户已不存在"));
        }
    } catch (const DbError &e) {
        return Result<qint64>::refuse(QStringLiteral("保存失败：%1").arg(e.message()));
    }
    // Only the stored name decides this. Typing "admin" as the name of another account does not
    // freeze its grants, and the uniqueness check below refuses that name while admin exists.
    const bool adminAccount = existing && isAdmin(existing->loginName);
    // admin's name is fixed; everyone else's is what was typed.
    const QString name = adminAccount ? existing->loginName : input.loginName.trimmed();

    if (name.isEmpty())
        return Result<qint64>::refuse(QStringLiteral("登录名称不能为空"), QStringLiteral("name"));
    // Editing with both password fields left empty keeps the stored one;
    // once either was typed in, both are checked as when adding.
    const bool keepPassword = existing && input.password.isEmpty() && input.repeat.isEmpty();
    if (!keepPassword) {
        if (input.password.isEmpty())
            return Result<qint64>::refuse(QStringLiteral("登录密码不能为空"),
                                          QStringLiteral("password"));
        if (input.repeat.isEmpty())
            return Result<qint64>::refuse(QStringLiteral("重复密码不能为空"),
                                          QStringLiteral("repeat"));
        if (input.password != input.repeat)
            return Result<qint64>::refuse(QStringLiteral("2次密码不相同，请重新输入"),
                                          QStringLiteral("repeat"));
    }
    // Hashed once, slow on purpose, before the write lock is taken.
    const QString hash = keepPassword ? QString() : PasswordHash::make(input.password);

    // The name check and the write run together inside TransactResult, which reports failures with
    // the same text as the read above.
    return TransactResult(m_db, QStringLiteral("保存失败：%1"), [&]() -> Result<qint64> {
        // Login names are compared without regard to case so that "Admin"
        // cannot pass for the administrator in the login list.
        const QVariant other = m_db.scalar(
            QStringLiteral("SELECT ID FROM BASE_USER WHERE UPPER(NAME) = UPPER(?) AND ID <> ? "
                           "LIMIT 1"),
            {name, id});
        if (other.isValid())
            return Result<qint64>::refuse(QStringLiteral("该登录名称已存在，请重新输入"),
                                          QStringLiteral("name"));

        // admin's grants never change; the gate lets admin through anyway.
        const QVariant qx = text(
            adminAccount ? FormatGrants(existing->grants)
                         : FormatGrants(GrantsInTreeOrder(permissionTree(), input.tickedNodes)));
        const QVariant memo = text(input.memo);
        const QVariant employee = text(input.employeeCode);
        const QVariant dept = text(input.deptCode);
        qint64 savedId = id;
        if (!existing) {
            savedId = m_db.insert(QStringLiteral("INSERT INTO BASE_USER (NAME, PWD, QX, UMEMO, "
                                                 "UID, BM) VALUES (?, ?, ?, ?, ?, ?)"),
                                  {name, hash, qx, memo, employee, dept});
        } else if (keepPassword) {
            m_db.change(QStringLiteral("UPDATE BASE_USER SET NAME = ?, QX = ?, UMEMO = ?, "
                                       "UID = ?, BM = ? WHERE ID = ?"),
                        {name, qx, memo, employee, dept, id});
        } else {
            m_db.change(QStringLiteral("UPDATE BASE_USER SET NAME = ?, PWD = ?, QX = ?, "
                                       "UMEMO = ?, UID = ?, BM = ? WHERE ID = ?"),
                        {name, hash, qx, memo, employee, dept, id});
        }
        // Runs only when a password was actually set and the saved name is admin, after the row is
        // written and inside the same transaction.
        if (!keepPassword && isAdmin(name))
            NoteAdminPassword(m_db, input.password);
        return Result<qint64>::success(savedId);
    });
}

Result<void> UserAccounts::remove(qint64 id)
{
    try {
        const QVariant name =
            m_db.scalar(QStringLiteral("SELECT NAME FROM BASE_USER WHERE ID = ?"), {id});
        // A missing row gives an invalid name. The DELETE then still runs, changes nothing, and
        // reports success.
        if (name.isValid() && isAdmin(name.toString()))
            return Result<void>::refuse(QStringLiteral("系统设置无法删除"));
        m_db.change(QStringLiteral("DELETE FROM BASE_USER WHERE ID = ?"), {id});
        return Result<void>::success();
    } catch (const DbError &e) {
        return Result<void>::refuse(QStringLiteral("删除失败：%1").arg(e.message()));
    }
}

bool UserAccounts::verifyAdministratorPassword(const QString &password) const
{
    if (password.isEmpty())
        return false;
    try {
        const QVariant node =
            m_db.scalar(QStringLiteral("SELECT ID FROM BASE_DTQX WHERE fcNodeId = ? LIMIT 1"),
                        {kUserManagementNode});
        // When NC_1 has no row, nodeId is -1, and the nodeId > 0 guard leaves only the admin
        // account able to authorise.
        const int nodeId = node.isValid() ? node.toInt() : -1;
        const Table accounts =
            m_db.table(QStringLiteral("SELECT NAME, PWD, QX FROM BASE_USER ORDER BY ID"));
        // The first administrator whose stored hash verifies wins. The password is never checked
        // against accounts that are not administrators, so a cashier's own password fails unless
        // that account holds the grant.
        for (const Record &r : accounts) {
            const bool administrator =
                isAdmin(r.value(QStringLiteral("NAME")).toString()) ||
                (nodeId > 0 &&
                 ParseGrants(r.value(QStringLiteral("QX")).toString()).contains(nodeId));
            if (administrator &&
                PasswordHash::verify(password, r.value(QStringLiteral("PWD")).toString()))
                return true;
        }
    } catch (const DbError &) {
        return false;
    }
    return false;
}

} // namespace velora
