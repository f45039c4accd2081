/*
 * Tests the screen lock and the login password change form by driving their widgets with QTest and
 * checking the messages the fixture captures, the window state and the stored password. The lock
 * test queues its checks in a whenModal callback before calling lock(), because lock() blocks
 * while the lock window is up. The password change tests fill the three masked fields and press
 * the buttons. For each refusal they check the message and which field gets focus, then check that
 * the stored PWD value is unchanged. A correct change is confirmed through
 * LoginService::verifyPassword.
 */
#include "shell_fixture.h"

#include "core/shell/login_service.h"
#include "ui/shell/change_login_pwd_form.h"
#include "ui/shell/lock_form.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace velora;
using namespace velora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Adds a raw read of an account's stored password to the shell fixture, so tests can tell whether
// a refused or cancelled change wrote anything.
class LockAndPasswordTest : public ShellFixture
{
protected:
    // Returns the PWD column exactly as stored, so a before and after comparison needs no
    // knowledge of the hash format.
    QString storedPassword(const QString &login)
    {
        return shop.db().scalar(u"SELECT PWD FROM BASE_USER WHERE NAME = ?"_s, {login}).toString();
    }
};

} // namespace

TEST_F(LockAndPasswordTest, LockRefusesAWrongPasswordAndOpensForTheRightOne)
{
    addAccount(u"clerk"_s, u"1234"_s, u"王芳"_s, {});
    ctx.loginName = u"clerk"_s;
    TLockForm lock(ctx);

    bool checked = false;
    // The callback does all the checks and input, because lock() does not return while the window
    // is shown and no code after the call can reach it.
    whenModal<TLockForm>([&](TLockForm *w) {
        checked = true;
        EXPECT_TRUE(w->windowState() & Qt::WindowFullScreen);
        EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
        auto *edit = w->findChild<QLineEdit *>(u"passwordEdit"_s);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);

        // admin's password is not the logged-in account's.
        QTest::keyClicks(edit, u"admin"_s);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(w->isVisible());
        edit->clear();
        // The second wrong attempt goes through the unlock button rather than Enter, so both ways
        // of submitting are shown to refuse a wrong password.
        QTest::keyClicks(edit, u"123"_s);
        QTest::mouseClick(findButton(w, u"解除锁定"_s), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());

        // Neither closing nor Escape lifts the lock.
        EXPECT_FALSE(w->close());
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->isUnlocked());

        edit->clear();
        QTest::keyClicks(edit, u"1234"_s);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    lock.lock(); // returns only once unlocked

    // Guards against the callback never running, which would let every expectation inside it pass
    // unchecked.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(lock.isUnlocked());
    EXPECT_FALSE(lock.isVisible());
    // Exactly two messages, one per wrong password; the close attempt, Escape and the final unlock
    // add none.
    EXPECT_EQ(texts(), (QStringList{u"密码错误"_s, u"密码错误"_s}));
}

TEST_F(LockAndPasswordTest, ChangePasswordRefusalsKeepTheWindowOpenAndFocusTheField)
{
    ctx.loginName = u"admin"_s;
    const QString before = storedPassword(u"admin"_s);
    TChangeLoginPwdForm form(ctx);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), u"修改登录密码"_s);
    auto *oldEdit = form.findChild<QLineEdit *>(u"oldEdit"_s);
    auto *newEdit = form.findChild<QLineEdit *>(u"newEdit"_s);
    auto *repeatEdit = form.findChild<QLineEdit *>(u"repeatEdit"_s);
    for (QLineEdit *e : {oldEdit, newEdit, repeatEdit})
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    QAbstractButton *ok = findButton(&form, u"确定"_s);

    // One refusal case: the three field texts to enter, the message expected and the field that
    // should hold focus afterwards.
    struct Step
    {
        QString oldPwd, newPwd, repeat, message;
        QLineEdit *focus;
    };
    // Empty fields are reported in field order. A mismatched repeat is reported even when the old
    // password is right. A wrong old password is reported even when the new pair matches.
    const Step steps[] = {
        {{}, {}, {}, u"旧密码不能为空"_s, oldEdit},
        {u"admin"_s, {}, {}, u"新密码不能为空"_s, newEdit},
        {u"admin"_s, u"a1"_s, {}, u"验证密码不能为空"_s, repeatEdit},
        {u"admin"_s, u"a1"_s, u"a2"_s, u"两次密码不一致"_s, repeatEdit},
        {u"wrong"_s, u"a1"_s, u"a1"_s, u"旧密码错误,请输入正确的密码"_s, oldEdit},
    };
    for (const Step &s : steps) {
        // Cleared before each case so texts() holds only that case's message.
        shown.clear();
        oldEdit->setText(s.oldPwd);
        newEdit->setText(s.newPwd);
        repeatEdit->setText(s.repeat);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(texts(), QStringList{s.message});
        // Asserted so first() below is never called on an empty list.
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.first().title, u"信息提示"_s);
        EXPECT_TRUE(form.isVisible()) << s.message.toStdString();
        EXPECT_EQ(form.focusWidget(), s.focus) << s.message.toStdString();
    }
    // None of the five refusals changed the stored value.
    EXPECT_EQ(storedPassword(u"admin"_s), before);

    shown.clear();
    oldEdit->setText(u"admin"_s);
    newEdit->setText(u"a1"_s);
    repeatEdit->setText(u"a1"_s);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(texts(), QStringList{u"密码修改成功"_s});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The new password is checked through the login service rather than by comparing raw PWD
    // values.
    EXPECT_TRUE(LoginService(shop.db()).verifyPassword(u"admin"_s, u"a1"_s));
}

// Quitting with fully valid input must neither store the password nor show any message.
TEST_F(LockAndPasswordTest, ChangePasswordQuitChangesNothing)
{
    ctx.loginName = u"admin"_s;
    const QString before = storedPassword(u"admin"_s);
    TChangeLoginPwdForm form(ctx);
    form.show();
    form.findChild<QLineEdit *>(u"oldEdit"_s)->setText(u"admin"_s);
    form.findChild<QLineEdit *>(u"newEdit"_s)->setText(u"x"_s);
    form.findChild<QLineEdit *>(u"repeatEdit"_s)->setText(u"x"_s);
    QTest::mouseClick(findButton(&form, u"退出"_s), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(storedPassword(u"admin"_s), before);
    EXPECT_TRUE(shown.isEmpty());
}
