/*
 * Tests the login window: the accounts it lists, its heading and hint, and what each kind of login
 * attempt leads to. The enter helper picks an account in the name box, retypes the password and
 * presses Enter. Each test then reads outcome(), result() and programMustEnd(), the login fields
 * of ctx and the messages the fixture captured. The initial admin password opens the password
 * change form as a nested modal window, handled by a whenModal callback queued before the login.
 * The failure count is checked against hide and show, so a new showing starts the count again.
 */
#include "shell_fixture.h"

#include "core/shell/login_service.h"
#include "ui/shell/change_login_pwd_form.h"
#include "ui/shell/login_form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace velora;
using namespace velora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Fixture with accessors for the name box and password field, plus a helper that submits one login
// attempt.
class LoginFormTest : public ShellFixture
{
protected:
    QComboBox *nameBox(TLoginForm &form) { return form.findChild<QComboBox *>(u"nameBox"_s); }
    QLineEdit *passwordEdit(TLoginForm &form)
    {
        return form.findChild<QLineEdit *>(u"passwordEdit"_s);
    }

    // Chooses the account, types the password and presses Enter in the field.
    void enter(TLoginForm &form, const QString &login, const QString &password)
    {
        // The account is chosen by its text, so the name must match an item the form listed.
        nameBox(form)->setCurrentText(login);
        QLineEdit *edit = passwordEdit(form);
        // Cleared first because keyClicks appends, and the helper is called repeatedly on the same
        // form.
        edit->clear();
        QTest::keyClicks(edit, password);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

} // namespace

TEST_F(LoginFormTest, ShowsTheAccountsTheHeadingAndTheHint)
{
    addAccount(u"clerk"_s, u"1234"_s, u"王芳"_s, {});
    TLoginForm form(ctx, state.loginHeading());
    form.show();
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.findChild<QLabel *>(u"heading"_s)->text(), u"Ardent V5.04"_s);
    QComboBox *names = nameBox(form);
    // The fixture's admin account plus the one added here, with admin first and preselected.
    ASSERT_EQ(names->count(), 2);
    EXPECT_EQ(names->itemText(0), u"admin"_s);
    EXPECT_EQ(names->itemText(1), u"clerk"_s);
    EXPECT_EQ(names->currentIndex(), 0);
    EXPECT_EQ(passwordEdit(form)->echoMode(), QLineEdit::Password);
    // The hint label shows the login service's hint text unchanged, and that text names the admin
    // account.
    EXPECT_EQ(form.findChild<QLabel *>(u"hint"_s)->text(), LoginService(shop.db()).hintText());
    EXPECT_TRUE(form.findChild<QLabel *>(u"hint"_s)->text().contains(u"admin"_s));
    EXPECT_NE(findButton(&form, u"确认"_s), nullptr);
    EXPECT_NE(findButton(&form, u"退出"_s), nullptr);
}

TEST_F(LoginFormTest, InitialAdminPasswordLogsInAndAsksForANewOne)
{
    TLoginForm form(ctx, state.loginHeading());
    form.show();

    bool asked = false;
    // Queued before the login because the change form opens modally from inside the Enter handling
    // in enter().
    whenModal<TChangeLoginPwdForm>([&](TChangeLoginPwdForm *change) {
        asked = true;
        auto *user = change->findChild<QLineEdit *>(u"userEdit"_s);
        EXPECT_EQ(user->text(), u"admin"_s);
        EXPECT_TRUE(user->isReadOnly());
        QTest::keyClicks(change->findChild<QLineEdit *>(u"oldEdit"_s), u"admin"_s);
        QTest::keyClicks(change->findChild<QLineEdit *>(u"newEdit"_s), u"s3cret"_s);
        QTest::keyClicks(change->findChild<QLineEdit *>(u"repeatEdit"_s), u"s3cret"_s);
        QTest::mouseClick(findButton(change, u"确定"_s), Qt::LeftButton);
    });
    // Logging in as admin with the password admin counts as the initial password and opens the
    // change form. Login completes after the change succeeds.
    enter(form, u"admin"_s, u"admin"_s);

    EXPECT_TRUE(asked);
    EXPECT_EQ(form.outcome(), TLoginForm::Outcome::LoggedIn);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.programMustEnd());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ctx.loginName, u"admin"_s);
    // The initial-password warning comes before the success message of the change form.
    EXPECT_EQ(texts(), (QStringList{u"您正在使用初始密码，请立即修改密码"_s, u"密码修改成功"_s}));
    EXPECT_TRUE(LoginService(shop.db()).verifyPassword(u"admin"_s, u"s3cret"_s));
}

TEST_F(LoginFormTest, OtherAccountsLogInWithoutBeingAsked)
{
    addAccount(u"clerk"_s, u"1234"_s, u"王芳"_s, {});
    TLoginForm form(ctx, state.loginHeading());
    form.show();
    enter(form, u"clerk"_s, u"1234"_s);
    EXPECT_EQ(form.outcome(), TLoginForm::Outcome::LoggedIn);
    EXPECT_EQ(ctx.loginName, u"clerk"_s);
    EXPECT_EQ(ctx.userName, u"王芳"_s);
    // A non-admin account with a non-initial password logs in silently. ctx.userName comes from
    // the account's employee name.
    EXPECT_TRUE(shown.isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(LoginFormTest, FourthWrongPasswordEndsTheProgram)
{
    TLoginForm form(ctx, state.loginHeading());
    form.show();
    // Each wrong attempt through Enter shows the wrong-password message and leaves the form open
    // and pending.
    for (int i = 0; i < 3; ++i) {
        enter(form, u"admin"_s, u"nope"_s);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.outcome(), TLoginForm::Outcome::Pending);
    }
    EXPECT_EQ(texts(), QStringList(3, u"密码错误"_s));
    for (const Shown &s : shown)
        EXPECT_EQ(s.title, u"信息提示"_s);

    // The field still holds the last wrong password, so this click is a fourth wrong attempt. It
    // ends the program instead of showing a fourth wrong-password message.
    QTest::mouseClick(findButton(&form, u"确认"_s), Qt::LeftButton);
    // 3 wrong-password messages plus the final one make 4.
    EXPECT_EQ(texts().size(), 4);
    EXPECT_EQ(texts().last(), u"出错3次，请重新登陆"_s);
    EXPECT_EQ(form.outcome(), TLoginForm::Outcome::TooManyFailures);
    EXPECT_TRUE(form.programMustEnd());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
    // No login name is set when login fails for good.
    EXPECT_TRUE(ctx.loginName.isEmpty());
}

// Two failures, then hide and show, then three more give 5 wrong-password messages and the form is
// still pending. The count restarted at the new showing, because 5 failures in one showing would
// have ended it.
TEST_F(LoginFormTest, FailuresStartAgainWhenTheWindowIsShownAgain)
{
    TLoginForm form(ctx, state.loginHeading());
    form.show();
    enter(form, u"admin"_s, u"nope"_s);
    enter(form, u"admin"_s, u"nope"_s);
    form.hide();
    form.show();
    for (int i = 0; i < 3; ++i)
        enter(form, u"admin"_s, u"nope"_s);
    EXPECT_EQ(texts(), QStringList(5, u"密码错误"_s));
    EXPECT_EQ(form.outcome(), TLoginForm::Outcome::Pending);
}

TEST_F(LoginFormTest, QuitEndsTheProgram)
{
    TLoginForm form(ctx, state.loginHeading());
    form.show();
    QTest::mouseClick(findButton(&form, u"退出"_s), Qt::LeftButton);
    EXPECT_EQ(form.outcome(), TLoginForm::Outcome::Quit);
    EXPECT_TRUE(form.programMustEnd());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(LoginFormTest, AnEmptyPasswordLogsInWithAnEmptyField)
{
    // The row is inserted directly with the hash of an empty string, since addAccount is not used
    // for this case.
    shop.db().insert(u"INSERT INTO BASE_USER (NAME, PWD) VALUES (?, ?)"_s,
                     {u"desk"_s, PasswordHash::make(QString())});
    TLoginForm form(ctx, state.loginHeading());
    form.show();
    // An empty field matches the empty stored password and logs in.
    enter(form, u"desk"_s, QString());
    EXPECT_EQ(form.outcome(), TLoginForm::Outcome::LoggedIn);
    EXPECT_EQ(ctx.loginName, u"desk"_s);
}
