/*
 * Tests the main window: its menu, tab pages, tool bar, reminder panel, status bar, card reading,
 * the handover between users and the exit path. Nearly every user action passes through
 * form.dispatcher(). The dispatchedBy helper listens to its dispatched signal around one action
 * and returns each dispatch as "key=outcome" text, which is compared with strings built by is().
 * Sessions are started through logIn, which queues input for the modal login window before calling
 * startSession(). Modal windows opened by a dispatch are closed at once by whenModal callbacks
 * queued before the triggering call.
 */
#include "shell_fixture.h"

#include "core/base/text_helpers.h"
#include "core/shell/login_service.h"
#include "core/shell/permissions.h"
#include "core/shell/shop_folder.h"
#include "devices/card_reader.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"
#include "support/pdf_text.h"
#include "ui/accounts/vip_info_add_form.h"
#include "ui/catalog/tel_form.h"
#include "ui/maintenance/sys_backup_form.h"
#include "ui/shell/about_box.h"
#include "ui/shell/login_form.h"
#include "ui/shell/main_form.h"
#include "ui/shell/sys_exit_form.h"
#include "ui/shell/sys_user_manager_form.h"
#include "ui/widgets/list_printer.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace velora;
using namespace velora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using Outcome = NodeDispatcher::Outcome;

// Fixture adding helpers to record dispatches, log in, and find pages, menus, actions and status
// bar labels.
class MainFormTest : public ShellFixture
{
protected:
    // Every dispatch the window makes, as "key=outcome".
    QStringList dispatchedBy(TMainForm &form, const std::function<void()> &action)
    {
        // The connection captures a local list by reference, so it is removed before returning. A
        // later dispatch must not write into a list that no longer exists.
        QStringList seen;
        const auto conn = QObject::connect(&form.dispatcher(), &NodeDispatcher::dispatched, &form,
                                           [&seen](const QString &key, Outcome outcome) {
                                               // The outcome is stored as its integer value, so
                                               // whole lists compare as plain strings; is() builds
                                               // the expected strings the same way.
                                               seen << key + u'=' + QString::number(int(outcome));
                                           });
        action();
        QObject::disconnect(conn);
        return seen;
    }

    static QString is(const QString &key, Outcome outcome)
    {
        return key + u'=' + QString::number(int(outcome));
    }

    // Logs in through the login window the session shows.
    bool logIn(TMainForm &form, const QString &login, const QString &password)
    {
        // Login input is queued first, because startSession shows the login window modally and
        // returns only after it closes.
        whenModal<TLoginForm>([login, password](TLoginForm *w) {
            w->findChild<QComboBox *>(u"nameBox"_s)->setCurrentText(login);
            auto *edit = w->findChild<QLineEdit *>(u"passwordEdit"_s);
            QTest::keyClicks(edit, password);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        return form.startSession();
    }

    QWidget *page(TMainForm &form, const QString &title)
    {
        // Looks up a tab by its visible title and returns nullptr when no tab has that title.
        auto *tabs = form.findChild<QTabWidget *>(u"pages"_s);
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == title)
                return tabs->widget(i);
        }
        return nullptr;
    }

    QList<QAction *> topMenu(TMainForm &form) { return form.menuBar()->actions(); }

    QMenu *menuOf(TMainForm &form, const QString &caption)
    {
        for (QAction *a : topMenu(form)) {
            if (a->text() == caption)
                return a->menu();
        }
        return nullptr;
    }

    QAction *findAction(TMainForm &form, const QString &key)
    {
        // Menu actions carry their node key as object name, and nullptr means the key has no
        // action anywhere under the menu bar.
        return form.menuBar()->findChild<QAction *>(key);
    }

    QStringList statusTexts(TMainForm &form)
    {
        QStringList list;
        // Only labels placed directly on the status bar are read, in child order, which is the
        // order the expectations list.
        const QList<QLabel *> labels =
            form.statusBar()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        for (QLabel *l : labels)
            list << l->text();
        return list;
    }
};

} // namespace

TEST_F(MainFormTest, MenuHasTheTwelveEntriesInKeyOrder)
{
    TMainForm form(ctx, state);
    QStringList captions;
    for (QAction *a : topMenu(form))
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{u"收银管理"_s, u"会员管理"_s, u"会员服务"_s, u"员工考勤"_s,
                                     u"工资管理"_s, u"产品管理"_s, u"收支管理"_s, u"积分管理"_s,
                                     u"老板决策"_s, u"基本资料"_s, u"系统设置"_s, u"关于"_s}));

    QMenu *members = menuOf(form, u"会员管理"_s);
    ASSERT_NE(members, nullptr);
    QStringList keys;
    for (QAction *a : members->actions())
        keys << a->objectName();
    // The key order puts N2_40 right after N2_4 and right before N2_5.
    const qsizetype n24 = keys.indexOf(u"N2_4"_s), n240 = keys.indexOf(u"N2_40"_s),
                    n25 = keys.indexOf(u"N2_5"_s);
    ASSERT_GE(n24, 0);
    EXPECT_EQ(n240, n24 + 1);
    EXPECT_EQ(n25, n240 + 1);
    EXPECT_EQ(members->actions().at(n240)->text(), u"会员转帐"_s);
    // The duplicate report kept out of the menu.
    EXPECT_FALSE(keys.contains(u"N2_U"_s));
}

TEST_F(MainFormTest, MenuEntriesGoThroughTheGate)
{
    // The clerk is granted N2_3 only, so N2_4 below must be refused.
    addAccount(u"clerk"_s, u"1"_s, u"王芳"_s, {u"N2_3"_s});
    ctx.loginName = u"clerk"_s;
    TMainForm form(ctx, state);

    // A top-level entry is not an operation: nothing happens, nothing is said.
    EXPECT_EQ(dispatchedBy(form, [&] { menuOf(form, u"会员管理"_s)->menuAction()->trigger(); }),
              QStringList{is(u"M02"_s, Outcome::Ignored)});
    // A granted operation opens its window (closed again at once).
    whenModal<QDialog>([](QDialog *w) { w->reject(); });
    // The queued callback rejects the window N2_3 opens, so trigger() returns and the outcome can
    // be read.
    EXPECT_EQ(dispatchedBy(form, [&] { findAction(form, u"N2_3"_s)->trigger(); }),
              QStringList{is(u"N2_3"_s, Outcome::Opened)});
    // An opened operation shows no message.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(dispatchedBy(form, [&] { findAction(form, u"N2_4"_s)->trigger(); }),
              QStringList{is(u"N2_4"_s, Outcome::Refused)});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().text, u"你没有权限"_s);
    EXPECT_EQ(shown.first().title, u"信息提示"_s);
    EXPECT_EQ(shown.first().kind, MessageBox::Kind::Error);
}

TEST_F(MainFormTest, HiddenNodeLeavesTheMenuButItsPageButtonStillOpensIt)
{
    // Hiding the node row removes its menu action but not its dispatch, as the page button below
    // shows.
    shop.db().change(u"UPDATE BASE_DTQX SET fbVisible = 0 WHERE fcNodeId = 'NC_7'"_s);
    ctx.loginName = u"admin"_s;
    TMainForm form(ctx, state);
    EXPECT_EQ(findAction(form, u"NC_7"_s), nullptr);
    // Only the changed row disappears; the neighbouring tools entry keeps its action.
    EXPECT_NE(findAction(form, u"NC_6"_s), nullptr);

    bool opened = false;
    whenModal<TSysBackUpForm>([&](TSysBackUpForm *w) {
        opened = true;
        w->reject();
    });
    const QStringList seen = dispatchedBy(form, [&] {
        QTest::mouseClick(findButton(page(form, u"常用工具"_s), u"数据备份"_s), Qt::LeftButton);
    });
    EXPECT_TRUE(opened);
    // The page button dispatches the hidden node's key and opens it without a permission message.
    EXPECT_EQ(seen, QStringList{is(u"NC_7"_s, Outcome::Opened)});
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(MainFormTest, PagesButtonsAndLinksOpenTheirNodes)
{
    ctx.loginName = u"admin"_s;
    TMainForm form(ctx, state);
    auto *tabs = form.findChild<QTabWidget *>(u"pages"_s);
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    // The tab pages differ from the menu. Member services, system settings and about have no page,
    // and a tools page is added at the end.
    EXPECT_EQ(titles, (QStringList{u"收银管理"_s, u"会员管理"_s, u"员工考勤"_s, u"工资管理"_s,
                                   u"产品管理"_s, u"收支管理"_s, u"积分管理"_s, u"老板决策"_s,
                                   u"基本资料"_s, u"常用工具"_s}));
    EXPECT_EQ(tabs->currentIndex(), 0);

    // One page button: the tab it sits on, its caption and the node key it dispatches.
    struct Case
    {
        const char16_t *page, *caption, *key;
    };
    const Case cases[] = {
        {u"收银管理", u"前台收银", u"N1_1"},
        {u"收银管理", u"消费查询", u"N1_3"},
        {u"收银管理", u"营业日消费报表(按单据)", u"N1_5"},
        {u"收银管理", u"收银员结账报表", u"N1_J"},
        {u"会员管理", u"修改密码", u"N2_5"},
        {u"会员管理", u"会员卡余额余次表", u"N2_H"},
        {u"会员管理", u"会员消费明细表", u"N2_T"},
        {u"员工考勤", u"进出店明细表", u"N4_9"},
        {u"工资管理", u"提成设置", u"N5_9"},
        {u"工资管理", u"员工项目提成报表", u"N5_8"},
        {u"产品管理", u"产品保质到期统计表", u"N6_E"},
        {u"收支管理", u"日常收入汇总报表", u"N7_7"},
        {u"积分管理", u"会员信息", u"N2_1"},
        {u"积分管理", u"兑换现金汇总表", u"N8_9"},
        {u"老板决策", u"利润分析", u"N9_3"},
        {u"老板决策", u"营业业绩报表（店面）", u"N9_C"},
        {u"基本资料", u"供应商", u"NB_4"},
        {u"常用工具", u"顾客预约", u"N3_4"},
    };
    for (const Case &c : cases) {
        const QString caption = QString::fromUtf16(c.caption);
        QWidget *p = page(form, QString::fromUtf16(c.page));
        ASSERT_NE(p, nullptr);
        // The button is found by caption and must also carry the caption as accessible name.
        auto *button = findButton<QPushButton>(p, caption);
        ASSERT_NE(button, nullptr) << caption.toStdString();
        EXPECT_EQ(button->accessibleName(), caption);
        // Nodes whose windows exist open them (closed again at once); the others
        // pass the gate and open nothing yet.
        const QString key = QString::fromUtf16(c.key);
        // The expected outcome depends on whether the dispatcher has a window for the key. The
        // close-at-once callback is queued only when a window will open.
        const bool hasWindow = form.dispatcher().hasWindow(key);
        if (hasWindow)
            whenModal<QDialog>([](QDialog *w) { w->reject(); });
        EXPECT_EQ(dispatchedBy(form, [&] { QTest::mouseClick(button, Qt::LeftButton); }),
                  QStringList{is(key, hasWindow ? Outcome::Opened : Outcome::NotAvailable)})
            << caption.toStdString();
    }
    // Every report of the business range is linked, in key order.
    const QList<QPushButton *> cashier = page(form, u"收银管理"_s)->findChildren<QPushButton *>();
    // findChildren searches recursively, so this counts every push button anywhere on the cashier
    // page.
    EXPECT_EQ(cashier.size(), 7 + 14);
    EXPECT_TRUE(shown.isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(MainFormTest, ReminderPanelPhoneBookAndClock)
{
    // Two phone book rows, expected in the tree in insertion order.
    shop.db().insert(u"INSERT INTO BASE_TEL (NAME, TEL) VALUES (?, ?)"_s,
                     {u"张师傅"_s, u"13800000000"_s});
    shop.db().insert(u"INSERT INTO BASE_TEL (NAME, TEL) VALUES (?, ?)"_s,
                     {u"供货商李"_s, u"021-5555"_s});
    ctx.loginName = u"admin"_s;
    TMainForm form(ctx, state);
    auto *panel = form.findChild<QWidget *>(u"reminderPanel"_s);
    ASSERT_NE(panel, nullptr);

    // Each reminder button dispatches its own node, which has no window yet. Only the phone book
    // button opens one, so its close-at-once callback is queued just before its click.
    QStringList seen = dispatchedBy(form, [&] {
        for (const QString &caption : {u"顾客预约提醒"_s, u"产品库存提醒"_s, u"会员生日提醒"_s,
                                       u"会员余额不足提醒"_s, u"会员卡即将到期提醒"_s})
            QTest::mouseClick(findButton(panel, caption), Qt::LeftButton);
        whenModal<TTelForm>([](TTelForm *w) { w->reject(); });
        QTest::mouseClick(findButton(panel, u"常用电话号码"_s), Qt::LeftButton);
    });
    EXPECT_EQ(seen, (QStringList{
                        is(u"N3_5"_s, Outcome::NotAvailable), is(u"N6_F"_s, Outcome::NotAvailable),
                        is(u"N3_7"_s, Outcome::NotAvailable), is(u"N3_8"_s, Outcome::NotAvailable),
                        is(u"N3_A"_s, Outcome::NotAvailable),
                        is(NodeDispatcher::phoneBookKey(), Outcome::Opened)}));

    auto *phones = form.findChild<QTreeWidget *>(u"phoneBook"_s);
    EXPECT_EQ(phones->headerItem()->text(0), u"联系人"_s);
    // The tree is reloaded explicitly so it holds the rows inserted above.
    form.loadPhoneBook();
    ASSERT_EQ(phones->topLevelItemCount(), 2);
    EXPECT_EQ(phones->topLevelItem(0)->text(0), u"张师傅"_s);
    EXPECT_EQ(phones->topLevelItem(1)->text(0), u"供货商李"_s);

    auto *clock = form.findChild<QLineEdit *>(u"clock"_s);
    EXPECT_TRUE(clock->isReadOnly());
    // The clock shows the fixture clock's time, not the system time.
    EXPECT_EQ(clock->text(), u"2026-12-11 09:30:05"_s);
    // 09:30:05 plus 3600 s is 10:30:05. The wait allows up to 2.5 s for the clock's refresh to
    // show the new time.
    shop.clock().advanceSecs(3600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clock->text() == u"2026-12-11 10:30:05"_s; }, 2500));
}

TEST_F(MainFormTest, SessionSetsCaptionStatusBarAndShopName)
{
    addAccount(u"clerk"_s, u"1234"_s, u"王芳"_s, {});
    {
        // The config file is written before the form is built. Title and Technology go through
        // StrToHex, and the caption below shows them read back as plain text.
        QFile ini(shop.folder().configPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[System]\r\nTitle=" + StrToHex(u"丽人美发"_s).toLatin1() +
                  "\r\nTechnology=" + StrToHex(u"技术支持：本地"_s).toLatin1() + "\r\n");
    }
    TMainForm form(ctx, state);
    ASSERT_TRUE(logIn(form, u"clerk"_s, u"1234"_s));
    EXPECT_EQ(form.windowTitle(), u"丽人美发V5.04   技术支持：本地"_s);
    EXPECT_EQ(state.loginHeading(), u"丽人美发 V5.04"_s);
    // The shop name comes from the shop database rather than from the config file.
    EXPECT_EQ(ctx.shopName, u"我的美发店"_s);
    EXPECT_EQ(statusTexts(form), (QStringList{u"登录用户："_s, u"王芳"_s, u"使用单位："_s,
                                              u"我的美发店"_s, u"IC刷卡请按F12"_s}));
    // The version is written back at every start.
    QFile ini(shop.folder().configPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Checked after the session starts: the config now has a Version line with the program
    // version.
    EXPECT_TRUE(ini.readAll().contains("Version=V5.04"));
}

TEST_F(MainFormTest, AccountWithoutEmployeeWorksUnderItsLoginName)
{
    // admin is linked to no employee; its name must still show and print.
    ASSERT_TRUE(
        LoginService(shop.db()).changePassword(u"admin"_s, u"admin"_s, u"pw"_s, u"pw"_s).ok());
    TMainForm form(ctx, state);
    ASSERT_TRUE(logIn(form, u"admin"_s, u"pw"_s));
    EXPECT_EQ(statusTexts(form).mid(0, 2), (QStringList{u"登录用户："_s, u"admin"_s}));
    // An account linked to no employee shows its login name in the status bar and print context.
    EXPECT_EQ(ctx.printContext().userName, u"admin"_s);

    // A printed list of the session names it as "制表人：".
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"users.pdf"_s);
    // Printing goes to this PDF until the redirect is reset with an empty path right after the
    // dispatch.
    SetPrintListPdfRedirect(pdf);
    whenModal<TSysUserManagerForm>([](TSysUserManagerForm *w) {
        QTest::mouseClick(findButton(w, u"打印"_s), Qt::LeftButton);
        w->reject();
    });
    // NC_1 opens the user manager, whose queued callback prints the list and closes it.
    form.dispatcher().dispatch(u"NC_1"_s, &form);
    SetPrintListPdfRedirect(QString());
    ASSERT_TRUE(QFile::exists(pdf));
    const auto pages = pdfPages(pdf);
    // The PDF exists either way; only its text check needs the external extraction tool.
    if (!pages)
        GTEST_SKIP() << "pdftotext is not installed; the text of the PDF is not checked";
    ASSERT_FALSE(pages->isEmpty());
    QString text = pages->first();
    // Spaces are removed because extracted PDF text can split words with spaces.
    text.remove(u' ');
    EXPECT_TRUE(text.contains(u"制表人：admin制表日期："_s)) << text.toStdString();
}

// F12 anywhere in the main window reads the card on the reader and opens
// its member's details, for an account that may see the member list.
TEST_F(MainFormTest, F12OpensTheMemberOnTheCard)
{
    // Member with card number A1001, balance 350.5 and 120 points.
    shop.db().exec(u"INSERT INTO BASE_KH (BM, CARDNO, NAME, KST, HYCARD, KYE, KJF, KYC) "
                   "VALUES ('7', 'A1001', '李四', '1', 'H1', 350.5, 120, 0)"_s);
    const QString file = SimulatedCardFile::pathIn(shop.folder().root());
    SimulatedCardFile card;
    ASSERT_TRUE(SimulatedCardFile::makeBlank(CardKind::MifareOne, {}, &card));
    // The card carries the same card number, 35050 fen (350.50) and 120 points as the member row.
    ASSERT_TRUE(card.writeMemberInfo({u"A1001"_s, Money::fromFen(35050), 120, {}}).ok());
    ASSERT_TRUE(card.save(file));
    SimulatedMifareReader mifare(file);
    SimulatedSle4442Reader sle(file);
    // The reader uses the simulated contactless reader with a key given as hex text.
    CardReader reader(mifare, sle, {ContactlessMifareReader, u"FFFFFFFFFFFF"_s});
    ctx.cardReader = &reader;
    addAccount(u"clerk"_s, u"1234"_s, u"王芳"_s, {});
    ASSERT_TRUE(
        LoginService(shop.db()).changePassword(u"admin"_s, u"admin"_s, u"pw"_s, u"pw"_s).ok());

    TMainForm form(ctx, state);
    ASSERT_TRUE(logIn(form, u"admin"_s, u"pw"_s));
    // The window must be active for the F12 key click to reach it.
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QString title, name;
    whenModal<TVipInfoAddForm>([&](TVipInfoAddForm *w) {
        title = w->windowTitle();
        // The details form is opened for editing the member whose card number is on the card.
        name = qobject_cast<QLineEdit *>(w->field(u"顾客姓名："_s))->text();
        w->reject();
    });
    QTest::keyClick(&form, Qt::Key_F12);
    EXPECT_EQ(title, u"修改会员信息"_s);
    EXPECT_EQ(name, u"李四"_s);
    EXPECT_TRUE(shown.isEmpty());

    // Without the member list's grant the card is not even read.
    ASSERT_TRUE(card.writeMemberInfo({u"A1001"_s, Money::fromFen(1), 1, {}}).ok());
    ASSERT_TRUE(card.save(file));
    form.hide();
    ASSERT_TRUE(logIn(form, u"clerk"_s, u"1234"_s));
    // Called directly, since the clerk has no member list grant. The call shows the no-permission
    // message and leaves the member's points at 120.
    form.readMemberCard();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().text, NoPermissionMessage());
    EXPECT_EQ(shop.db().scalar(u"SELECT KJF FROM BASE_KH"_s).toInt(), 120);
    // Reset because the reader lives on this test's stack.
    ctx.cardReader = nullptr;
}

TEST_F(MainFormTest, FailedLoginEndsTheSession)
{
    TMainForm form(ctx, state);
    // Quitting at the login window makes startSession fail, and the main window stays hidden with
    // no user set.
    whenModal<TLoginForm>(
        [](TLoginForm *w) { QTest::mouseClick(findButton(w, u"退出"_s), Qt::LeftButton); });
    EXPECT_FALSE(form.startSession());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(ctx.loginName.isEmpty());
}

TEST_F(MainFormTest, HandoverReplacesTheUserOrEndsTheProgram)
{
    addAccount(u"clerk"_s, u"1234"_s, u"王芳"_s, {});
    addAccount(u"boss"_s, u"9"_s, u"赵老板"_s, {});
    TMainForm form(ctx, state);
    ASSERT_TRUE(logIn(form, u"clerk"_s, u"1234"_s));
    form.show();
    // Counts requests to end the program across the two handovers.
    QSignalSpy ended(&form, &TMainForm::programEndRequested);

    // A successful handover replaces the user in ctx and the status bar and shows the window
    // again.
    whenModal<TLoginForm>([&](TLoginForm *w) {
        EXPECT_FALSE(form.isVisible()); // hidden while the next user logs in
        w->findChild<QComboBox *>(u"nameBox"_s)->setCurrentText(u"boss"_s);
        QTest::keyClicks(w->findChild<QLineEdit *>(u"passwordEdit"_s), u"9"_s);
        QTest::mouseClick(findButton(w, u"确认"_s), Qt::LeftButton);
    });
    form.handover();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(ctx.loginName, u"boss"_s);
    EXPECT_EQ(statusTexts(form).value(1), u"赵老板"_s);
    EXPECT_EQ(ended.count(), 0);

    whenModal<TLoginForm>([](TLoginForm *w) {
        auto *edit = w->findChild<QLineEdit *>(u"passwordEdit"_s);
        // Four wrong passwords in one showing end the login, and the handover then asks to end the
        // program.
        for (int i = 0; i < 4; ++i) {
            edit->setText(u"bad"_s);
            QTest::keyClick(edit, Qt::Key_Return);
        }
    });
    form.handover();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(texts().last(), u"出错3次，请重新登陆"_s);
    // The program is ending: no exit dialog any more.
    EXPECT_TRUE(form.close());
}

TEST_F(MainFormTest, ExitDialogDecidesWhetherTheWindowCloses)
{
    ctx.loginName = u"admin"_s;
    TMainForm form(ctx, state);
    form.show();

    // The backup-then-exit choice is preselected. Pressing Quit on the exit dialog cancels the
    // close.
    whenModal<TSysExitForm>([](TSysExitForm *w) {
        EXPECT_EQ(w->windowTitle(), u"系统退出提示"_s);
        EXPECT_TRUE(findButton<QRadioButton>(w, u"数据备份后退出"_s)->isChecked());
        EXPECT_FALSE(findButton<QRadioButton>(w, u"直接退出系统"_s)->isChecked());
        QTest::mouseClick(findButton(w, u"退出"_s), Qt::LeftButton);
    });
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());

    // Choosing direct exit and confirming lets the close go through.
    whenModal<TSysExitForm>([](TSysExitForm *w) {
        findButton<QRadioButton>(w, u"直接退出系统"_s)->setChecked(true);
        QTest::mouseClick(findButton(w, u"确定"_s), Qt::LeftButton);
    });
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainFormTest, BackupBeforeExitNeedsTheBackupGrant)
{
    // The backup window copies the whole database anywhere: the way out is no
    // way around its grant.
    addAccount(u"clerk"_s, u"1"_s, u"王芳"_s, {u"N2_3"_s});
    // The keeper holds only NC_7, the backup node, while the clerk lacks it.
    addAccount(u"keeper"_s, u"2"_s, u"李娜"_s, {u"NC_7"_s});
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted ? "granted" : "not granted");
        shown.clear();
        ctx.loginName = granted ? u"keeper"_s : u"clerk"_s;
        // A new window per pass, so the first pass's refused close does not carry over.
        TMainForm form(ctx, state);
        form.show();

        bool backupShown = false;
        whenModal<TSysExitForm>([&](TSysExitForm *w) {
            // Queued from inside the exit dialog's callback, so it waits for the backup window and
            // not the exit dialog itself.
            whenModal<TSysBackUpForm>([&](TSysBackUpForm *b) {
                backupShown = true;
                b->reject();
            });
            QTest::mouseClick(findButton(w, u"确定"_s), Qt::LeftButton);
        });
        // Backup then exit closes the window only when the backup node is granted. Otherwise the
        // refusal keeps the window open.
        EXPECT_EQ(form.close(), granted);
        EXPECT_EQ(form.isVisible(), !granted);
        EXPECT_EQ(backupShown, granted);
        if (granted) {
            EXPECT_TRUE(shown.isEmpty()) << texts().join(u'|').toStdString();
        } else {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown.first().text, u"你没有权限"_s);
            // Leaving without the backup is still possible.
            whenModal<TSysExitForm>([](TSysExitForm *w) {
                findButton<QRadioButton>(w, u"直接退出系统"_s)->setChecked(true);
                QTest::mouseClick(findButton(w, u"确定"_s), Qt::LeftButton);
            });
            EXPECT_TRUE(form.close());
        }
    }
}

TEST_F(MainFormTest, ToolBarButtonsAndTheSmsProgram)
{
    ctx.loginName = u"admin"_s;
    TMainForm form(ctx, state);
    auto *bar = form.findChild<QToolBar *>(u"toolBar"_s);
    QStringList captions;
    for (QAction *a : bar->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{u"前台收银"_s, u"经营状况"_s, u"会员管理"_s, u"交班管理"_s,
                                     u"锁屏"_s, u"短信群发"_s, u"操作向导"_s}));
    // The lock action's tool button carries its caption as accessible name.
    EXPECT_EQ(bar->widgetForAction(bar->actions().at(4))->accessibleName(), u"锁屏"_s);

    // The cashier and the member list open (and are closed again at once).
    whenModal<QDialog>([](QDialog *w) {
        EXPECT_EQ(w->windowTitle(), u"前台收银"_s);
        w->reject();
        whenModal<QDialog>([](QDialog *list) { list->reject(); });
    });
    EXPECT_EQ(dispatchedBy(form,
                           [&] {
                               bar->actions().at(0)->trigger();
                               bar->actions().at(1)->trigger();
                               bar->actions().at(2)->trigger();
                           }),
              (QStringList{is(u"N1_1"_s, Outcome::Opened), is(u"N1_2"_s, Outcome::NotAvailable),
                           is(u"N2_1"_s, Outcome::Opened)}));

    // The folder holds no SMS program, so starting it fails with a message that names the path it
    // expected.
    const QString dir = shop.path(u"bin"_s);
    form.setProgramDir(dir);
    bar->actions().at(5)->trigger();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().text, u"找不到短信群发程序："_s + dir + u"/tidewell"_s);
    // The tools page's button does the same.
    QTest::mouseClick(findButton(page(form, u"常用工具"_s), u"发送短信"_s), Qt::LeftButton);
    // The tools page button shows the same message again, making two in total.
    EXPECT_EQ(texts().size(), 2);
}
