#pragma once

#include "core/base/result.h"
#include "core/db/database.h"
#include "core/shell/menu_tree.h"

#include <QSet>
#include <QString>
#include <QVector>

#include <optional>

namespace velora {

// One login account of BASE_USER as the user editor shows it. The stored
// password never leaves core.
struct UserAccount
{
    qint64 id = 0;
    QString loginName;    // NAME
    QString memo;         // UMEMO
    QString employeeCode; // UID
    QString deptCode;     // BM
    QVector<int> grants;  // QX
};

// What the user editor hands over on "确定".
struct UserAccountInput
{
    QString loginName;
    // Both empty when editing: the stored password stays.
    QString password;
    QString repeat;
    QString memo;
    QString employeeCode;
    QString deptCode;
    // The nodes of the permission tree shown fully ticked, in any order.
    QSet<int> tickedNodes;
};

struct EmployeeChoice
{
    QString code; // BM
    QString name; // NAME
    QString dept; // YBM
};

// The login accounts and their grants: the user list, the user editor's
// checks in their fixed order, and the administrator authorisation that
// sensitive operations ask for.
class UserAccounts
{
public:
    explicit UserAccounts(Database &db) : m_db(db) {}

    static QString adminLoginName();
    static bool isAdmin(const QString &loginName);

    // The list: ID, NAME, YG_NAME (employee by UID), DEPT_NAME (department by
    // BM), UMEMO, in the order the accounts were made.
    Table listRows() const;
    std::optional<UserAccount> account(qint64 id) const;
    // Employees in the order they were entered; departments (dictionary 12)
    // by code.
    QVector<EmployeeChoice> employees() const;
    // The permission tree of the editor (BASE_DTQX rows with fbEnabled).
    QVector<MenuNode> permissionTree() const;

    // Adds (id 0) or edits an account. Refusals, in this order: empty login
    // name, empty password, empty repeat, differing passwords, a login name
    // another account has. When editing, leaving both password fields empty
    // keeps the stored password. admin keeps its name and grants.
    Result<qint64> save(qint64 id, const UserAccountInput &input);
    // admin is refused with "系统设置无法删除".
    Result<void> remove(qint64 id);

    // The administrator authorisation: the password of admin or of an account
    // granted the user management node NC_1. The logged-in cashier's own
    // password is not enough unless that account holds the grant.
    bool verifyAdministratorPassword(const QString &password) const;

private:
    Database &m_db;
};

// QX order: the fully ticked nodes, depth first through the tree.
QVector<int> GrantsInTreeOrder(const QVector<MenuNode> &tree, const QSet<int> &fullyTicked);

// The nodes a stored grant list shows fully ticked: a granted node ticks its
// whole subtree, and a node with children is fully ticked exactly when all of
// them are.
QSet<int> TickedNodes(const QVector<MenuNode> &tree, const QVector<int> &grants);

} // namespace velora
