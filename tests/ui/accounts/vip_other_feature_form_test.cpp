// The card operations window in its nine uses: what each shows, the search
// and the keyboard, what a confirm stores, the prompts it asks, the card
// reader, and the way in from the member list.
#include "devices/card_reader.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"
#include "support/card_holders.h"
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/accounts/cut_item_form.h"
#include "ui/accounts/member_card_read.h"
#include "ui/accounts/vip_other_feature_form.h"
#include "ui/shell/node_dispatcher.h"
#include "ui/shell/shell_state.h"
#include "ui/widgets/admin_pwd_check_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::findButton;
using test::whenModal;

// Fixture with card types and two holders: A1001 in use, with a password and a times entry, and
// B2001 lost. Every loop case builds its own OpsShop, so a change stored by one case is never seen
// by the next.
struct OpsShop : test::WindowFixture
{
    OpsShop()
    {
        // These card types are what the type-change combo lists and what the holders' H1 and the
        // stored H2 refer to.
        test::AddCardTypes(db());
        // 林晓: A1001 in use, 320.50, password 6688; 周敏: B2001 lost.
        test::AddCardHolder(db(), shop.clock(),
                            {u"101"_s,
                             u"A1001"_s,
                             u"林晓"_s,
                             u"H1"_s,
                             Money::fromFen(32050),
                             88,
                             u"1"_s,
                             u"6688"_s,
                             {{u"F1"_s, 7}}});
        // The second holder gets no password or times entries. Its status is "2", the same value a
        // loss report later stores for A1001.
        test::AddCardHolder(
            db(), shop.clock(),
            {u"102"_s, u"B2001"_s, u"周敏"_s, u"H1"_s, Money::fromYuan(15), 0, u"2"_s});
    }

    // The column name is spliced into the SQL with arg, so it must be a literal column name, while
    // the member code is passed as a bound parameter. The cancellation test reads an empty NAME as
    // the row being gone.
    QString column(const QString &code, const QString &name)
    {
        return db().scalar(u"SELECT %1 FROM BASE_KH WHERE BM = ?"_s.arg(name), {code}).toString();
    }
    // Counts KHCARD_LOG rows under one KST code. Each confirm case expects exactly one row under
    // the code its use writes.
    int logRows(int code)
    {
        return db().scalar(u"SELECT COUNT(*) FROM KHCARD_LOG WHERE KST = ?"_s, {code}).toInt();
    }
};

// The key clicks and focus checks that follow need the window active. An ASSERT inside a void
// helper only returns from the helper, not from the calling test.
void open(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Fails the test without stopping it when the label has no QLineEdit, and returns an empty string
// then, so the caller's comparison still runs.
QString text(TVIPOtherFeatureForm &form, const QString &label)
{
    auto *e = qobject_cast<QLineEdit *>(form.field(label));
    EXPECT_NE(e, nullptr) << label.toStdString();
    return e ? e->text() : QString();
}

// Same lookup as text(), but hands back the widget for typing, focus and selection checks.
QLineEdit *edit(TVIPOtherFeatureForm &form, const QString &label)
{
    auto *e = qobject_cast<QLineEdit *>(form.field(label));
    EXPECT_NE(e, nullptr) << label.toStdString();
    return e;
}

// Types a card number and presses Enter, as the front desk does.
void searchByKeyboard(TVIPOtherFeatureForm &form, const QString &cardNo)
{
    QLineEdit *box = edit(form, u"会员卡号："_s);
    box->setFocus();
    // Clearing first keeps a number left by an earlier search from being prefixed to the typed
    // one.
    box->clear();
    QTest::keyClicks(box, cardNo);
    // Return is what starts the search; the tests never click a search button.
    QTest::keyClick(box, Qt::Key_Return);
}

bool visible(TVIPOtherFeatureForm &form, const QString &label)
{
    // isVisibleTo judges visibility relative to the form itself. A label the form has no field for
    // counts as not shown.
    QWidget *w = form.field(label);
    return w && w->isVisibleTo(&form);
}

} // namespace

TEST(TVIPOtherFeatureForm, EachUseShowsItsOwnFieldsAndConfirmButton)
{
    // Member and card details that every one of the nine uses shows.
    const QStringList always = {u"会员姓名："_s, u"电话号码："_s, u"会员性别："_s, u"身份证号："_s,
                                u"会员积分："_s, u"登记日期："_s, u"卡名称："_s,   u"卡余额："_s};
    struct Case
    {
        CardUse use;
        QStringList own;    // besides those always shown
        QString firstField; // where a found member moves the focus; empty: the confirm button
    };
    // The status pair is shared by replacement, cancellation, loss report and activation.
    const QStringList status = {u"卡状态："_s, u"卡余次："_s};
    const Case cases[] = {
        {CardUse::PasswordChange, {u"原密码："_s, u"新密码："_s, u"确认密码："_s}, u"原密码："_s},
        {CardUse::Replacement, status + QStringList{u"新会员卡号："_s}, u"新会员卡号："_s},
        {CardUse::Cancellation, status, {}},
        {CardUse::LossReport, status, {}},
        {CardUse::Activation, status, {}},
        {CardUse::BalanceEnquiry, {}, {}},
        {CardUse::Renewal, {u"有效期到:"_s, u"起始日期："_s, u"续期："_s}, u"起始日期："_s},
        {CardUse::PasswordClearing, {}, {}},
        {CardUse::TypeChange, {u"卡类型："_s, u"有效期:"_s, u"变更为卡："_s}, u"变更为卡："_s},
    };
    // Union of every use's own fields; each must be visible exactly when the case lists it in own.
    const QStringList everyOwn = {u"卡状态："_s,  u"卡余次："_s,   u"原密码："_s,
                                  u"新密码："_s,  u"确认密码："_s, u"新会员卡号："_s,
                                  u"有效期到:"_s, u"起始日期："_s, u"续期："_s,
                                  u"卡类型："_s,  u"有效期:"_s,    u"变更为卡："_s};
    for (const Case &c : cases) {
        const CardUseInfo &info = CardOperations::info(c.use);
        SCOPED_TRACE(info.caption.toStdString());
        OpsShop s;
        TVIPOtherFeatureForm form(s.ctx, c.use);
        open(form);
        EXPECT_EQ(form.windowTitle(), info.caption);
        for (const QString &label : always)
            EXPECT_TRUE(visible(form, label)) << label.toStdString();
        for (const QString &label : everyOwn)
            EXPECT_EQ(visible(form, label), c.own.contains(label)) << label.toStdString();
        // No reader at this desk.
        EXPECT_FALSE(findButton<QPushButton>(&form, u"IC读卡(F12)"_s)->isEnabled());

        // The confirm button is matched by its text against the use's confirm caption. It stays
        // null when the caption is empty, and the later checks on it are skipped.
        QPushButton *confirm = nullptr;
        for (QPushButton *b : form.findChildren<QPushButton *>()) {
            if (b->text() == info.confirmCaption)
                confirm = b;
        }
        if (info.confirmCaption.isEmpty()) {
            // The enquiry only shows: 查询, IC读卡 and 退出.
            EXPECT_EQ(form.findChildren<QPushButton *>().size(), 3);
        } else {
            ASSERT_NE(confirm, nullptr);
            // Before any member is found, confirm is disabled.
            EXPECT_FALSE(confirm->isEnabled());
        }

        // Enter on the card number finds the member and moves on.
        const QString cardNo = c.use == CardUse::Activation ? u"B2001"_s : u"A1001"_s;
        // Activation only finds a lost card, so it searches B2001; every other use searches the
        // card in use.
        searchByKeyboard(form, cardNo);
        ASSERT_TRUE(form.holder());
        EXPECT_EQ(text(form, u"会员姓名："_s),
                  c.use == CardUse::Activation ? u"周敏"_s : u"林晓"_s);
        if (confirm) {
            EXPECT_TRUE(confirm->isEnabled());
        }
        // Date edits and combos pass focus to an inner child, so focus on a descendant of the
        // first field also counts.
        QWidget *focused = QApplication::focusWidget();
        if (!c.firstField.isEmpty()) {
            QWidget *first = form.field(c.firstField);
            EXPECT_TRUE(focused == first || (first && first->isAncestorOf(focused)))
                << (focused ? focused->accessibleName().toStdString() : "nothing");
        } else if (confirm) {
            EXPECT_EQ(focused, confirm);
        }
        // A successful search shows no message box at all. s.boxes records every box as
        // "kind:text".
        EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u'|').toStdString();
    }
}

TEST(TVIPOtherFeatureForm, ShowsTheMemberFoundAndRefusesTheOthers)
{
    OpsShop s;
    TVIPOtherFeatureForm form(s.ctx, CardUse::LossReport);
    open(form);
    searchByKeyboard(form, u"A1001"_s);
    EXPECT_EQ(text(form, u"会员姓名："_s), u"林晓"_s);
    EXPECT_EQ(text(form, u"电话号码："_s), u"13900139000"_s);
    EXPECT_EQ(text(form, u"会员性别："_s), u"女"_s);
    EXPECT_EQ(text(form, u"身份证号："_s), u"330100199001011234"_s);
    EXPECT_EQ(text(form, u"会员积分："_s), u"88"_s);
    EXPECT_EQ(text(form, u"登记日期："_s), u"2026-01-02 10:00:00"_s);
    EXPECT_EQ(text(form, u"卡名称："_s), u"金卡"_s);
    EXPECT_EQ(text(form, u"卡余额："_s), u"320.50"_s);
    EXPECT_EQ(text(form, u"卡状态："_s), u"正常"_s);
    EXPECT_EQ(text(form, u"卡余次："_s), u"7"_s);
    QPushButton *confirm = findButton<QPushButton>(&form, u"挂失"_s);
    EXPECT_TRUE(confirm->isEnabled());

    // A number typed over the one found is not that member any more.
    QTest::keyClick(edit(form, u"会员卡号："_s), Qt::Key_Backspace);
    // One Backspace edits the found number: the holder is dropped, confirm is disabled and the
    // details are cleared.
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_TRUE(text(form, u"会员姓名："_s).isEmpty());

    // A lost card is no card in use: refused, nothing shown, the number
    // selected for the next try.
    searchByKeyboard(form, u"B2001"_s);
    // B2001 is stored as lost, so a use that needs a card in use reports it as not existing.
    EXPECT_EQ(s.boxes.shown, QStringList{u"error:此会员不存在"_s});
    EXPECT_EQ(s.boxes.titles, QStringList{u"信息提示"_s});
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_FALSE(form.holder());
    EXPECT_TRUE(edit(form, u"会员卡号："_s)->hasFocus());
    // The whole number is left selected, so typing the next try replaces it.
    EXPECT_EQ(edit(form, u"会员卡号："_s)->selectedText(), u"B2001"_s);

    // Activation finds only a lost card.
    TVIPOtherFeatureForm activation(s.ctx, CardUse::Activation);
    open(activation);
    // Cleared so that only the activation search's message is compared.
    s.boxes.shown.clear();
    searchByKeyboard(activation, u"A1001"_s);
    EXPECT_EQ(s.boxes.shown, QStringList{u"error:此会员不存在或已启用无需激活"_s});
}

// A confirm from the keyboard: Enter after Enter, the success message after
// the change is stored, and the window closed.
TEST(TVIPOtherFeatureForm, ConfirmStoresTheChangeAndCloses)
{
    struct Case
    {
        CardUse use;
        QString cardNo;
        std::function<void(TVIPOtherFeatureForm &)> fill; // focus is on the first field
        std::function<void(OpsShop &)> check;
    };
    const Case cases[] = {
        {CardUse::PasswordChange, u"A1001"_s,
         [](TVIPOtherFeatureForm &f) {
             // Old, new and confirm password, each followed by Return. Return moves focus to the
             // next field, and on the last field it confirms.
             for (const QString &typed : {u"6688"_s, u"2468"_s, u"2468"_s}) {
                 QTest::keyClicks(QApplication::focusWidget(), typed);
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             }
             // The third Return has already stored the change and closed the window.
             EXPECT_FALSE(f.isVisible());
         },
         [](OpsShop &s) {
             EXPECT_TRUE(MemberService(s.db(), s.shop.clock())
                             .verifyCardPassword(u"A1001"_s, u"2468"_s)
                             .ok());
         }},
        {CardUse::Replacement, u"B2001"_s,
         [](TVIPOtherFeatureForm &) {
             // The replacement's first field is the new card number, so the number typed here goes
             // straight into it.
             QTest::keyClicks(QApplication::focusWidget(), u"N9001"_s);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         [](OpsShop &s) {
             EXPECT_EQ(s.column(u"102"_s, u"CARDNO"_s), u"N9001"_s);
             EXPECT_EQ(s.logRows(2), 1);
         }},
        {CardUse::LossReport, u"A1001"_s,
         [](TVIPOtherFeatureForm &) {
             // With no first field, focus sits on the confirm button, so Return presses it.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         [](OpsShop &s) {
             EXPECT_EQ(s.column(u"101"_s, u"KST"_s), u"2"_s);
             EXPECT_EQ(s.logRows(6), 1);
         }},
        {CardUse::Activation, u"B2001"_s,
         [](TVIPOtherFeatureForm &) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         [](OpsShop &s) {
             EXPECT_EQ(s.column(u"102"_s, u"KST"_s), u"1"_s);
             EXPECT_EQ(s.logRows(7), 1);
         }},
        {CardUse::Renewal, u"A1001"_s,
         [](TVIPOtherFeatureForm &f) {
             // Traced: start 2011-03-01 plus 12 months gives the expiry 2012-03-01 checked below.
             qobject_cast<QDateEdit *>(f.field(u"起始日期："_s))->setDate(QDate(2011, 3, 1));
             auto *months = qobject_cast<QSpinBox *>(f.field(u"续期："_s));
             months->setValue(12);
             // Return has to reach the spin box for the confirm to fire from the keyboard.
             months->setFocus();
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             // Searched again before it closes: the new expiry is shown.
             EXPECT_EQ(qobject_cast<QLineEdit *>(f.field(u"有效期到:"_s))->text(), u"2012-03-01"_s);
         },
         [](OpsShop &s) {
             EXPECT_EQ(s.column(u"101"_s, u"VM"_s), u"12"_s);
             // The start date is stored as KKDATE with a midnight time.
             EXPECT_EQ(s.column(u"101"_s, u"KKDATE"_s), u"2011-03-01 00:00:00"_s);
             EXPECT_EQ(s.logRows(11), 1);
         }},
        {CardUse::TypeChange, u"A1001"_s,
         [](TVIPOtherFeatureForm &f) {
             auto *types = qobject_cast<QComboBox *>(f.field(u"变更为卡："_s));
             // The enabled types, the first one chosen; the one no longer
             // offered is not among them.
             EXPECT_EQ(types->currentIndex(), 0);
             QStringList names;
             for (int i = 0; i < types->count(); ++i)
                 names << types->itemText(i);
             // Exactly four enabled types, in this order.
             EXPECT_EQ(names, (QStringList{u"金卡"_s, u"钻石卡"_s, u"十次卡"_s, u"折扣卡"_s}));
             types->setCurrentIndex(types->findText(u"钻石卡"_s));
             QTest::keyClick(types, Qt::Key_Return);
         },
         [](OpsShop &s) {
             EXPECT_EQ(s.column(u"101"_s, u"HYCARD"_s), u"H2"_s);
             // After a type change VM is 0, whereas a renewal of 12 months stores 12.
             EXPECT_EQ(s.column(u"101"_s, u"VM"_s), u"0"_s);
             EXPECT_EQ(s.logRows(10), 1);
         }},
    };
    for (const Case &c : cases) {
        const CardUseInfo &info = CardOperations::info(c.use);
        SCOPED_TRACE(info.caption.toStdString());
        OpsShop s;
        TVIPOtherFeatureForm form(s.ctx, c.use);
        open(form);
        searchByKeyboard(form, c.cardNo);
        ASSERT_TRUE(form.holder());
        c.fill(form);
        // Exactly one box: "info:" followed by the use's success text.
        EXPECT_EQ(s.boxes.shown, QStringList{u"info:"_s + info.successText});
        EXPECT_FALSE(form.isVisible());
        // A stored change closes the dialog as accepted.
        EXPECT_EQ(form.result(), QDialog::Accepted);
        c.check(s);
    }
}

TEST(TVIPOtherFeatureForm, ARefusedConfirmKeepsTheWindowOnTheFieldToCorrect)
{
    OpsShop s;
    TVIPOtherFeatureForm form(s.ctx, CardUse::PasswordChange);
    open(form);
    searchByKeyboard(form, u"A1001"_s);
    edit(form, u"原密码："_s)->setText(u"6688"_s);
    edit(form, u"新密码："_s)->setText(u"1111"_s);
    edit(form, u"确认密码："_s)->setText(u"2222"_s);
    QTest::mouseClick(findButton<QPushButton>(&form, u"修改"_s), Qt::LeftButton);
    // The old password is right but the two new ones differ, so the mismatch is reported and focus
    // goes to the confirmation field.
    EXPECT_EQ(s.boxes.shown, QStringList{u"error:两次密码输入不一致"_s});
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(edit(form, u"确认密码："_s)->hasFocus());

    s.boxes.shown.clear();
    edit(form, u"原密码："_s)->setText(u"0000"_s);
    // The new passwords still differ here, yet the message is about the old password. So the old
    // password is checked before the two new ones are compared.
    QTest::mouseClick(findButton<QPushButton>(&form, u"修改"_s), Qt::LeftButton);
    EXPECT_EQ(s.boxes.shown, QStringList{u"error:原密码验证失败"_s});
    EXPECT_TRUE(edit(form, u"原密码："_s)->hasFocus());
    // Neither refused confirm changed the stored password.
    EXPECT_TRUE(
        MemberService(s.db(), s.shop.clock()).verifyCardPassword(u"A1001"_s, u"6688"_s).ok());

    TVIPOtherFeatureForm replacement(s.ctx, CardUse::Replacement);
    open(replacement);
    searchByKeyboard(replacement, u"A1001"_s);
    s.boxes.shown.clear();
    // Confirming a replacement with no new card number is refused, and focus goes to that field.
    QTest::mouseClick(findButton<QPushButton>(&replacement, u"补卡"_s), Qt::LeftButton);
    EXPECT_EQ(s.boxes.shown, QStringList{u"error:请刷卡或录入卡号"_s});
    EXPECT_TRUE(edit(replacement, u"新会员卡号："_s)->hasFocus());
}

// "销卡" asks first and closes either way; only Yes removes the member.
TEST(TVIPOtherFeatureForm, CancellationAsksFirstAndClosesEitherWay)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        OpsShop s;
        // The third argument opens the window directly on that card's member, with no search.
        TVIPOtherFeatureForm form(s.ctx, CardUse::Cancellation, u"A1001"_s);
        open(form);
        ASSERT_TRUE(form.holder());
        // The queued answer is given to the ask box when it appears.
        s.boxes.answers = {yes};
        QTest::mouseClick(findButton<QPushButton>(&form, u"销卡"_s), Qt::LeftButton);
        QStringList expected{u"ask:是否删除这条记录"_s};
        if (yes)
            expected << u"info:会员卡销卡成功"_s;
        EXPECT_EQ(s.boxes.shown, expected);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), yes ? QDialog::Accepted : QDialog::Rejected);
        // An empty NAME means the member row was removed; after No it is still there.
        EXPECT_EQ(s.column(u"101"_s, u"NAME"_s).isEmpty(), yes);
        EXPECT_EQ(s.logRows(3), yes ? 1 : 0);
    }
}

// Clearing a password takes an administrator's password; without it nothing
// changes.
TEST(TVIPOtherFeatureForm, PasswordClearingAsksForTheAdministrator)
{
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given ? "given" : "not given");
        OpsShop s;
        TVIPOtherFeatureForm form(s.ctx, CardUse::PasswordClearing, u"A1001"_s);
        open(form);
        bool asked = false;
        // The handler runs when the prompt opens modally, inside the click below, before that
        // click returns.
        whenModal<TAdminPwdCheckForm>([&](TAdminPwdCheckForm *prompt) {
            asked = true;
            if (given) {
                QTest::keyClicks(prompt->passwordEdit(), u"admin"_s);
                QTest::keyClick(prompt->passwordEdit(), Qt::Key_Return);
            } else {
                // Leaving the prompt with its exit button stands for not giving the password.
                QTest::mouseClick(findButton(prompt, u"退出"_s), Qt::LeftButton);
            }
        });
        QTest::mouseClick(findButton<QPushButton>(&form, u"清除"_s), Qt::LeftButton);
        EXPECT_TRUE(asked);
        EXPECT_EQ(s.boxes.shown, given ? QStringList{u"info:会员卡密码清除成功"_s} : QStringList{});
        // Without the administrator password the window stays open.
        EXPECT_EQ(form.isVisible(), !given);
        // An empty password verifies only after a clearing.
        EXPECT_EQ(
            MemberService(s.db(), s.shop.clock()).verifyCardPassword(u"A1001"_s, QString()).ok(),
            given);
    }
}

// "IC读卡(F12)" and F12 find the member of the card on the reader; without a
// reader F12 says so.
TEST(TVIPOtherFeatureForm, TheCardOnTheReaderFindsItsMember)
{
    OpsShop s;
    const QString file = SimulatedCardFile::pathIn(s.shop.folder().root());
    SimulatedMifareReader mifare(file);
    SimulatedSle4442Reader sle(file);
    // The reader is built on the two simulated readers that share one card file, with the same key
    // string the blank card is made with.
    CardReader reader(mifare, sle, {ContactlessMifareReader, u"FFFFFFFFFFFF"_s});
    SimulatedCardFile card;
    ASSERT_TRUE(SimulatedCardFile::makeBlank(CardKind::MifareOne, u"FFFFFFFFFFFF"_s, &card));
    // The card carries A1001 and the balance stored for it in the database.
    ASSERT_TRUE(card.writeMemberInfo({u"A1001"_s, Money::fromFen(32050), 88, {}}).ok());
    ASSERT_TRUE(card.save(file));

    {
        TVIPOtherFeatureForm form(s.ctx, CardUse::BalanceEnquiry);
        open(form);
        QTest::keyClick(&form, Qt::Key_F12);
        // With no reader, F12 shows an info box instead of finding anyone.
        EXPECT_EQ(s.boxes.shown, QStringList{u"info:"_s + NoCardReaderText()});
        EXPECT_FALSE(form.holder());
    }
    s.boxes.shown.clear();
    // Forms created from now on see the reader, so their read button is enabled.
    s.ctx.cardReader = &reader;
    for (const bool byKey : {true, false}) {
        TVIPOtherFeatureForm form(s.ctx, CardUse::BalanceEnquiry);
        open(form);
        QPushButton *read = findButton<QPushButton>(&form, u"IC读卡(F12)"_s);
        EXPECT_TRUE(read->isEnabled());
        if (byKey)
            QTest::keyClick(&form, Qt::Key_F12);
        else
            QTest::mouseClick(read, Qt::LeftButton);
        ASSERT_TRUE(form.holder());
        // The card number is filled in from the card, then searched like a typed one.
        EXPECT_EQ(edit(form, u"会员卡号："_s)->text(), u"A1001"_s);
        EXPECT_EQ(text(form, u"卡余额："_s), u"320.50"_s);
        EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u'|').toStdString();
    }
}

// From the member list: each card operation opens on the member chosen there,
// and the list shows the change afterwards.
TEST(TVIPOtherFeatureForm, OpensFromTheMemberListOnTheMemberChosen)
{
    OpsShop s;
    ShellState state;
    NodeDispatcher dispatcher(s.ctx, state);
    // Every card use has a node key the dispatcher can open.
    for (const CardUseInfo &info : CardOperations::uses())
        EXPECT_TRUE(dispatcher.hasWindow(info.nodeKey)) << info.nodeKey.toStdString();

    bool listed = false;
    // The outer handler drives the member list; the nested handler drives the card window that the
    // list opens.
    whenModal<TCutItemForm>([&](TCutItemForm *list) {
        listed = true;
        const int row = list->model()->findRow(u"BM", u"101"_s);
        ASSERT_GE(row, 0);
        // The selected row decides which member the card window opens on.
        list->grid()->setCurrentIndex(list->model()->index(row, 0));
        bool opened = false;
        whenModal<TVIPOtherFeatureForm>([&](TVIPOtherFeatureForm *form) {
            opened = true;
            EXPECT_EQ(form->use(), CardUse::LossReport);
            EXPECT_TRUE(form->holder());
            EXPECT_EQ(text(*form, u"会员姓名："_s), u"林晓"_s);
            // Confirming from inside the nested handler lets the list's click return, so the list
            // can be checked afterwards.
            QTest::mouseClick(findButton<QPushButton>(form, u"挂失"_s), Qt::LeftButton);
        });
        QPushButton *loss = findButton<QPushButton>(list, u"挂失"_s);
        ASSERT_TRUE(loss->isEnabled());
        QTest::mouseClick(loss, Qt::LeftButton);
        EXPECT_TRUE(opened);
        const int after = list->model()->findRow(u"BM", u"101"_s);
        // Column 5 of the refreshed list shows the card as lost.
        EXPECT_EQ(list->model()->text(after, 5), u"挂失"_s);
        QTest::mouseClick(findButton(list, u"退出"_s), Qt::LeftButton);
    });
    // N2_1 opens the member list; both handlers run before dispatch returns.
    EXPECT_EQ(dispatcher.dispatch(u"N2_1"_s, nullptr), NodeDispatcher::Outcome::Opened);
    EXPECT_TRUE(listed);
    // Over the whole flow, the only box shown is the loss report's success message.
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:会员卡挂失成功"_s});
    EXPECT_EQ(s.column(u"101"_s, u"KST"_s), u"2"_s);
}
