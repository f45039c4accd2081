/*
 * Tests the system user list, the account editor, the administrator password prompt and the node
 * gate, each driven through real widgets. ShellFixture supplies the shop database, the shared
 * UiContext and the `shown` list, where each message box is recorded and answered yes. Modal
 * dialogs are handled by callbacks registered with whenModal before the click or call that opens
 * them. Each test then reads BASE_USER back to check what was stored. Grants live in the QX column
 * as BASE_DTQX node IDs, which ParseGrants turns into a list and FormatGrants writes back.
 */
#include "shell_fixture.h"

#include "core/shell/login_service.h"
#include "core/shell/permissions.h"
#include "ui/catalog/shop_info_set_form.h"
#include "ui/shell/node_dispatcher.h"
#include "ui/shell/sys_user_manager_form.h"
#include "ui/shell/sys_user_manager_info_form.h"
#include "ui/widgets/admin_pwd_check_form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace velora;
using namespace velora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Adds two employees in different departments and logs in as admin. The shop starts with the admin
// account only, which is why the list test sees two rows after adding one clerk.
class UserManagerTest : public ShellFixture
{
protected:
    UserManagerTest()
    {
        ctx.loginName = u"admin"_s;
        // Employees with departments (dictionary 12: 1001 美发部, 1003 前台).
        shop.db().insert(u"INSERT INTO BASE_YG (BM, NAME, YBM) VALUES ('Y001', '王芳', '1003')"_s);
        // Y002 is the second employee. The add test picks combo index 1 to get this employee and
        // department 1001.
        shop.db().insert(u"INSERT INTO BASE_YG (BM, NAME, YBM) VALUES ('Y002', '李明', '1001')"_s);
    }

    int nodeId(const QString &key)
    {
        // A key with no BASE_DTQX row gives a null value, and toInt turns that into 0.
        return shop.db().scalar(u"SELECT ID FROM BASE_DTQX WHERE fcNodeId = ?"_s, {key}).toInt();
    }
    Record account(const QString &name)
    {
        // Yields an empty Record when no account has that name; the tests use that to check
        // deletion.
        return shop.db().row(u"SELECT * FROM BASE_USER WHERE NAME = ?"_s, {name});
    }
    static QLineEdit *edit(QWidget *w, const QString &name)
    {
        return w->findChild<QLineEdit *>(name);
    }
    static QComboBox *combo(QWidget *w, const QString &name)
    {
        return w->findChild<QComboBox *>(name);
    }
    // The top-level entry of the menu with that caption (under the root).
    static QTreeWidgetItem *menuItem(TSysUerManagerInfoForm *w, const QString &caption)
    {
        // Assumes the tree's single top-level item is the root whose children are the menus. The
        // add test asserts there is exactly one.
        QTreeWidgetItem *root = w->permissionTree()->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == caption)
                return root->child(i);
        // nullptr when no menu under the root has that caption.
        return nullptr;
    }
    static int rowOf(TSysUserManagerForm &list, const QString &login)
    {
        // Matches on column 0, the login name; -1 means the account is not listed.
        for (int r = 0; r < list.model()->rowCount(); ++r)
            if (list.model()->index(r, 0).data().toString() == login)
                return r;
        return -1;
    }
};

} // namespace

TEST_F(UserManagerTest, ListShowsTheAccountsAndRefusesToDeleteAdmin)
{
    // No granted keys, so QX is stored as an empty list.
    addAccount(u"clerk"_s, u"1"_s, u"张三"_s, {});
    // BM 1003 must appear in the list as its department name, which comes from dictionary 12.
    shop.db().change(u"UPDATE BASE_USER SET BM = '1003', UMEMO = '晚班' WHERE NAME = 'clerk'"_s);

    TSysUserManagerForm list(ctx);
    EXPECT_EQ(list.windowTitle(), u"系统用户管理"_s);
    QStringList headers;
    for (int c = 0; c < list.model()->columnCount(); ++c)
        headers << list.model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{u"登录名"_s, u"员工姓名"_s, u"所属部门"_s, u"备注"_s}));
    QStringList buttons;
    for (QPushButton *b : list.findChildren<QPushButton *>())
        buttons << b->text();
    EXPECT_EQ(buttons, (QStringList{u"增加"_s, u"修改"_s, u"删除"_s, u"打印"_s, u"退出"_s}));

    // admin plus the clerk just added.
    ASSERT_EQ(list.rowCount(), 2);
    const int clerkRow = rowOf(list, u"clerk"_s);
    ASSERT_GE(clerkRow, 0);
    EXPECT_EQ(list.model()->index(clerkRow, 1).data().toString(), u"张三"_s);
    EXPECT_EQ(list.model()->index(clerkRow, 2).data().toString(), u"前台"_s);
    EXPECT_EQ(list.model()->index(clerkRow, 3).data().toString(), u"晚班"_s);

    // admin: refused before any question.
    list.grid()->setCurrentIndex(list.model()->index(rowOf(list, u"admin"_s), 0));
    // Deleting admin must be refused outright: exactly one box, with no confirmation question
    // before it.
    QTest::mouseClick(list.button(u"删除"_s), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().text, u"系统设置无法删除"_s);
    EXPECT_EQ(shown.first().title, u"信息提示"_s);
    EXPECT_FALSE(account(u"admin"_s).isEmpty());

    shown.clear();
    list.grid()->setCurrentIndex(list.model()->index(clerkRow, 0));
    QTest::mouseClick(list.button(u"删除"_s), Qt::LeftButton);
    // The fixture's responder answers the confirmation with yes, so the row goes away.
    EXPECT_EQ(texts(), QStringList{u"是否删除这条记录"_s});
    EXPECT_TRUE(account(u"clerk"_s).isEmpty());
    EXPECT_EQ(list.rowCount(), 1);
}

TEST_F(UserManagerTest, AddingThroughTheListStoresTheFullyTickedNodesInTreeOrder)
{
    TSysUserManagerForm list(ctx);
    bool checked = false;
    // Runs when the editor opens modally from the 增加 click below, so all checks inside happen
    // while the dialog is open.
    whenModal<TSysUerManagerInfoForm>([&](TSysUerManagerInfoForm *w) {
        checked = true;
        EXPECT_EQ(w->windowTitle(), u"系统用户设置"_s);
        EXPECT_EQ(edit(w, u"passwordEdit"_s)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edit(w, u"repeatEdit"_s)->echoMode(), QLineEdit::Password);
        // The keep-password hint belongs to edit mode only.
        EXPECT_FALSE(w->findChild<QLabel *>(u"passwordHint"_s)->isVisibleTo(w));
        // The first employee and that employee's department.
        EXPECT_EQ(combo(w, u"employeeCombo"_s)->currentText(), u"王芳"_s);
        EXPECT_EQ(combo(w, u"deptCombo"_s)->currentText(), u"前台"_s);
        // Changing the employee updates the department combo to that employee's own department,
        // 1001 美发部.
        combo(w, u"employeeCombo"_s)->setCurrentIndex(1);
        EXPECT_EQ(combo(w, u"deptCombo"_s)->currentText(), u"美发部"_s);

        QTreeWidget *tree = w->permissionTree();
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
        // Auto-tristate makes parents follow their children, which the partial states below depend
        // on.
        EXPECT_TRUE(tree->topLevelItem(0)->flags() & Qt::ItemIsAutoTristate);

        // Ticking an entry ticks all its operations.
        QTreeWidgetItem *settings = menuItem(w, u"系统设置"_s);
        ASSERT_NE(settings, nullptr);
        ASSERT_GT(settings->childCount(), 2);
        // Ticking a menu entry cascades to every operation under it.
        settings->setCheckState(0, Qt::Checked);
        for (int i = 0; i < settings->childCount(); ++i)
            EXPECT_EQ(settings->child(i)->checkState(0), Qt::Checked);
        // Only some menus are ticked, so the root shows partial.
        EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::PartiallyChecked);

        // One operation off leaves the entry partly ticked: not granted.
        QTreeWidgetItem *basics = menuItem(w, u"基本资料"_s);
        basics->setCheckState(0, Qt::Checked);
        // Unticking one operation leaves 基本资料 partly ticked. A partly ticked entry is not stored
        // as a grant.
        w->itemOfNode(u"NB_3"_s)->setCheckState(0, Qt::Unchecked);
        EXPECT_EQ(basics->checkState(0), Qt::PartiallyChecked);
        // A single operation in another menu, stored on its own.
        w->itemOfNode(u"N1_3"_s)->setCheckState(0, Qt::Checked);

        edit(w, u"nameEdit"_s)->setText(u"reception"_s);
        edit(w, u"passwordEdit"_s)->setText(u"r-1"_s);
        edit(w, u"repeatEdit"_s)->setText(u"r-1"_s);
        edit(w, u"memoEdit"_s)->setText(u"前台收银"_s);
        QTest::mouseClick(findButton(w, u"确定"_s), Qt::LeftButton);
        EXPECT_FALSE(w->isVisible());
    });
    QTest::mouseClick(list.button(u"增加"_s), Qt::LeftButton);
    ASSERT_TRUE(checked);
    // Streams any recorded box texts so a failure shows which message appeared.
    EXPECT_TRUE(shown.isEmpty()) << texts().join(u'|').toStdString();

    const Record r = account(u"reception"_s);
    ASSERT_FALSE(r.isEmpty());
    // UID comes from the employee combo and BM from the department combo, both as set above.
    EXPECT_EQ(r.value(u"UID"_s).toString(), u"Y002"_s);
    EXPECT_EQ(r.value(u"BM"_s).toString(), u"1001"_s);
    EXPECT_EQ(r.value(u"UMEMO"_s).toString(), u"前台收银"_s);
    // The password is checked through LoginService, because PWD holds a hash rather than the typed
    // text.
    EXPECT_TRUE(LoginService(shop.db()).verifyPassword(u"reception"_s, u"r-1"_s));

    // N1_3, then the settings entry and its operations; of 基本资料 only the
    // ticked operations, never the partly ticked entry or the root.
    const QVector<int> grants = ParseGrants(r.value(u"QX"_s).toString());
    ASSERT_FALSE(grants.isEmpty());
    EXPECT_EQ(grants.first(), nodeId(u"N1_3"_s));
    // ID 1 is the root, the node whose children have fcParentId 1; it is never stored.
    EXPECT_FALSE(grants.contains(1));
    EXPECT_FALSE(grants.contains(nodeId(u"NB_3"_s)));
    EXPECT_TRUE(grants.contains(nodeId(u"NB_1"_s)));
    EXPECT_TRUE(grants.contains(nodeId(u"NC_4"_s)));
    const int basicsId = shop.db()
                             .scalar(u"SELECT ID FROM BASE_DTQX WHERE fcParentId = 1 AND "
                                     "fcMenuCaption = '基本资料'"_s)
                             .toInt();
    EXPECT_FALSE(grants.contains(basicsId));
    EXPECT_LT(grants.indexOf(nodeId(u"NB_1"_s)), grants.indexOf(nodeId(u"NC_1"_s)));

    // The list shows the new account, the cursor on it.
    EXPECT_EQ(list.rowCount(), 2);
    // After adding, the list reloads and puts the cursor on the new row.
    EXPECT_EQ(list.currentRow().value(u"NAME"_s).toString(), u"reception"_s);
}

TEST_F(UserManagerTest, EditingShowsTheGrantsAndKeepsThePasswordWhenBothFieldsStayEmpty)
{
    // The whole 基本资料 entry and one operation of 系统设置.
    const int basicsId = shop.db()
                             .scalar(u"SELECT ID FROM BASE_DTQX WHERE fcParentId = 1 AND "
                                     "fcMenuCaption = '基本资料'"_s)
                             .toInt();
    addAccount(u"clerk"_s, u"old-pw"_s, u"王芳"_s, {u"NC_4"_s});
    // BM 1003 differs from Y002's own department 1001, so the editor must show the account's
    // department, not the employee's.
    shop.db().change(
        u"UPDATE BASE_USER SET QX = ?, UID = 'Y002', BM = '1003' WHERE NAME = 'clerk'"_s,
        {FormatGrants({basicsId, nodeId(u"NC_4"_s)})});
    // Kept so the test can prove the hash is left untouched when both password fields stay empty.
    const QString hash = account(u"clerk"_s).value(u"PWD"_s).toString();
    const qint64 id = account(u"clerk"_s).value(u"ID"_s).toLongLong();

    // Passing an account ID opens edit mode. show() is used instead of exec() so the test can act
    // on the dialog directly.
    TSysUerManagerInfoForm w(ctx, id);
    w.show();
    EXPECT_EQ(edit(&w, u"nameEdit"_s)->text(), u"clerk"_s);
    EXPECT_TRUE(edit(&w, u"nameEdit"_s)->isEnabled());
    // The stored password is never shown back.
    EXPECT_TRUE(edit(&w, u"passwordEdit"_s)->text().isEmpty());
    EXPECT_TRUE(edit(&w, u"repeatEdit"_s)->text().isEmpty());
    auto *hint = w.findChild<QLabel *>(u"passwordHint"_s);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), u"修改时两个密码框都留空则保持原密码"_s);
    // Employee by UID, department by BM (not the employee's own).
    EXPECT_EQ(combo(&w, u"employeeCombo"_s)->currentText(), u"李明"_s);
    EXPECT_EQ(combo(&w, u"deptCombo"_s)->currentText(), u"前台"_s);

    // Storing the menu's own ID ticks the whole entry, including its operations such as NB_7.
    EXPECT_EQ(menuItem(&w, u"基本资料"_s)->checkState(0), Qt::Checked);
    EXPECT_EQ(w.itemOfNode(u"NB_7"_s)->checkState(0), Qt::Checked);
    EXPECT_EQ(w.itemOfNode(u"NC_4"_s)->checkState(0), Qt::Checked);
    EXPECT_EQ(w.itemOfNode(u"NC_1"_s)->checkState(0), Qt::Unchecked);
    // Only NC_4 is granted under 系统设置, so the menu shows partial.
    EXPECT_EQ(menuItem(&w, u"系统设置"_s)->checkState(0), Qt::PartiallyChecked);
    EXPECT_TRUE(w.findChild<QGroupBox *>(u"grantsBox"_s)->isEnabled());

    w.itemOfNode(u"NC_4"_s)->setCheckState(0, Qt::Unchecked);
    edit(&w, u"memoEdit"_s)->setText(u"改过"_s);
    QTest::mouseClick(findButton(&w, u"确定"_s), Qt::LeftButton);
    EXPECT_TRUE(shown.isEmpty()) << texts().join(u'|').toStdString();
    EXPECT_EQ(w.result(), QDialog::Accepted);

    const Record r = account(u"clerk"_s);
    EXPECT_EQ(r.value(u"PWD"_s).toString(), hash);
    EXPECT_TRUE(LoginService(shop.db()).verifyPassword(u"clerk"_s, u"old-pw"_s));
    EXPECT_EQ(r.value(u"UMEMO"_s).toString(), u"改过"_s);
    const QVector<int> grants = ParseGrants(r.value(u"QX"_s).toString());
    // 基本资料 stays fully ticked, so its own ID is still stored first.
    EXPECT_EQ(grants.first(), basicsId);
    EXPECT_FALSE(grants.contains(nodeId(u"NC_4"_s)));
}

TEST_F(UserManagerTest, EditorRefusalsKeepItOpenWithTheFocusOnTheField)
{
    addAccount(u"clerk"_s, u"1"_s, u"张三"_s, {});
    addAccount(u"cashier"_s, u"1"_s, u"李四"_s, {});
    const qint64 id = account(u"clerk"_s).value(u"ID"_s).toLongLong();

    TSysUerManagerInfoForm w(ctx, id);
    w.show();
    // The window must be exposed before focus is compared after each refusal.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QLineEdit *name = edit(&w, u"nameEdit"_s);
    QLineEdit *pwd = edit(&w, u"passwordEdit"_s);
    QLineEdit *repeat = edit(&w, u"repeatEdit"_s);
    struct Step
    {
        QString name, pwd, repeat, message;
        QLineEdit *focus;
    };
    // The checks run in this order: empty name, empty password while the repeat is filled, empty
    // repeat, mismatch, duplicate name. The last step leaves both passwords empty, which edit mode
    // allows, so only the name clash remains.
    const Step steps[] = {
        {u""_s, u""_s, u""_s, u"登录名称不能为空"_s, name},
        {u"clerk"_s, u""_s, u"x"_s, u"登录密码不能为空"_s, pwd},
        {u"clerk"_s, u"x"_s, u""_s, u"重复密码不能为空"_s, repeat},
        {u"clerk"_s, u"x"_s, u"y"_s, u"2次密码不相同，请重新输入"_s, repeat},
        {u"cashier"_s, u""_s, u""_s, u"该登录名称已存在，请重新输入"_s, name},
    };
    for (const Step &s : steps) {
        shown.clear();
        name->setText(s.name);
        pwd->setText(s.pwd);
        repeat->setText(s.repeat);
        QTest::mouseClick(findButton(&w, u"确定"_s), Qt::LeftButton);
        // Exactly one box per click; the message names the failing step.
        ASSERT_EQ(shown.size(), 1) << s.message.toStdString();
        EXPECT_EQ(shown.first().text, s.message);
        EXPECT_EQ(shown.first().kind, MessageBox::Kind::Error);
        EXPECT_TRUE(w.isVisible());
        // Each refusal moves the focus to the field at fault.
        EXPECT_EQ(w.focusWidget(), s.focus) << s.message.toStdString();
    }
    EXPECT_FALSE(account(u"clerk"_s).isEmpty());

    // "退出" stores nothing.
    name->setText(u"renamed"_s);
    // 退出 rejects without saving, so the typed rename is discarded.
    QTest::mouseClick(findButton(&w, u"退出"_s), Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_FALSE(account(u"clerk"_s).isEmpty());
}

TEST_F(UserManagerTest, AdminsNameAndGrantsAreLockedButThePasswordCanChange)
{
    const Record before = account(u"admin"_s);
    TSysUerManagerInfoForm w(ctx, before.value(u"ID"_s).toLongLong());
    w.show();
    EXPECT_EQ(edit(&w, u"nameEdit"_s)->text(), u"admin"_s);
    // The admin name cannot be edited.
    EXPECT_FALSE(edit(&w, u"nameEdit"_s)->isEnabled());
    EXPECT_FALSE(w.findChild<QGroupBox *>(u"grantsBox"_s)->isEnabled());
    // The grant tree is locked as well as its group box.
    EXPECT_FALSE(w.permissionTree()->isEnabled());
    EXPECT_TRUE(edit(&w, u"passwordEdit"_s)->isEnabled());
    // admin passes every gate, and the tree says so.
    EXPECT_EQ(w.permissionTree()->topLevelItem(0)->checkState(0), Qt::Checked);

    edit(&w, u"passwordEdit"_s)->setText(u"n3w"_s);
    edit(&w, u"repeatEdit"_s)->setText(u"n3w"_s);
    QTest::mouseClick(findButton(&w, u"确定"_s), Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    const Record after = account(u"admin"_s);
    // Saving a new password leaves admin's QX exactly as it was.
    EXPECT_EQ(after.value(u"QX"_s), before.value(u"QX"_s));
    EXPECT_TRUE(LoginService(shop.db()).verifyPassword(u"admin"_s, u"n3w"_s));
}

TEST_F(UserManagerTest, AdminPasswordDialogAcceptsAdministratorsOnly)
{
    // The manager holds NC_1, the user-manager node. The cashier holds only N1_1.
    addAccount(u"manager"_s, u"m-pass"_s, u"赵经理"_s, {u"NC_1"_s});
    addAccount(u"cashier"_s, u"c-pass"_s, u"钱收银"_s, {u"N1_1"_s});
    // The cashier is the one logged in: their own password is not enough.
    ctx.loginName = u"cashier"_s;

    {
        TAdminPwdCheckForm w(ctx);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(w.windowTitle(), u"录入管理员密码"_s);
        QLineEdit *field = w.passwordEdit();
        EXPECT_EQ(field->accessibleName(), u"密码："_s);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        // The line edit masks the password with '#'.
        EXPECT_EQ(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field),
                  int(u'#'));
        // The cashier's password, an empty string and an unknown one each give the same error, and
        // the dialog stays open.
        for (const QString &wrong : {u"c-pass"_s, u""_s, u"nope"_s}) {
            shown.clear();
            field->setText(wrong);
            QTest::mouseClick(findButton(&w, u"确定"_s), Qt::LeftButton);
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown.first().text, u"管理员密码错误"_s);
            EXPECT_EQ(shown.first().kind, MessageBox::Kind::Error);
            EXPECT_TRUE(w.isVisible()) << wrong.toStdString();
            EXPECT_FALSE(w.verified());
        }
        // Leaving with 退出 never counts as verified.
        QTest::mouseClick(findButton(&w, u"退出"_s), Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.verified());
    }

    // Three wrong in a row: the next try waits a second.
    shop.clock().advanceSecs(1);
    // Through the one-call helper, Enter confirming.
    struct Case
    {
        QString password;
        bool verified;
    };
    // Both admin's and the manager's passwords pass.
    for (const Case &c : {Case{u"admin"_s, true}, Case{u"m-pass"_s, true}}) {
        shown.clear();
        whenModal<TAdminPwdCheckForm>([&](TAdminPwdCheckForm *w) {
            QTest::keyClicks(w->passwordEdit(), c.password);
            // Return confirms the dialog the same way the 确定 button does.
            QTest::keyClick(w->passwordEdit(), Qt::Key_Return);
        });
        // AskAdminPassword returns whether the modal prompt ended verified.
        EXPECT_EQ(AskAdminPassword(ctx, nullptr), c.verified) << c.password.toStdString();
        EXPECT_TRUE(shown.isEmpty());
    }
    // A correct password that is typed but never confirmed does not count.
    whenModal<TAdminPwdCheckForm>([](TAdminPwdCheckForm *w) {
        QTest::keyClicks(w->passwordEdit(), u"m-pass"_s);
        QTest::mouseClick(findButton(w, u"退出"_s), Qt::LeftButton);
    });
    EXPECT_FALSE(AskAdminPassword(ctx, nullptr));
}

// Guessing is slowed down over every prompt of the run: after three wrong
// passwords in a row each try waits 1 s, 2 s, 4 s … up to 30 s, and a try
// during the wait is not checked, not even when it is right.
TEST_F(UserManagerTest, AdminPasswordDialogMakesGuessingSlow)
{
    QString waitShown; // the dialog's wait line after the try
    // Answers one prompt. If the dialog is still open after Return, the try was refused, so the
    // visible wait line is recorded and the dialog closed with 退出.
    auto tryPassword = [&](const QString &password) {
        shown.clear();
        waitShown.clear();
        whenModal<TAdminPwdCheckForm>([&](TAdminPwdCheckForm *w) {
            QTest::keyClicks(w->passwordEdit(), password);
            QTest::keyClick(w->passwordEdit(), Qt::Key_Return);
            if (w->isVisible()) {
                auto *wait = w->findChild<QLabel *>(u"waitLabel"_s);
                waitShown = wait->isVisibleTo(w) ? wait->text() : QString();
                QTest::mouseClick(findButton(w, u"退出"_s), Qt::LeftButton);
            }
        });
        return AskAdminPassword(ctx, nullptr);
    };
    // One wrong guess must show only the error box, plus the wait line for expectedWait seconds,
    // or no wait line at all when it is 0.
    auto wrongAndWait = [&](qint64 expectedWait) {
        SCOPED_TRACE(expectedWait);
        EXPECT_FALSE(tryPassword(u"guess"_s));
        EXPECT_EQ(texts(), QStringList{u"管理员密码错误"_s});
        EXPECT_EQ(waitShown, expectedWait ? TAdminPwdCheckForm::waitText(expectedWait) : QString());
    };

    wrongAndWait(0);
    wrongAndWait(0);
    // The third wrong guess in a row starts a wait of 1 s.
    wrongAndWait(1);
    // Too early, even with the right password: refused unchecked.
    EXPECT_FALSE(tryPassword(u"admin"_s));
    EXPECT_EQ(texts(), QStringList{u"密码错误次数过多，请1秒后再试"_s});
    // Once the 1 s wait has passed the fourth guess is checked, and the wait doubles to 2 s.
    shop.clock().advanceSecs(1);
    wrongAndWait(2);
    shop.clock().advanceSecs(2);
    wrongAndWait(4);
    // 8 and 16 continue the doubling, after which the wait stays capped at 30. Advancing 30 s each
    // round always clears the previous wait.
    for (qint64 wait : {8, 16, 30, 30}) {
        shop.clock().advanceSecs(30);
        wrongAndWait(wait);
    }
    // One second of the 30 s wait is left, so the message asks for 1 second.
    shop.clock().advanceSecs(29);
    EXPECT_FALSE(tryPassword(u"admin"_s));
    EXPECT_EQ(texts(), QStringList{u"密码错误次数过多，请1秒后再试"_s});

    // After the wait the right password opens, and the count starts again.
    shop.clock().advanceSecs(1);
    EXPECT_TRUE(tryPassword(u"admin"_s));
    EXPECT_TRUE(shown.isEmpty());
    // A correct password resets the count, so the next two wrong guesses bring no wait.
    wrongAndWait(0);
    wrongAndWait(0);
}

TEST_F(UserManagerTest, TheGateOpensAWindowOnlyForAnAccountWithItsGrant)
{
    // The manager holds both the user-manager and shop-info grants; the cashier holds neither.
    addAccount(u"manager"_s, u"1"_s, u"赵经理"_s, {u"NC_1"_s, u"NB_1"_s});
    addAccount(u"cashier"_s, u"1"_s, u"钱收银"_s, {u"N1_1"_s});
    NodeDispatcher dispatcher(ctx, state);
    using Outcome = NodeDispatcher::Outcome;

    for (const QString &key : {u"NC_1"_s, u"NB_1"_s}) {
        shown.clear();
        ctx.loginName = u"cashier"_s;
        // Each refusal comes with one error box and opens no window.
        EXPECT_EQ(dispatcher.dispatch(key, nullptr), Outcome::Refused) << key.toStdString();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.first().text, u"你没有权限"_s);
        EXPECT_EQ(shown.first().kind, MessageBox::Kind::Error);
    }

    ctx.loginName = u"manager"_s;
    QString seenTitle;
    // Captures the opened window's title and then rejects it. The outcome counts the window as
    // opened either way.
    whenModal<TSysUserManagerForm>([&](TSysUserManagerForm *w) {
        seenTitle = w->windowTitle();
        w->reject();
    });
    EXPECT_EQ(dispatcher.dispatch(u"NC_1"_s, nullptr), Outcome::Opened);
    EXPECT_EQ(seenTitle, u"系统用户管理"_s);
    whenModal<TShopInfoSetForm>([&](TShopInfoSetForm *w) {
        seenTitle = w->windowTitle();
        w->reject();
    });
    EXPECT_EQ(dispatcher.dispatch(u"NB_1"_s, nullptr), Outcome::Opened);
    EXPECT_EQ(seenTitle, u"店面信息设置"_s);

    // Taking the grant away closes the door again.
    shown.clear();
    // QX is rewritten as a single plain ID. The next dispatch reads it fresh, so the NC_1 grant is
    // gone.
    shop.db().change(u"UPDATE BASE_USER SET QX = ? WHERE NAME = 'manager'"_s,
                     {QString::number(nodeId(u"NB_1"_s))});
    EXPECT_EQ(dispatcher.dispatch(u"NC_1"_s, nullptr), Outcome::Refused);
    EXPECT_EQ(texts(), QStringList{u"你没有权限"_s});
}
