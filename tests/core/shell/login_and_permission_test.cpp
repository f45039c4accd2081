/*
 * Tests LoginService's counting of failed logins, the fields of its outcome, the operator name,
 * the order of the password-change checks and the hashing, along with CheckPermission and the
 * grant list helpers. Accounts are inserted straight into BASE_USER with hashes from
 * PasswordHash::make. Grants are BASE_DTQX row IDs written into the QX column by FormatGrants.
 * Each test builds its own TempShop, whose admin account logs in with password admin, so failure
 * counts and accounts never carry over.
 */
#include "core/base/password_hash.h"
#include "core/db/database.h"
#include "core/shell/login_service.h"
#include "core/shell/permissions.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// An account "clerk" (password "1234") linked to employee 王芳 and granted the
// nodes whose keys are given.
void addClerk(Database &db, const QStringList &grantedKeys)
{
    // The employee code Y001 is what the account's UID column points at.
    db.insert(u"INSERT INTO BASE_YG (BM, NAME) VALUES (?, ?)"_s, {u"Y001"_s, u"王芳"_s});
    // Keys are turned into BASE_DTQX row IDs, because QX holds IDs joined by commas, for example
    // {3, 4, 17} becomes "3,4,17".
    QVector<int> ids;
    for (const QString &key : grantedKeys)
        ids << db.scalar(u"SELECT ID FROM BASE_DTQX WHERE fcNodeId = ?"_s, {key}).toInt();
    db.insert(u"INSERT INTO BASE_USER (NAME, PWD, QX, UID) VALUES (?, ?, ?, ?)"_s,
              {u"clerk"_s, PasswordHash::make(u"1234"_s), FormatGrants(ids), u"Y001"_s});
}

// Reads the raw PWD column. It is used to check that a hash, not the password, is stored, and that
// a refused change leaves it unchanged.
QString storedPassword(Database &db, const QString &name)
{
    return db.scalar(u"SELECT PWD FROM BASE_USER WHERE NAME = ?"_s, {name}).toString();
}

} // namespace

// Failures one to three are each warned with the count so far. The fourth attempt is refused as
// too many and names no account.
TEST(LoginService, ThreeWrongPasswordsAreWarnedAndTheFourthEndsTheProgram)
{
    test::TempShop shop;
    LoginService login(shop.db());
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const LoginOutcome out = login.tryLogin(u"admin"_s, u"wrong"_s);
        EXPECT_EQ(out.kind, LoginOutcome::WrongPassword) << "attempt " << attempt;
        EXPECT_EQ(out.message, u"密码错误"_s);
        EXPECT_EQ(login.failures(), attempt);
    }
    const LoginOutcome fourth = login.tryLogin(u"admin"_s, u"wrong"_s);
    EXPECT_EQ(fourth.kind, LoginOutcome::TooManyFailures);
    EXPECT_EQ(fourth.message, u"出错3次，请重新登陆"_s);
    EXPECT_TRUE(fourth.loginName.isEmpty());
}

// An unknown name counts as a failure, and a success resets the count to 0. Three more wrong
// attempts are then plain warnings again.
TEST(LoginService, SuccessResetsTheFailureCount)
{
    test::TempShop shop;
    LoginService login(shop.db());
    login.tryLogin(u"admin"_s, u"x"_s);
    login.tryLogin(u"nobody"_s, u"admin"_s); // an unknown name is a wrong password too
    EXPECT_EQ(login.failures(), 2);
    EXPECT_EQ(login.tryLogin(u"admin"_s, u"admin"_s).kind, LoginOutcome::Success);
    EXPECT_EQ(login.failures(), 0);
    // A fresh round of three warnings, not one.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(login.tryLogin(u"admin"_s, u"x"_s).kind, LoginOutcome::WrongPassword);
}

// Login names come back with admin first. Only admin, still on its initial password, must change
// it.
TEST(LoginService, SuccessNamesTheAccountAndItsEmployee)
{
    test::TempShop shop;
    addClerk(shop.db(), {});
    LoginService login(shop.db());
    EXPECT_EQ(login.loginNames(), (QStringList{u"admin"_s, u"clerk"_s}));

    const LoginOutcome admin = login.tryLogin(u"admin"_s, u"admin"_s);
    EXPECT_EQ(admin.kind, LoginOutcome::Success);
    EXPECT_EQ(admin.loginName, u"admin"_s);
    EXPECT_EQ(admin.userName, u"admin"_s); // no linked employee: the login name
    EXPECT_TRUE(admin.mustChangePassword);

    const LoginOutcome clerk = login.tryLogin(u"clerk"_s, u"1234"_s);
    EXPECT_EQ(clerk.kind, LoginOutcome::Success);
    EXPECT_EQ(clerk.loginName, u"clerk"_s);
    EXPECT_EQ(clerk.userName, u"王芳"_s);
    EXPECT_FALSE(clerk.mustChangePassword);
    // Passwords are compared exactly: no trimming, no case folding.
    EXPECT_NE(login.tryLogin(u"clerk"_s, u"1234 "_s).kind, LoginOutcome::Success);
    EXPECT_NE(login.tryLogin(u"Admin"_s, u"admin"_s).kind, LoginOutcome::Success);
}

// The user name falls back to the login name when the account has no employee link, points at a
// deleted employee, or points at one whose name is only spaces.
TEST(LoginService, OperatorNameIsTheEmployeeOrElseTheLoginName)
{
    test::TempShop shop;
    Database &db = shop.db();
    addClerk(db, {});
    // An employee name of two spaces counts as no name.
    db.insert(u"INSERT INTO BASE_YG (BM, NAME) VALUES (?, ?)"_s, {u"Y002"_s, u"  "_s});
    const auto account = [&db](const QString &name, const QVariant &uid) {
        db.insert(u"INSERT INTO BASE_USER (NAME, PWD, UID) VALUES (?, ?, ?)"_s,
                  {name, PasswordHash::make(u"pw"_s), uid});
    };
    account(u"desk"_s, QVariant());  // never linked
    account(u"gone"_s, u"Y999"_s);   // the employee was deleted since
    account(u"blank"_s, u"Y002"_s);  // the employee has no name
    account(u"linked"_s, u"Y001"_s); // a second account of 王芳

    struct Case
    {
        const char16_t *login, *password, *userName;
    };
    const Case cases[] = {
        {u"admin", u"admin", u"admin"}, {u"clerk", u"1234", u"王芳"}, {u"desk", u"pw", u"desk"},
        {u"gone", u"pw", u"gone"},      {u"blank", u"pw", u"blank"},  {u"linked", u"pw", u"王芳"},
    };
    // operatorNameOf must give the same name a successful tryLogin gives.
    LoginService login(db);
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.login);
        const LoginOutcome out = login.tryLogin(name, QString::fromUtf16(c.password));
        ASSERT_EQ(out.kind, LoginOutcome::Success) << name.toStdString();
        EXPECT_EQ(out.userName, QString::fromUtf16(c.userName)) << name.toStdString();
        EXPECT_EQ(login.operatorNameOf(name), out.userName) << name.toStdString();
    }
    // A refused login names nobody.
    EXPECT_TRUE(login.tryLogin(u"desk"_s, u"wrong"_s).userName.isEmpty());
}

// An account whose stored hash is of the empty password logs in with an empty field and refuses
// anything else.
TEST(LoginService, AnAccountWithAnEmptyPasswordLogsInWithAnEmptyField)
{
    test::TempShop shop;
    shop.db().insert(u"INSERT INTO BASE_USER (NAME, PWD) VALUES (?, ?)"_s,
                     {u"desk"_s, PasswordHash::make(QString())});
    LoginService login(shop.db());
    EXPECT_EQ(login.tryLogin(u"desk"_s, QString()).kind, LoginOutcome::Success);
    EXPECT_EQ(login.tryLogin(u"desk"_s, u"x"_s).kind, LoginOutcome::WrongPassword);
}

// While admin has the initial password, the hint mentions admin. After a change, it neither names
// admin nor forces a change at login.
TEST(LoginService, HintNamesTheInitialPasswordOnlyWhileAdminStillHasIt)
{
    test::TempShop shop;
    LoginService login(shop.db());
    EXPECT_TRUE(login.adminHasInitialPassword());
    EXPECT_TRUE(login.hintText().contains(u"admin"_s));

    ASSERT_TRUE(login.changePassword(u"admin"_s, u"admin"_s, u"s3cret"_s, u"s3cret"_s).ok());
    EXPECT_FALSE(login.adminHasInitialPassword());
    EXPECT_FALSE(login.hintText().contains(u"admin"_s)) << login.hintText().toStdString();
    EXPECT_FALSE(login.tryLogin(u"admin"_s, u"s3cret"_s).mustChangePassword);
}

// Each row is refused, and field names the input the message belongs to. The admin row shows that
// a mismatch between the two new passwords is reported before the old password is even checked.
// After all rows, admin's stored hash is unchanged.
TEST(LoginService, ChangePasswordChecksInTheirOrder)
{
    struct Case
    {
        const char16_t *oldPwd, *newPwd, *repeat, *message, *field;
    };
    // Each row breaks one more rule than the checks before it let through, so a
    // check in the wrong order shows the wrong message.
    const Case cases[] = {
        {u"", u"", u"", u"旧密码不能为空", u"old"},
        {u"", u"n", u"m", u"旧密码不能为空", u"old"},
        {u"wrong", u"", u"", u"新密码不能为空", u"new"},
        {u"wrong", u"n", u"", u"验证密码不能为空", u"repeat"},
        {u"wrong", u"n", u"m", u"两次密码不一致", u"repeat"},
        {u"admin", u"n", u"m", u"两次密码不一致", u"repeat"},
        {u"wrong", u"n", u"n", u"旧密码错误,请输入正确的密码", u"old"},
    };
    test::TempShop shop;
    LoginService login(shop.db());
    const QString before = storedPassword(shop.db(), u"admin"_s);
    for (const Case &c : cases) {
        const Result<void> st =
            login.changePassword(u"admin"_s, QString::fromUtf16(c.oldPwd),
                                 QString::fromUtf16(c.newPwd), QString::fromUtf16(c.repeat));
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(st.message, QString::fromUtf16(c.message));
        EXPECT_EQ(st.field, QString::fromUtf16(c.field));
    }
    EXPECT_EQ(storedPassword(shop.db(), u"admin"_s), before);
}

// A successful change answers with its message, stores a hash that does not contain the new
// password, and makes only the new password verify for that account.
TEST(LoginService, ChangePasswordStoresAHashOfTheNewPassword)
{
    test::TempShop shop;
    addClerk(shop.db(), {});
    LoginService login(shop.db());
    const QString adminBefore = storedPassword(shop.db(), u"admin"_s);

    const Result<void> st = login.changePassword(u"clerk"_s, u"1234"_s, u"新密码9"_s, u"新密码9"_s);
    EXPECT_TRUE(st.ok());
    EXPECT_EQ(st.message, u"密码修改成功"_s);
    EXPECT_TRUE(login.verifyPassword(u"clerk"_s, u"新密码9"_s));
    EXPECT_FALSE(login.verifyPassword(u"clerk"_s, u"1234"_s));
    EXPECT_FALSE(storedPassword(shop.db(), u"clerk"_s).contains(u"新密码9"_s));
    // Only the account asked for changes.
    EXPECT_EQ(storedPassword(shop.db(), u"admin"_s), adminBefore);
}

// clerk is granted N2_3 and NC_4, and trainee has an empty grant list. admin passes every known
// node but not an unknown one. N5_4 is disabled in the tree, so it is open to any logged-in
// account. NC_4 and ND_1 need no grant at all. An empty login, a deleted account or a key in the
// wrong case never passes.
TEST(CheckPermission, GateByAccountAndNode)
{
    test::TempShop shop;
    Database &db = shop.db();
    addClerk(db, {u"N2_3"_s, u"NC_4"_s});
    db.insert(u"INSERT INTO BASE_USER (NAME, PWD, QX) VALUES (?, ?, ?)"_s,
              {u"trainee"_s, PasswordHash::make(u"1"_s), QString()});
    // N5_4 is kept out of the permission tree, so no account can be granted it.
    ASSERT_EQ(db.scalar(u"SELECT fbEnabled FROM BASE_DTQX WHERE fcNodeId = 'N5_4'"_s).toInt(), 0);

    struct Case
    {
        const char16_t *login, *node;
        bool passes;
    };
    const Case cases[] = {
        {u"admin", u"N1_1", true},
        {u"admin", u"NC_8", true},
        {u"admin", u"XX_9", false}, // unknown node, even for admin
        {u"clerk", u"N2_3", true},
        {u"clerk", u"NC_4", true},
        {u"clerk", u"N2_4", false}, // not granted
        {u"clerk", u"N5_4", true},  // not grantable: open to every account
        {u"clerk", u"XX_9", false},
        {u"", u"N2_3", false},
        {u"", u"N5_4", false}, // nobody logged in
        // One's own password and the about box need no grant.
        {u"trainee", u"NC_4", true},
        {u"trainee", u"ND_1", true},
        {u"trainee", u"NC_1", false},
        {u"trainee", u"N2_3", false},
        {u"", u"NC_4", false},
        {u"ghost", u"N2_3", false}, // account deleted meanwhile
        {u"clerk", u"n2_3", false}, // keys are exact
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckPermission(db, QString::fromUtf16(c.login), QString::fromUtf16(c.node)),
                  c.passes)
            << QString::fromUtf16(c.login).toStdString() << " "
            << QString::fromUtf16(c.node).toStdString();

    // Deleting the node row withdraws it from everyone, except the operations
    // open to every account.
    db.change(u"DELETE FROM BASE_DTQX WHERE fcNodeId IN ('N2_3', 'NC_4')"_s);
    // With the node rows gone, even admin fails N2_3, while NC_4 still passes because it needs no
    // row.
    EXPECT_FALSE(CheckPermission(db, u"clerk"_s, u"N2_3"_s));
    EXPECT_FALSE(CheckPermission(db, u"admin"_s, u"N2_3"_s));
    EXPECT_TRUE(CheckPermission(db, u"trainee"_s, u"NC_4"_s));
    EXPECT_TRUE(IsOpenToEveryAccount(u"NC_4"_s));
    EXPECT_TRUE(IsOpenToEveryAccount(u"ND_1"_s));
    EXPECT_FALSE(IsOpenToEveryAccount(u"NC_1"_s));
    EXPECT_EQ(NoPermissionMessage(), u"你没有权限"_s);
}

// With an ID of 12, the first list reads "112, 120 ,x": the text contains 12, but no entry equals
// it as a number. The second list, "3, 12", passes.
TEST(CheckPermission, GrantListIsReadAsNumbersNotText)
{
    test::TempShop shop;
    Database &db = shop.db();
    const int id = db.scalar(u"SELECT ID FROM BASE_DTQX WHERE fcNodeId = 'N2_4'"_s).toInt();
    // "1<id>" and "<id>0" contain the ID as text but not as a number.
    db.insert(u"INSERT INTO BASE_USER (NAME, PWD, QX) VALUES (?, ?, ?)"_s,
              {u"temp"_s, PasswordHash::make(u"x"_s), u"1%1, %10 ,x"_s.arg(id)});
    EXPECT_FALSE(CheckPermission(db, u"temp"_s, u"N2_4"_s));
    db.change(u"UPDATE BASE_USER SET QX = ? WHERE NAME = 'temp'"_s, {u"3, %1"_s.arg(id)});
    EXPECT_TRUE(CheckPermission(db, u"temp"_s, u"N2_4"_s));
    // Empty and non-numeric entries are skipped, and FormatGrants writes the list back without
    // spaces.
    EXPECT_EQ(ParseGrants(u"3, 4,,x,17"_s), (QVector<int>{3, 4, 17}));
    EXPECT_EQ(FormatGrants({3, 4, 17}), u"3,4,17"_s);
}
