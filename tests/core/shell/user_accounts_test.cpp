/*
 * Tests account editing, the menu permission tree and the administrator checks against a temporary
 * shop database that already holds an admin account and the menu nodes in BASE_DTQX. A fixture
 * seeds two employees, builds UserAccounts on the shop's connection and offers lookups of node IDs
 * by key or by top-level caption, and of stored BASE_USER columns. The pure tree test uses a
 * hand-built tree to pin down how ticks spread down to children and up to parents, and how grants
 * are ordered. The other tests save accounts through UserAccounts and check the stored row, the
 * permission gate and password logins.
 */
#include "core/base/password_hash.h"
#include "core/db/database.h"
#include "core/shell/login_service.h"
#include "core/shell/menu_tree.h"
#include "core/shell/permissions.h"
#include "core/shell/user_accounts.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

class UserAccountsTest : public ::testing::Test
{
protected:
    // Runs before each TEST_F. Y001 belongs to department 1003, which input() uses, and Y002
    // belongs to 1001, which is used when an account is moved.
    UserAccountsTest()
    {
        db().insert(u"INSERT INTO BASE_YG (BM, NAME, YBM) VALUES ('Y001', '王芳', '1003')"_s);
        db().insert(u"INSERT INTO BASE_YG (BM, NAME, YBM) VALUES ('Y002', '李明', '1001')"_s);
    }

    Database &db() { return shop.db(); }

    int nodeId(const QString &key)
    {
        return db().scalar(u"SELECT ID FROM BASE_DTQX WHERE fcNodeId = ?"_s, {key}).toInt();
    }
    // The top-level entry with that caption.
    int menuId(const QString &caption)
    {
        // fcParentId = 1 limits the match to children of the root, whose ID the grant test asserts
        // is 1.
        return db()
            .scalar(u"SELECT ID FROM BASE_DTQX WHERE fcParentId = 1 AND fcMenuCaption = ?"_s,
                    {caption})
            .toInt();
    }
    QSet<int> ids(const QStringList &keys)
    {
        QSet<int> set;
        for (const QString &k : keys)
            set.insert(nodeId(k));
        return set;
    }
    Record stored(qint64 id)
    {
        return db().row(u"SELECT NAME, PWD, QX, UMEMO, UID, BM FROM BASE_USER WHERE ID = ?"_s,
                        {id});
    }
    qint64 adminId()
    {
        return db().scalar(u"SELECT ID FROM BASE_USER WHERE NAME = 'admin'"_s).toLongLong();
    }
    // repeat copies the password, so callers pass the repeat check unless they overwrite it; the
    // employee and department are the ones seeded in the constructor.
    UserAccountInput input(const QString &name, const QString &pwd, const QSet<int> &ticked = {})
    {
        UserAccountInput in;
        in.loginName = name;
        in.password = pwd;
        in.repeat = pwd;
        in.employeeCode = u"Y001"_s;
        in.deptCode = u"1003"_s;
        in.memo = u"收银"_s;
        in.tickedNodes = ticked;
        return in;
    }
    // ID 0 asks save for a new account. A refusal is recorded as a non-fatal failure and returns
    // 0, so the test goes on.
    qint64 add(const QString &name, const QString &pwd, const QSet<int> &ticked = {})
    {
        const Result<qint64> r = accounts.save(0, input(name, pwd, ticked));
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.ok() ? *r : 0;
    }

    // Declared before accounts so that shop, and the connection accounts is built on, already
    // exist when accounts is initialised.
    test::TempShop shop;
    UserAccounts accounts{shop.db()};
};

// root 1 ─┬─ 2 ─┬─ 4
//         │     └─ 5 ─┬─ 7
//         │           └─ 8
//         ├─ 3 (no children)
//         └─ 6 ── 9
QVector<MenuNode> smallTree()
{
    // Builds one node; leaving out the children makes a leaf.
    const auto node = [](int id, QVector<MenuNode> children = {}) {
        MenuNode n;
        n.id = id;
        n.children = std::move(children);
        return n;
    };
    return {
        node(1, {node(2, {node(4), node(5, {node(7), node(8)})}), node(3), node(6, {node(9)})})};
}

} // namespace

TEST(PermissionTree, TickingANodeTicksItsSubtreeAndParentsFollowTheirChildren)
{
    const QVector<MenuNode> tree = smallTree();
    struct Case
    {
        QVector<int> grants;
        QVector<int> shownTicked; // in tree order
    };
    // Trace of {2, 3, 9}: 2 ticks 4, 5, 7 and 8; 9 is 6's only child, so 6 is ticked; 3 is a leaf.
    // That ticks all of 1's children, so 1 is ticked too, and the list runs depth first with
    // parents before children.
    const Case cases[] = {
        {{}, {}},
        // A parent ticks all below it; its own parent stays partly ticked.
        {{5}, {5, 7, 8}},
        {{2}, {2, 4, 5, 7, 8}},
        // All children ticked make the parent fully ticked, up the chain.
        {{7, 8}, {5, 7, 8}},
        {{4, 7, 8}, {2, 4, 5, 7, 8}},
        {{2, 3, 9}, {1, 2, 4, 5, 7, 8, 3, 6, 9}},
        {{1}, {1, 2, 4, 5, 7, 8, 3, 6, 9}},
        // A childless entry counts as it is.
        {{3}, {3}},
        // Unknown numbers (a node deleted since) are dropped.
        {{42, 4}, {4}},
    };
    for (const Case &c : cases) {
        const QSet<int> ticked = TickedNodes(tree, c.grants);
        // Turns the ticked set back into a list in depth-first tree order, the form that is
        // stored.
        const QVector<int> ordered = GrantsInTreeOrder(tree, ticked);
        EXPECT_EQ(ordered, c.shownTicked) << FormatGrants(c.grants).toStdString();
        // What is written reads back to the same ticks.
        EXPECT_EQ(TickedNodes(tree, ordered), ticked) << FormatGrants(c.grants).toStdString();
    }
}

TEST_F(UserAccountsTest, GrantsAreWrittenInTreeOrderAndReadBack)
{
    const QVector<MenuNode> tree = accounts.permissionTree();
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree.first().id, 1);

    // The whole "系统设置" entry plus a single cashier operation, handed over
    // in no particular order.
    const int settings = menuId(u"系统设置"_s);
    // Ticking the whole entry adds it and every node below it; the extra cashier operation sits in
    // another branch.
    QSet<int> ticked = TickedNodes(tree, {settings});
    ticked.insert(nodeId(u"N1_3"_s));
    const qint64 id = add(u"clerk"_s, u"1234"_s, ticked);

    // The cashier operation's branch comes first in the tree, so it leads, followed by the
    // settings entry and then its children in tree order.
    QVector<int> expected{nodeId(u"N1_3"_s), settings};
    for (const MenuNode &menu : tree.first().children)
        if (menu.id == settings)
            for (const MenuNode &op : menu.children)
                expected << op.id;
    // More than five entries means the entry has at least four operations, so the ordering check
    // below compares several IDs.
    EXPECT_GT(expected.size(), 5);
    EXPECT_EQ(stored(id).value(u"QX"_s).toString(), FormatGrants(expected));
    // Depth first, not by number: the cashier operation has a higher ID than
    // the settings entry but sits in an earlier branch.
    EXPECT_GT(nodeId(u"N1_3"_s), settings);
    // The entry and its operations are expected to have ascending IDs, which makes the tree order
    // visible against the higher cashier ID in front.
    EXPECT_TRUE(std::is_sorted(expected.begin() + 1, expected.end()));

    const std::optional<UserAccount> a = accounts.account(id);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->grants, expected);
    EXPECT_EQ(TickedNodes(tree, a->grants), ticked);

    // The grants are what the gate tests.
    EXPECT_TRUE(CheckPermission(db(), u"clerk"_s, u"NC_1"_s));
    EXPECT_TRUE(CheckPermission(db(), u"clerk"_s, u"N1_3"_s));
    EXPECT_FALSE(CheckPermission(db(), u"clerk"_s, u"N1_1"_s));
}

TEST_F(UserAccountsTest, PartlyTickedParentsAreNotGrantedAndNoTickStoresAnEmptyList)
{
    const QVector<MenuNode> tree = accounts.permissionTree();
    // Only two operations under the entry are ticked, so neither the entry nor the root counts as
    // ticked, and only the two operations are stored.
    const QSet<int> ticked = TickedNodes(tree, {nodeId(u"NC_1"_s), nodeId(u"NC_4"_s)});
    EXPECT_FALSE(ticked.contains(menuId(u"系统设置"_s)));
    EXPECT_FALSE(ticked.contains(1));
    const qint64 partly = add(u"clerk"_s, u"1"_s, ticked);
    EXPECT_EQ(stored(partly).value(u"QX"_s).toString(),
              FormatGrants({nodeId(u"NC_1"_s), nodeId(u"NC_4"_s)}));

    const qint64 none = add(u"trainee"_s, u"1"_s);
    const Record r = stored(none);
    // An account with no ticks stores an empty string rather than NULL, and the gate then refuses
    // it.
    EXPECT_FALSE(r.value(u"QX"_s).isNull());
    EXPECT_EQ(r.value(u"QX"_s).toString(), QString());
    EXPECT_FALSE(CheckPermission(db(), u"trainee"_s, u"NC_1"_s));
}

TEST_F(UserAccountsTest, SaveStoresEveryFieldAndAHashedPassword)
{
    // The spaces around the name are expected to be trimmed both before storing and for the login
    // lookup.
    const qint64 id = add(u"  clerk  "_s, u"s3cret"_s);
    const Record r = stored(id);
    EXPECT_EQ(r.value(u"NAME"_s).toString(), u"clerk"_s);
    EXPECT_EQ(r.value(u"UMEMO"_s).toString(), u"收银"_s);
    EXPECT_EQ(r.value(u"UID"_s).toString(), u"Y001"_s);
    EXPECT_EQ(r.value(u"BM"_s).toString(), u"1003"_s);
    EXPECT_NE(r.value(u"PWD"_s).toString(), u"s3cret"_s);
    EXPECT_TRUE(PasswordHash::looksHashed(r.value(u"PWD"_s).toString()));
    EXPECT_TRUE(LoginService(db()).verifyPassword(u"clerk"_s, u"s3cret"_s));

    // The listing is expected to put admin first and to join in the employee name and department
    // name of each account.
    const Table list = accounts.listRows();
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.record(0).value(u"NAME"_s).toString(), u"admin"_s);
    EXPECT_EQ(list.record(1).value(u"NAME"_s).toString(), u"clerk"_s);
    EXPECT_EQ(list.record(1).value(u"YG_NAME"_s).toString(), u"王芳"_s);
    EXPECT_EQ(list.record(1).value(u"DEPT_NAME"_s).toString(), u"前台"_s);
    EXPECT_EQ(list.record(1).value(u"UMEMO"_s).toString(), u"收银"_s);

    const QVector<EmployeeChoice> staff = accounts.employees();
    ASSERT_EQ(staff.size(), 2);
    EXPECT_EQ(staff.at(1).code, u"Y002"_s);
    EXPECT_EQ(staff.at(1).dept, u"1001"_s);
}

TEST_F(UserAccountsTest, ChecksRunInTheirOrderAndRefuseWithoutWriting)
{
    const qint64 clerk = add(u"clerk"_s, u"1234"_s);
    add(u"cashier"_s, u"1234"_s);
    const QString clerkHash = stored(clerk).value(u"PWD"_s).toString();

    struct Case
    {
        bool editClerk;
        QString name, pwd, repeat;
        QString message, field;
    };
    // Each case adds or edits with one field wrong; the expected message and focus field show
    // which check ran first. ADMIN shows that the duplicate test ignores case.
    const Case cases[] = {
        {false, u""_s, u""_s, u""_s, u"登录名称不能为空"_s, u"name"_s},
        {false, u"   "_s, u"1"_s, u"1"_s, u"登录名称不能为空"_s, u"name"_s},
        {false, u"new"_s, u""_s, u""_s, u"登录密码不能为空"_s, u"password"_s},
        {false, u"new"_s, u"1"_s, u""_s, u"重复密码不能为空"_s, u"repeat"_s},
        {false, u"new"_s, u"1"_s, u"2"_s, u"2次密码不相同，请重新输入"_s, u"repeat"_s},
        // The password checks come before the duplicate test.
        {false, u"clerk"_s, u""_s, u""_s, u"登录密码不能为空"_s, u"password"_s},
        {false, u"clerk"_s, u"1"_s, u"1"_s, u"该登录名称已存在，请重新输入"_s, u"name"_s},
        {false, u"ADMIN"_s, u"1"_s, u"1"_s, u"该登录名称已存在，请重新输入"_s, u"name"_s},
        // Editing: once one password field is typed in, both are checked.
        {true, u""_s, u""_s, u""_s, u"登录名称不能为空"_s, u"name"_s},
        {true, u"clerk"_s, u""_s, u"x"_s, u"登录密码不能为空"_s, u"password"_s},
        {true, u"clerk"_s, u"x"_s, u""_s, u"重复密码不能为空"_s, u"repeat"_s},
        {true, u"clerk"_s, u"x"_s, u"y"_s, u"2次密码不相同，请重新输入"_s, u"repeat"_s},
        // A rename to another account's name is refused as adding is.
        {true, u"cashier"_s, u""_s, u""_s, u"该登录名称已存在，请重新输入"_s, u"name"_s},
        {true, u"admin"_s, u""_s, u""_s, u"该登录名称已存在，请重新输入"_s, u"name"_s},
    };
    for (const Case &c : cases) {
        UserAccountInput in = input(c.name, c.pwd);
        in.repeat = c.repeat;
        // The memo is changed in every attempt so that any partial write would show in the checks
        // after the loop.
        in.memo = u"changed"_s;
        const Result<qint64> r = accounts.save(c.editClerk ? clerk : 0, in);
        EXPECT_FALSE(r.ok()) << c.message.toStdString();
        EXPECT_EQ(r.message, c.message) << c.name.toStdString() << "/" << c.pwd.toStdString();
        EXPECT_EQ(r.field, c.field) << c.message.toStdString();
    }
    // Three rows means admin, clerk and cashier only, and clerk still has the name, memo and hash
    // that add stored.
    EXPECT_EQ(db().scalar(u"SELECT COUNT(*) FROM BASE_USER"_s).toInt(), 3);
    EXPECT_EQ(stored(clerk).value(u"NAME"_s).toString(), u"clerk"_s);
    EXPECT_EQ(stored(clerk).value(u"UMEMO"_s).toString(), u"收银"_s);
    EXPECT_EQ(stored(clerk).value(u"PWD"_s).toString(), clerkHash);
}

TEST_F(UserAccountsTest, EditingWithEmptyPasswordFieldsKeepsTheOldPassword)
{
    const qint64 clerk = add(u"clerk"_s, u"1234"_s);
    const QString hash = stored(clerk).value(u"PWD"_s).toString();

    // Same name (even in other case) is no duplicate of itself; a rename is fine.
    UserAccountInput in = input(u"Clerk2"_s, QString(), {nodeId(u"N1_1"_s)});
    in.employeeCode = u"Y002"_s;
    in.deptCode = u"1001"_s;
    // Empty password and repeat on an edit keep the stored hash, while the name, employee,
    // department and grants still change; a single grant is stored as its bare number.
    ASSERT_TRUE(accounts.save(clerk, in).ok());
    Record r = stored(clerk);
    EXPECT_EQ(r.value(u"NAME"_s).toString(), u"Clerk2"_s);
    EXPECT_EQ(r.value(u"PWD"_s).toString(), hash);
    EXPECT_EQ(r.value(u"UID"_s).toString(), u"Y002"_s);
    EXPECT_EQ(r.value(u"QX"_s).toString(), QString::number(nodeId(u"N1_1"_s)));
    EXPECT_TRUE(LoginService(db()).verifyPassword(u"Clerk2"_s, u"1234"_s));

    // Changing only the case of the account's own name is accepted, since the duplicate test skips
    // the account being edited.
    in.loginName = u"clerk2"_s;
    ASSERT_TRUE(accounts.save(clerk, in).ok());

    // Typing both sets the new one.
    in.password = in.repeat = u"5678"_s;
    ASSERT_TRUE(accounts.save(clerk, in).ok());
    // The old password stops working once both fields are typed.
    EXPECT_FALSE(LoginService(db()).verifyPassword(u"clerk2"_s, u"1234"_s));
    EXPECT_TRUE(LoginService(db()).verifyPassword(u"clerk2"_s, u"5678"_s));
}

TEST_F(UserAccountsTest, AdminCannotBeDeletedRenamedOrRegranted)
{
    const qint64 admin = adminId();
    const QString before = stored(admin).value(u"QX"_s).toString();

    // Removing admin is refused with a message, and its row stays.
    const Result<void> del = accounts.remove(admin);
    EXPECT_FALSE(del.ok());
    EXPECT_EQ(del.message, u"系统设置无法删除"_s);
    EXPECT_TRUE(stored(admin).contains(u"NAME"_s));

    // Name and grants are ignored, the password is taken.
    UserAccountInput in = input(u"boss"_s, u"newpw"_s, ids({u"N1_1"_s, u"NC_1"_s}));
    in.memo = u"店长"_s;
    // Saving admin keeps its name and QX but takes the new memo and the new password.
    ASSERT_TRUE(accounts.save(admin, in).ok());
    const Record r = stored(admin);
    EXPECT_EQ(r.value(u"NAME"_s).toString(), u"admin"_s);
    EXPECT_EQ(r.value(u"QX"_s).toString(), before);
    EXPECT_EQ(r.value(u"UMEMO"_s).toString(), u"店长"_s);
    EXPECT_TRUE(LoginService(db()).verifyPassword(u"admin"_s, u"newpw"_s));

    // Even an emptied name field cannot stop admin from saving a password.
    in.loginName.clear();
    // An empty name fails the name check for any other account; for admin the name is ignored, so
    // the new password is still saved.
    in.password = in.repeat = u"third"_s;
    ASSERT_TRUE(accounts.save(admin, in).ok());
    EXPECT_TRUE(LoginService(db()).verifyPassword(u"admin"_s, u"third"_s));

    // Other accounts can be deleted.
    const qint64 clerk = add(u"clerk"_s, u"1"_s);
    // remove deletes the row, so stored returns an empty record.
    EXPECT_TRUE(accounts.remove(clerk).ok());
    EXPECT_TRUE(stored(clerk).isEmpty());
}

TEST_F(UserAccountsTest, AdministratorPasswordIsAdminsOrAUserManagersNotAnyCashiers)
{
    const QVector<MenuNode> tree = accounts.permissionTree();
    // manager holds only NC_1, owner holds NC_1 through the whole settings entry, and cashier
    // holds operations other than NC_1.
    add(u"manager"_s, u"m-pass"_s, ids({u"NC_1"_s}));
    // Granted through the whole "系统设置" entry.
    add(u"owner"_s, u"o-pass"_s, TickedNodes(tree, {menuId(u"系统设置"_s)}));
    add(u"cashier"_s, u"c-pass"_s, ids({u"N1_1"_s, u"NC_4"_s}));

    struct Case
    {
        QString password;
        bool accepted;
    };
    // The seeded admin account is expected to accept "admin". The uppercase form fails, so the
    // comparison is case-sensitive, and an empty password matches no account.
    const Case cases[] = {
        {u"admin"_s, true}, {u"m-pass"_s, true}, {u"o-pass"_s, true}, {u"c-pass"_s, false},
        {u""_s, false},     {u"wrong"_s, false}, {u"ADMIN"_s, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(accounts.verifyAdministratorPassword(c.password), c.accepted)
            << c.password.toStdString();

    // Without the user management node nobody but admin qualifies.
    db().change(u"DELETE FROM BASE_DTQX WHERE fcNodeId = 'NC_1'"_s);
    // Once the NC_1 node is gone, no account holds it, so only admin's own password still passes.
    EXPECT_FALSE(accounts.verifyAdministratorPassword(u"m-pass"_s));
    EXPECT_TRUE(accounts.verifyAdministratorPassword(u"admin"_s));
}
