/*
 * Tests the setting stored under InitialPasswordFlagItem, which records whether admin still has
 * the initial password. LoginService's hint text and adminHasInitialPassword follow that stored
 * value. The first test runs ordered steps on one shop through LoginService::changePassword and
 * UserAccounts::save. After each step it checks the stored hash, the setting, the hint and the
 * answer against each other. The second test deletes the setting and checks that LoginService
 * works it out from the hash once, stores it, and then trusts it.
 */
#include "core/base/password_hash.h"
#include "core/db/database.h"
#include "core/settings/shop_settings.h"
#include "core/shell/admin_password_flag.h"
#include "core/shell/login_service.h"
#include "core/shell/user_accounts.h"
#include "core/shopdb/seed.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Expected hints: one naming the initial admin password, and the plain one shown otherwise.
const QString kInitialHint = u"提示：系统管理员admin的初始密码为admin，登录后请及时修改"_s;
const QString kPlainHint = u"提示：请选择用户名称并输入密码"_s;

// What the kept flag stands for, worked out the slow way from the stored hash.
bool storedHashIsInitial(Database &db)
{
    // This compares the initial password with admin's stored hash without reading the flag, so it
    // checks each step independently of the code under test.
    return PasswordHash::verify(
        InitialAdminPassword(),
        db.scalar(u"SELECT PWD FROM BASE_USER WHERE NAME = 'admin'"_s).toString());
}

// The repeat field equals the password, so the editor's check that the two match passes. An empty
// password, as in one step below, asks the editor to keep the stored one.
UserAccountInput editorInput(const QString &name, const QString &password)
{
    UserAccountInput in;
    in.loginName = name;
    in.password = password;
    in.repeat = password;
    return in;
}

} // namespace

// The steps share one shop and build on each other. For example, changing back to the initial
// password needs the old password s1 set by the step before.
TEST(AdminPasswordFlag, FollowsEveryWriteOfAdminsPassword)
{
    test::TempShop shop;
    Database &db = shop.db();
    LoginService login(db);
    UserAccounts accounts(db);
    const qint64 adminId =
        db.scalar(u"SELECT ID FROM BASE_USER WHERE NAME = 'admin'"_s).toLongLong();
    // A second account shows that another user's password, even when it equals the initial text,
    // never moves admin's flag.
    const auto desk = accounts.save(0, editorInput(u"desk"_s, u"1234"_s));
    ASSERT_TRUE(desk.ok()) << desk.message.toStdString();

    struct Step
    {
        const char *what;
        std::function<bool()> run; // false when the step was refused
        bool succeeds;
        bool initialAfter;
    };
    const Step steps[] = {
        {"a new shop", [] { return true; }, true, true},
        {"admin changes the own password",
         [&] { return login.changePassword(u"admin"_s, u"admin"_s, u"s1"_s, u"s1"_s).ok(); }, true,
         false},
        {"admin changes it back to the initial one",
         [&] { return login.changePassword(u"admin"_s, u"s1"_s, u"admin"_s, u"admin"_s).ok(); },
         true, true},
        {"a refused change (wrong old password)",
         [&] { return login.changePassword(u"admin"_s, u"nope"_s, u"s2"_s, u"s2"_s).ok(); }, false,
         true},
        {"the user editor gives admin another password",
         [&] { return accounts.save(adminId, editorInput(u"admin"_s, u"s3"_s)).ok(); }, true,
         false},
        {"the user editor keeps admin's password (both fields empty)",
         [&] { return accounts.save(adminId, editorInput(u"admin"_s, QString())).ok(); }, true,
         false},
        {"another account takes the initial text as its password",
         [&] { return login.changePassword(u"desk"_s, u"1234"_s, u"admin"_s, u"admin"_s).ok(); },
         true, false},
        {"the user editor gives admin the initial password",
         [&] { return accounts.save(adminId, editorInput(u"admin"_s, u"admin"_s)).ok(); }, true,
         true},
        {"another account's password is edited",
         [&] { return accounts.save(*desk.value, editorInput(u"desk"_s, u"5678"_s)).ok(); }, true,
         true},
        {"a refused edit of admin (passwords differ)",
         [&] {
             UserAccountInput in = editorInput(u"admin"_s, u"s4"_s);
             in.repeat = u"s5"_s;
             return accounts.save(adminId, in).ok();
         },
         false, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.run(), s.succeeds);
        // If the hash does not match what the step claims, the table itself is wrong, so the loop
        // stops before reporting flag mismatches that would mislead.
        ASSERT_EQ(storedHashIsInitial(db), s.initialAfter) << "the step did not do what it says";
        EXPECT_EQ(GetSetting(db, InitialPasswordFlagItem()), s.initialAfter ? u"1"_s : u"0"_s);
        EXPECT_EQ(login.hintText(), s.initialAfter ? kInitialHint : kPlainHint);
        EXPECT_EQ(login.adminHasInitialPassword(), s.initialAfter);
    }
}

// Runs once with admin on the initial password and once without. In both, the flag row is deleted
// first, so LoginService has to derive it.
TEST(AdminPasswordFlag, AShopWithoutTheFlagWorksItOutOnceAndKeepsIt)
{
    for (const bool initial : {true, false}) {
        SCOPED_TRACE(initial ? "admin has the initial password" : "admin has another password");
        test::TempShop shop;
        Database &db = shop.db();
        // The hash is written directly with PasswordHash::make, bypassing LoginService, so that
        // the flag stays unaware of it.
        db.change(u"UPDATE BASE_USER SET PWD = ? WHERE NAME = 'admin'"_s,
                  {PasswordHash::make(initial ? u"admin"_s : u"other"_s)});
        db.change(u"DELETE FROM BASE_SET WHERE ITEMS = ?"_s, {InitialPasswordFlagItem()});

        LoginService login(db);
        EXPECT_EQ(login.hintText(), initial ? kInitialHint : kPlainHint);
        EXPECT_EQ(GetSetting(db, InitialPasswordFlagItem()), initial ? u"1"_s : u"0"_s);

        // From now on the kept answer is what counts: a hash swapped behind
        // the program's back is not looked at again.
        db.change(u"UPDATE BASE_USER SET PWD = ? WHERE NAME = 'admin'"_s,
                  {PasswordHash::make(initial ? u"other"_s : u"admin"_s)});
        EXPECT_EQ(login.hintText(), initial ? kInitialHint : kPlainHint);
    }
}
