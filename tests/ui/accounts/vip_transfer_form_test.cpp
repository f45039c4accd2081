// "会员转帐": the two searches and what each opens, the transfer from the
// keyboard with the paying card's password, the refusals, the desk with a
// chip card reader, and the way in from the member list.
#include "core/accounts/member_service.h"
#include "devices/card_reader.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"
#include "support/card_holders.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/accounts/cut_item_form.h"
#include "ui/accounts/vip_transfer_form.h"
#include "ui/shell/node_dispatcher.h"
#include "ui/shell/shell_state.h"
#include "ui/widgets/kh_pwd_check_form.h"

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
using Side = TVIPTransferForm::Side;

// A 300 on a 金卡 with password 6688, B 50 on a 钻石卡 without one, C a
// counted card, L a lost card.
struct TransferShop : test::WindowFixture
{
    TransferShop()
    {
        test::AddCardTypes(db());
        test::AddCardHolder(
            db(), shop.clock(),
            {u"1"_s, u"A"_s, u"林晓"_s, u"H1"_s, Money::fromYuan(300), 0, u"1"_s, u"6688"_s});
        test::AddCardHolder(db(), shop.clock(),
                            {u"2"_s, u"B"_s, u"周敏"_s, u"H2"_s, Money::fromYuan(50)});
        test::AddCardHolder(db(), shop.clock(), {u"3"_s, u"C"_s, u"王五"_s, u"H3"_s});
        test::AddCardHolder(db(), shop.clock(),
                            {u"4"_s, u"L"_s, u"赵六"_s, u"H1"_s, Money::fromYuan(40), 0, u"2"_s});
    }
    // Reads KYE straight from BASE_KH, so the checks see the stored balance and not what the form
    // displays.
    Money balance(const QString &cardNo)
    {
        return Money::fromDb(db().scalar(u"SELECT KYE FROM BASE_KH WHERE CARDNO = ?"_s, {cardNo}));
    }
    // Counts KHCARD_LOG rows with KST 8 or 9. The first test expects a successful transfer to
    // raise this from 0 to 2.
    int transferRows()
    {
        return db().scalar(u"SELECT COUNT(*) FROM KHCARD_LOG WHERE KST IN (8, 9)"_s).toInt();
    }
};

// Asserts that the window became active, because later checks read hasFocus and focusWidget. A
// failed ASSERT here returns only from this helper, so the test goes on with the failure recorded.
void open(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Focuses and clears the box first, so a number left from an earlier search is not appended to.
// Return is the key that starts the search.
void typeAndEnter(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

// The receiving side opens once the paying card is found, "转账" once the
// receiving card is; the paying card needs its password.
TEST(TVIPTransferForm, TransfersFromTheKeyboardWithThePayingCardsPassword)
{
    TransferShop s;
    TVIPTransferForm form(s.ctx);
    open(form);
    EXPECT_EQ(form.windowTitle(), u"会员转帐"_s);
    // The receiving box starts disabled and stays so until a paying search succeeds, as the checks
    // below show.
    QLineEdit *paying = form.cardNoEdit(Side::Paying);
    QLineEdit *receiving = form.cardNoEdit(Side::Receiving);
    EXPECT_EQ(paying->accessibleName(), u"会员卡号："_s);
    EXPECT_EQ(receiving->accessibleName(), u"转入卡号："_s);
    EXPECT_TRUE(paying->hasFocus());
    EXPECT_FALSE(receiving->isEnabled());
    EXPECT_FALSE(form.transferButton()->isEnabled());
    EXPECT_EQ(form.transferButton()->text(), u"转账"_s);

    // The phone, ID number and registration date checked here are not in the constructor's
    // arguments; they come from what AddCardHolder stores.
    typeAndEnter(paying, u"A"_s);
    EXPECT_EQ(form.shown(Side::Paying, u"会员姓名："_s)->text(), u"林晓"_s);
    EXPECT_EQ(form.shown(Side::Paying, u"电话号码："_s)->text(), u"13900139000"_s);
    EXPECT_EQ(form.shown(Side::Paying, u"身份证号："_s)->text(), u"330100199001011234"_s);
    EXPECT_EQ(form.shown(Side::Paying, u"登记日期："_s)->text(), u"2026-01-02 10:00:00"_s);
    EXPECT_EQ(form.shown(Side::Paying, u"卡名称："_s)->text(), u"金卡"_s);
    EXPECT_EQ(form.shown(Side::Paying, u"卡余额："_s)->text(), u"300.00"_s);
    EXPECT_TRUE(receiving->isEnabled());
    EXPECT_TRUE(receiving->hasFocus());
    EXPECT_FALSE(form.transferButton()->isEnabled());

    QTest::keyClicks(receiving, u"B"_s);
    QTest::keyClick(receiving, Qt::Key_Return);
    EXPECT_EQ(form.shown(Side::Receiving, u"会员姓名："_s)->text(), u"周敏"_s);
    EXPECT_EQ(form.shown(Side::Receiving, u"卡余额："_s)->text(), u"50.00"_s);
    EXPECT_TRUE(form.transferButton()->isEnabled());
    // A QSpinBox hands focus to its inner line edit, so the check also accepts a child of the
    // amount box.
    QWidget *focused = QApplication::focusWidget();
    EXPECT_TRUE(focused == form.amountBox() || form.amountBox()->isAncestorOf(focused));

    // A wrong password keeps the prompt; 退出 leaves everything as it was.
    bool asked = false;
    // whenModal must be registered before the action that opens the prompt, since the prompt runs
    // modally and blocks until it closes.
    whenModal<TKHPwdCheckForm>([&](TKHPwdCheckForm *prompt) {
        asked = true;
        QTest::keyClicks(prompt->passwordEdit(), u"1111"_s);
        QTest::keyClick(prompt->passwordEdit(), Qt::Key_Return);
        QTest::mouseClick(findButton(prompt, u"退出"_s), Qt::LeftButton);
    });
    // Return in the amount box starts the transfer just as 转账 does. The wrong password followed by
    // 退出 leaves a single error, A still at 300 and no log rows.
    QTest::keyClicks(QApplication::focusWidget(), u"120"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(asked);
    EXPECT_EQ(s.boxes.shown, QStringList{u"error:会员卡密码错误"_s});
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(s.balance(u"A"_s), Money::fromYuan(300));
    EXPECT_EQ(s.transferRows(), 0);

    // The right one moves the money and closes.
    s.boxes.shown.clear();
    whenModal<TKHPwdCheckForm>([&](TKHPwdCheckForm *prompt) {
        QTest::keyClicks(prompt->passwordEdit(), u"6688"_s);
        QTest::keyClick(prompt->passwordEdit(), Qt::Key_Return);
    });
    // The 120 typed earlier is still in the amount box, so A goes from 300 to 180 and B from 50 to
    // 170.
    QTest::mouseClick(form.transferButton(), Qt::LeftButton);
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:转账成功"_s});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(s.balance(u"A"_s), Money::fromYuan(180));
    EXPECT_EQ(s.balance(u"B"_s), Money::fromYuan(170));
    EXPECT_EQ(s.transferRows(), 2);
}

TEST(TVIPTransferForm, RefusalsShowTheirMessageAndMoveNothing)
{
    // receivingOpen and transferOpen are the enabled states expected after the searches. The
    // amount is only used when transferOpen is set.
    struct Case
    {
        const char *name;
        QString from, to;
        int amount;
        QString message;
        bool receivingOpen; // after the searches
        bool transferOpen;
    };
    // The first three cases are refused at the paying search and the next two at the receiving
    // one. The last three are refused only on 转账; 51 exceeds B's 50, which the message quotes as
    // 50.00.
    const Case cases[] = {
        {"from a counted card", u"C"_s, {}, 0, u"error:只有储值卡能转账"_s, false, false},
        {"from a lost card", u"L"_s, {}, 0, u"error:会员已挂失，无法转账"_s, false, false},
        {"from nobody", u"X"_s, {}, 0, u"error:此会员不存在"_s, false, false},
        {"to a counted card", u"B"_s, u"C"_s, 0, u"error:计次卡不能转账"_s, true, false},
        {"to a lost card", u"B"_s, u"L"_s, 0, u"error:会员已挂失，无法转账"_s, true, false},
        {"to itself", u"B"_s, u"B"_s, 10, u"error:会员卡不能给自己转账"_s, true, true},
        {"nothing", u"B"_s, u"A"_s, 0, u"error:转款金额必须大于0"_s, true, true},
        {"more than the card holds", u"B"_s, u"A"_s, 51,
         u"error:转款金额不能大于转出卡的余额（50.00元）"_s, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh shop and form for each case, so one refusal cannot leave state behind for the
        // next.
        TransferShop s;
        TVIPTransferForm form(s.ctx);
        open(form);
        typeAndEnter(form.cardNoEdit(Side::Paying), c.from);
        if (!c.to.isEmpty())
            typeAndEnter(form.cardNoEdit(Side::Receiving), c.to);
        EXPECT_EQ(form.cardNoEdit(Side::Receiving)->isEnabled(), c.receivingOpen);
        EXPECT_EQ(form.transferButton()->isEnabled(), c.transferOpen);
        if (c.transferOpen) {
            form.amountBox()->setValue(c.amount);
            QTest::mouseClick(form.transferButton(), Qt::LeftButton);
        }
        EXPECT_EQ(s.boxes.shown, QStringList{c.message});
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(s.balance(u"A"_s), Money::fromYuan(300));
        EXPECT_EQ(s.balance(u"B"_s), Money::fromYuan(50));
        EXPECT_EQ(s.transferRows(), 0);
    }

    // A paying number changed after its search closes the receiving side again.
    TransferShop s;
    TVIPTransferForm form(s.ctx);
    open(form);
    typeAndEnter(form.cardNoEdit(Side::Paying), u"B"_s);
    typeAndEnter(form.cardNoEdit(Side::Receiving), u"A"_s);
    ASSERT_TRUE(form.transferButton()->isEnabled());
    // keyClicks appends X, making "BX", with no Return. Editing alone clears the paying details
    // and closes the receiving side.
    QTest::keyClicks(form.cardNoEdit(Side::Paying), u"X"_s);
    EXPECT_FALSE(form.cardNoEdit(Side::Receiving)->isEnabled());
    EXPECT_FALSE(form.transferButton()->isEnabled());
    EXPECT_TRUE(form.shown(Side::Paying, u"会员姓名："_s)->text().isEmpty());
}

// The cards hold their balance: at a desk with a chip card reader the window
// says so on opening and transfers nothing.
TEST(TVIPTransferForm, ADeskWithAChipCardReaderCannotTransfer)
{
    TransferShop s;
    // Both simulated readers share one card file inside the shop folder. The CardReader is built
    // over them as a contactless reader with the given key.
    const QString file = SimulatedCardFile::pathIn(s.shop.folder().root());
    SimulatedMifareReader mifare(file);
    SimulatedSle4442Reader sle(file);
    CardReader reader(mifare, sle, {ContactlessMifareReader, u"FFFFFFFFFFFF"_s});
    s.ctx.cardReader = &reader;
    // The form is opened preloaded with card B. The warning appears on opening, before any search.
    TVIPTransferForm form(s.ctx, u"B"_s);
    open(form);
    EXPECT_EQ(s.boxes.shown, QStringList{u"warn:IC卡不能使用会员转账功能,请退出"_s});
    // The searches still run, but the amount box and 转账 stay disabled.
    typeAndEnter(form.cardNoEdit(Side::Paying), u"B"_s);
    typeAndEnter(form.cardNoEdit(Side::Receiving), u"A"_s);
    EXPECT_FALSE(form.transferButton()->isEnabled());
    EXPECT_FALSE(form.amountBox()->isEnabled());
}

// "转账" in the member list opens the window on the member chosen there.
TEST(TVIPTransferForm, OpensFromTheMemberListOnTheMemberChosen)
{
    TransferShop s;
    ShellState state;
    NodeDispatcher dispatcher(s.ctx, state);
    // The test requires the dispatcher to know window N2_40 before dispatching anything.
    ASSERT_TRUE(dispatcher.hasWindow(u"N2_40"_s));
    bool opened = false;
    // The handlers are nested: the member list opens modally from the dispatch, and the transfer
    // window opens modally from the list's 转账. Each handler is registered before the click that
    // opens it.
    whenModal<TCutItemForm>([&](TCutItemForm *list) {
        const int row = list->model()->findRow(u"BM", u"2"_s);
        ASSERT_GE(row, 0);
        list->grid()->setCurrentIndex(list->model()->index(row, 0));
        whenModal<TVIPTransferForm>([&](TVIPTransferForm *form) {
            opened = true;
            EXPECT_EQ(form->cardNoEdit(Side::Paying)->text(), u"B"_s);
            EXPECT_EQ(form->shown(Side::Paying, u"会员姓名："_s)->text(), u"周敏"_s);
            // Where the focus goes once the window is active.
            EXPECT_EQ(form->focusWidget(), form->cardNoEdit(Side::Receiving));
            typeAndEnter(form->cardNoEdit(Side::Receiving), u"A"_s);
            form->amountBox()->setValue(20);
            // B has no password: nothing is asked.
            QTest::mouseClick(form->transferButton(), Qt::LeftButton);
        });
        QTest::mouseClick(findButton<QPushButton>(list, u"转账"_s), Qt::LeftButton);
        // The row is looked up again after the transfer. Column 6 then reads B's 50 minus 20,
        // which is 30.00.
        const int after = list->model()->findRow(u"BM", u"2"_s);
        EXPECT_EQ(list->model()->text(after, 6), u"30.00"_s);
        QTest::mouseClick(findButton(list, u"退出"_s), Qt::LeftButton);
    });
    // dispatch returns only once the list is closed by its 退出 click in the handler. By then A
    // holds 300 plus 20, which is 320.
    EXPECT_EQ(dispatcher.dispatch(u"N2_1"_s, nullptr), NodeDispatcher::Outcome::Opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:转账成功"_s});
    EXPECT_EQ(s.balance(u"A"_s), Money::fromYuan(320));
}
