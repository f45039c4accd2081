// The deposit window: search, what it shows, "保存" with its message, SMS and
// receipt, counted items with their picker, the card reader and cards of
// other shops, the keyboard, and the member list's "存款".
#include "core/accounts/card_issuance.h"
#include "core/accounts/member_service.h"
#include "core/receipts/receipt_template_store.h"
#include "core/settings/app_config.h"
#include "core/settings/shop_settings.h"
#include "core/sms/sms_test_support.h"
#include "devices/card_reader.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"
#include "support/pdf_text.h"
#include "support/qt_printers.h"
#include "support/scripted_interaction.h"
#include "support/window_test_helpers.h"
#include "ui/accounts/cut_item_form.h"
#include "ui/accounts/seller_boxes.h"
#include "ui/accounts/vip_deposit_form.h"
#include "ui/cards/card_set_fw_form.h"
#include "ui/receipts/receipt_printer.h"
#include "ui/shell/node_dispatcher.h"
#include "ui/shell/shell_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::findButton;
// The one key both blanks the simulated card in putCard and configures the reader, so a card the
// fixture writes can be read back through F12.
const QString kKey = u"FFFFFFFFFFFF"_s;

// Deposit-window fixture: seeds services F1 to F3, staff Y1 and Y2 with their staff card numbers,
// a stored-value type H1 and a counted type H3 with two items. It also wires a simulated card file
// in the shop folder to both simulated readers.
struct DepositWindowShop : test::WindowFixture
{
    AppConfig config;
    // mifare and sle are built from cardFile, and members initialize in declaration order, so
    // cardFile must stay declared above them.
    QString cardFile = SimulatedCardFile::pathIn(shop.folder().root());
    SimulatedMifareReader mifare{cardFile};
    SimulatedSle4442Reader sle{cardFile};
    // The reader is set to the contactless kind with kKey. Tests that want F12 point
    // ctx.cardReader at it themselves.
    CardReader reader{mifare, sle, {ContactlessMifareReader, kKey}};

    DepositWindowShop()
    {
        // ctx points at this fixture's config, so a test that sets config.isYD affects every
        // window it constructs afterwards.
        ctx.config = &config;
        db().exec(u"INSERT INTO BASE_FW (BM, NAME, FJG) VALUES ('F1', '洗发', 30), "
                  "('F2', '护理', 80), ('F3', '头部按摩', 50)"_s);
        db().exec(u"INSERT INTO BASE_YG (BM, NAME, KQK) VALUES ('Y1', '张三', 'K001'), "
                  "('Y2', '李四', 'K002')"_s);
        // H1 carries the 0.8 and 0.9 discounts shown after a search. In the first test, 900
        // received gives 90 points and 90 commission, both a tenth of the received amount. H3 is
        // the counted type whose items follow.
        db().exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ, ZSJF, FWZK, CPZK, FWJF, CPJF, "
                  "CKJF, CKTCFS, CKTC, KCST) VALUES "
                  "('H1', '金卡', '1001', 12, 0, 0, 0.8, 0.9, 2, 1, 10, '2', 10, 1), "
                  "('H3', '十次卡', '1002', 0, 0, 0, 1, 1, 0, 0, 999999, '', 0, 1)"_s);
        // H3's items: F1 with 3 uses and F2 with 2, so a fresh H3 card shows 5 available uses.
        db().exec(u"INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES ('H3', 'F1', 3, 30), "
                  "('H3', 'F2', 2, 80)"_s);
        // Receipts and deposit messages are off by default. The test that checks them turns both
        // on again.
        SetSetting(db(), u"PT_SY"_s, u"0"_s);
        SetSetting(db(), u"STSMS3"_s, u"0"_s);
    }

    // Creates a member through CardIssuance with a freshly proposed code, fixed name and phone,
    // and the opening amount as both deposit and received. The scripted interaction answers any
    // prompt without a message box. A failed issue is only recorded, and the code is still
    // returned.
    QString issue(const QString &type, const QString &cardNo, Money opening = {})
    {
        MemberEditorInput in;
        in.member.BM = MemberService(db(), shop.clock()).proposeCode();
        in.member.NAME = u"林晓"_s;
        in.member.TEL = u"13800138000"_s;
        in.member.CARDNO = cardNo;
        in.member.HYCARD = type;
        in.issueCard = true;
        in.deposit = opening;
        in.received = opening;
        test::ScriptedInteraction quiet;
        const Result<MemberEditorOutcome> out =
            CardIssuance(db(), shop.clock())
                .confirm(MemberService::EditorMode::New, in, quiet, ctx.userName);
        EXPECT_TRUE(out.ok()) << out.message.toStdString();
        return in.member.BM;
    }

    // Reads the member row by card number. It returns whatever row() gives when no member has that
    // number.
    Record member(const QString &cardNo)
    {
        return db().row(u"SELECT * FROM BASE_KH WHERE CARDNO = ?"_s, {cardNo});
    }

    // Replaces the card file with a fresh blank MIFARE image holding only the given member info.
    // ASSERT failures end this helper, not the calling test.
    void putCard(const TMemberInfo &image)
    {
        SimulatedCardFile card;
        ASSERT_TRUE(SimulatedCardFile::makeBlank(CardKind::MifareOne, kKey, &card));
        ASSERT_TRUE(card.writeMemberInfo(image).ok());
        ASSERT_TRUE(card.save(cardFile));
    }
    // Loads the card file back. A load failure is recorded and memberInfo() is still returned.
    std::optional<TMemberInfo> card() const
    {
        SimulatedCardFile c;
        EXPECT_TRUE(c.load(cardFile));
        return c.memberInfo();
    }
};

// The checks on focus depend on the window being active, so this waits for activation and stops
// the helper if it never comes.
void open(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// A missing field, or one that is not a line edit, records a failure and yields an empty string.
// The caller's comparison then fails instead of crashing.
QString textOf(TVIPDepositForm &form, const QString &label)
{
    auto *e = qobject_cast<QLineEdit *>(form.field(label));
    EXPECT_NE(e, nullptr) << label.toStdString();
    return e ? e->text() : QString();
}

// Records a failure when the label names no spin box, and returns the null pointer as is.
QDoubleSpinBox *amount(TVIPDepositForm &form, const QString &label)
{
    auto *box = qobject_cast<QDoubleSpinBox *>(form.field(label));
    EXPECT_NE(box, nullptr) << label.toStdString();
    return box;
}

// The name a user knows the focused widget by.
QString nameOf(const QWidget *w)
{
    // Walks up to the first widget with an accessible name, so an unnamed inner editor is reported
    // by its named parent. The walk stops at the window, so names outside the dialog are never
    // taken.
    for (; w; w = w->parentWidget()) {
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
        if (w->isWindow())
            break;
    }
    // Nothing named up to the window boundary.
    return u"(none)"_s;
}

// selectAll makes the typed number replace the previous one. Return then runs the search, as the
// Enter key does for a user.
void typeCardNo(TVIPDepositForm &form, const QString &cardNo)
{
    form.cardNoEdit()->setFocus();
    form.cardNoEdit()->selectAll();
    QTest::keyClicks(form.cardNoEdit(), cardNo);
    QTest::keyClick(form.cardNoEdit(), Qt::Key_Return);
}

} // namespace

TEST(TVIPDepositForm, DepositIsStoredThenSentPrintedAndTheWindowCloses)
{
    DepositWindowShop s;
    test::RecordingSmsGateway gateway;
    s.ctx.smsGateway = &gateway;
    // Turns on the deposit message and the deposit receipt, both of which the fixture had switched
    // off. The template's placeholders are filled in the check on gateway.sent below.
    SetSetting(s.db(), u"STSMS3"_s, u"1"_s);
    SetSetting(s.db(), u"SMSTY3"_s, u"1"_s);
    SetSetting(s.db(), u"SMSC3"_s, u"尊敬的@，存入$元，享受&折，余额#元"_s);
    SetSetting(s.db(), u"PT_SY"_s, u"1"_s);
    // The default receipt templates must exist, or printing shows a warning instead of producing
    // the PDF.
    ASSERT_TRUE(EnsureDefaultTemplates(s.shop.folder()).ok());
    QTemporaryDir out;
    const QString pdf = out.path() + u"/hykk.pdf"_s;
    // Printing goes to this PDF file until the redirect is cleared at the end of the test.
    ReceiptPrinter::setRedirect(pdf);
    s.issue(u"H1"_s, u"A1001"_s, Money::fromYuan(100));

    TVIPDepositForm form(s.ctx);
    open(form);
    EXPECT_EQ(form.windowTitle(), u"会员存款"_s);
    // With no member found, save is disabled. F12 is disabled because this test sets no card
    // reader in ctx; the F12 test sets one and expects the button enabled.
    EXPECT_FALSE(form.saveButton()->isEnabled());
    EXPECT_FALSE(findButton(&form, u"IC读卡(F12)"_s)->isEnabled());
    EXPECT_FALSE(findButton(&form, u"增加"_s)->isEnabled());
    EXPECT_TRUE(qobject_cast<QCheckBox *>(form.field(u"打印存款小票"_s))->isChecked());
    EXPECT_TRUE(qobject_cast<QCheckBox *>(form.field(u"发送短信"_s))->isChecked());
    // The window opens with the card number focused.
    EXPECT_EQ(QApplication::focusWidget(), form.cardNoEdit());

    // Enter searches and, the member found, moves on to the first seller.
    typeCardNo(form, u"A1001"_s);
    // A successful search shows no message box at all.
    EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u'|').toStdString();
    EXPECT_EQ(nameOf(QApplication::focusWidget()), u"员工1："_s);
    // Both times come from shop.clock(), which issue used. The expiry, 2027-12-11, is twelve
    // months after opening, and H1's VM is 12. The balance is the 100 opening amount.
    const QList<std::pair<QString, QString>> shown = {
        {u"会员姓名："_s, u"林晓"_s},       {u"电话号码："_s, u"13800138000"_s},
        {u"会员积分："_s, u"0"_s},          {u"登记日期："_s, u"2026-12-11 09:30:05"_s},
        {u"卡名称："_s, u"金卡"_s},         {u"卡类型："_s, u"储值卡"_s},
        {u"卡有效期："_s, u"2027-12-11"_s}, {u"开卡日期："_s, u"2026-12-11 09:30:05"_s},
        {u"卡余额："_s, u"100.00"_s},       {u"总消费："_s, u"0.00"_s},
        {u"服务消费折扣："_s, u"0.8"_s},    {u"产品消费折扣："_s, u"0.9"_s},
        {u"服务积分比率："_s, u"2"_s},      {u"产品积分比率："_s, u"1"_s},
    };
    for (const auto &[label, text] : shown)
        EXPECT_EQ(textOf(form, label), text) << label.toStdString();
    EXPECT_TRUE(form.saveButton()->isEnabled());
    EXPECT_EQ(form.pages()->tabText(form.pages()->currentIndex()), u"储值/折扣/积分卡信息"_s);

    // Y1 becomes the first seller. The log row's SALE_MAN and TC1 below are checked against it.
    form.sellerBoxes()->box(0)->setCurrentIndex(form.sellerBoxes()->box(0)->findText(u"张三"_s));
    amount(form, u"实收金额："_s)->setValue(900);
    amount(form, u"存款金额："_s)->setValue(1000);
    QTest::mouseClick(form.saveButton(), Qt::LeftButton);
    // The question gives received then deposit, each with two decimals, before the success notice.
    // With no scripted answers the question is taken as yes.
    EXPECT_EQ(s.boxes.shown,
              (QStringList{u"ask:你确认实收金额是否为：900.00元\n确认存款为 1000.00元"_s,
                           u"info:会员卡存款成功"_s}));
    EXPECT_EQ(s.boxes.titles, (QStringList{u"信息提示"_s, u"信息提示"_s}));
    EXPECT_FALSE(form.isVisible());
    // Shown as stored while the message was up.
    EXPECT_EQ(textOf(form, u"卡余额："_s), u"1100.00"_s);

    // 100 + 1000 = 1100: the deposit amount is added, not the 900 received. The 90 points equal
    // 900 / 10.
    const Record m = s.member(u"A1001"_s);
    EXPECT_EQ(Money::fromDb(m.value(u"KYE"_s)), Money::fromYuan(1100));
    EXPECT_EQ(m.value(u"KJF"_s).toLongLong(), 90);
    // The deposit's log row is looked up by KST = 4. It keeps deposit and received apart, along
    // with seller Y1, commission 90 and the operator.
    const Record log = s.db().row(u"SELECT * FROM KHCARD_LOG WHERE KST = 4"_s);
    EXPECT_EQ(Money::fromDb(log.value(u"KCK"_s)), Money::fromYuan(1000));
    EXPECT_EQ(Money::fromDb(log.value(u"SCK"_s)), Money::fromYuan(900));
    EXPECT_EQ(log.value(u"SALE_MAN"_s).toString(), u"Y1"_s);
    EXPECT_EQ(Money::fromDb(log.value(u"TC1"_s)), Money::fromYuan(90));
    EXPECT_EQ(log.value(u"OPT_MAN"_s).toString(), s.ctx.userName);

    ASSERT_EQ(gateway.sent.size(), 1);
    EXPECT_EQ(gateway.sent.at(0).mobile, u"13800138000"_s);
    // Template filled: @ becomes the card name, $ the deposit 1000, & the discount 0.8 written as
    // 8, and # the new balance 1100.
    EXPECT_EQ(gateway.sent.at(0).text, u"尊敬的金卡用户，存入1000元，享受8折，余额1100元"_s);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // pdfPages may yield nothing when no text can be extracted. Then only the file's existence is
    // checked.
    if (const std::optional<QStringList> pages = test::pdfPages(pdf)) {
        const QString text = pages->join(u'\n');
        EXPECT_TRUE(text.contains(u"会员卡存款单"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"A1001"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"1100.00"_s)) << text.toStdString();
    }
    ReceiptPrinter::setRedirect({});
}

TEST(TVIPDepositForm, SaveWaitsForAMemberAndRefusalsStoreNothing)
{
    DepositWindowShop s;
    s.issue(u"H1"_s, u"B2001"_s, Money::fromYuan(50));
    s.issue(u"H1"_s, u"B2002"_s);
    // KST '2' marks B2002 as lost, which makes the search treat it as unknown.
    s.db().change(u"UPDATE BASE_KH SET KST = '2' WHERE CARDNO = 'B2002'"_s);
    TVIPDepositForm form(s.ctx);
    open(form);

    // A lost card and an unknown number find nobody; the number keeps the focus.
    for (const QString &number : {u"B2002"_s, u"B9999"_s}) {
        s.boxes.shown.clear();
        typeCardNo(form, number);
        EXPECT_EQ(s.boxes.shown, QStringList{u"error:此会员不存在"_s}) << number.toStdString();
        EXPECT_FALSE(form.saveButton()->isEnabled());
        EXPECT_TRUE(textOf(form, u"会员姓名："_s).isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), form.cardNoEdit());
    }

    // Typing another number lets go of the member on screen.
    s.boxes.shown.clear();
    typeCardNo(form, u"B2001"_s);
    ASSERT_TRUE(form.saveButton()->isEnabled());
    form.cardNoEdit()->setFocus();
    // Deleting one character already drops the member shown, with no search: save goes off and the
    // balance empties.
    QTest::keyClick(form.cardNoEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(form.saveButton()->isEnabled());
    EXPECT_TRUE(textOf(form, u"卡余额："_s).isEmpty());
    // Restoring the last digit and pressing Return finds B2001 again.
    QTest::keyClicks(form.cardNoEdit(), u"1"_s);
    QTest::keyClick(form.cardNoEdit(), Qt::Key_Return);
    ASSERT_TRUE(form.saveButton()->isEnabled());

    // Nothing to deposit: refused before the question, the amount focused.
    const QString before = s.member(u"B2001"_s).value(u"KYE"_s).toString();
    QTest::mouseClick(form.saveButton(), Qt::LeftButton);
    // All three amounts at zero are refused before any question, and the deposit amount gets the
    // focus.
    EXPECT_EQ(s.boxes.shown, QStringList{u"error:存款金额、实收金额和加次不能都为0"_s});
    EXPECT_EQ(QApplication::focusWidget(), form.field(u"存款金额："_s));
    EXPECT_TRUE(form.isVisible());

    // No to the question: nothing is said, stored or closed.
    s.boxes.shown.clear();
    amount(form, u"存款金额："_s)->setValue(100);
    // Answers the first question No.
    s.boxes.answers = {false};
    QTest::mouseClick(form.saveButton(), Qt::LeftButton);
    ASSERT_EQ(s.boxes.shown.size(), 1);
    EXPECT_TRUE(s.boxes.shown.at(0).startsWith(u"ask:"_s));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(s.member(u"B2001"_s).value(u"KYE"_s).toString(), before);
    // No deposit log row was written either.
    EXPECT_EQ(s.db().scalar(u"SELECT COUNT(*) FROM KHCARD_LOG WHERE KST = 4"_s).toInt(), 0);
}

TEST(TVIPDepositForm, CountedItemsTakeUsesPickedServicesAndDeletion)
{
    DepositWindowShop s;
    const QString code = s.issue(u"H3"_s, u"C3001"_s);
    TVIPDepositForm form(s.ctx);
    open(form);
    // searchCard reports whether a member was found.
    ASSERT_TRUE(form.searchCard(u"C3001"_s));
    // A counted card opens on the counted-items page instead of the stored-value one.
    EXPECT_EQ(form.pages()->tabText(form.pages()->currentIndex()), u"计次卡信息"_s);
    QTableWidget *grid = form.itemGrid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->horizontalHeaderItem(TVIPDepositForm::AddColumn)->text(), u"加次"_s);
    EXPECT_EQ(grid->item(0, TVIPDepositForm::NameColumn)->text(), u"洗发"_s);
    EXPECT_EQ(grid->item(0, TVIPDepositForm::UsesColumn)->text(), u"3"_s);
    // Only the add column can be edited; available uses stay read-only.
    EXPECT_FALSE(grid->item(0, TVIPDepositForm::UsesColumn)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->item(0, TVIPDepositForm::AddColumn)->flags() & Qt::ItemIsEditable);
    // 3 + 2 = 5 available uses from H3's items.
    EXPECT_EQ(form.usesTotal()->text(), u"可用次数合计：5"_s);

    // "加次" typed into the grid, from the keyboard.
    grid->setFocus();
    // Typing into the current cell opens its editor. Return is sent to that editor, which has
    // taken the focus.
    grid->setCurrentCell(0, TVIPDepositForm::AddColumn);
    QTest::keyClick(grid, Qt::Key_5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The cell takes the value once the event loop has run.
    EXPECT_TRUE(test::waitUntil([&] {
        return grid->item(0, TVIPDepositForm::AddColumn)->data(Qt::EditRole).toInt() == 5;
    }));
    // The add total appears beside the available total once it is non-zero.
    EXPECT_EQ(form.usesTotal()->text(), u"可用次数合计：5    加次合计：5"_s);
    // The uses being added are the window's alone until "保存".
    EXPECT_EQ(s.db().scalar(u"SELECT SUM(JC) FROM BASE_KH_JC"_s).toInt(), 0);

    // "增加": the service picker; what was typed stays.
    bool picked = false;
    // whenModal handles the picker once it is shown modally. It selects F3 by the code in column 0
    // and confirms.
    test::whenModal<TCardSetFWForm>([&](TCardSetFWForm *chooser) {
        picked = true;
        EXPECT_EQ(chooser->windowTitle(), u"服务项目选择"_s);
        QTableWidget *services = chooser->grid();
        for (int r = 0; r < services->rowCount(); ++r) {
            if (services->item(r, 0)->text() == u"F3")
                services->selectRow(r);
        }
        QTest::mouseClick(findButton(chooser, u"确认"_s), Qt::LeftButton);
    });
    QTest::mouseClick(findButton(&form, u"增加"_s), Qt::LeftButton);
    ASSERT_TRUE(picked);
    // The picked service is appended with 0 uses, and the 5 typed into row 0 is kept.
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(2, TVIPDepositForm::NameColumn)->text(), u"头部按摩"_s);
    EXPECT_EQ(grid->item(2, TVIPDepositForm::UsesColumn)->text(), u"0"_s);
    EXPECT_EQ(grid->item(0, TVIPDepositForm::AddColumn)->data(Qt::EditRole).toInt(), 5);

    // "删除": an item holding uses is refused; an empty one goes after the question.
    grid->setCurrentCell(1, TVIPDepositForm::NameColumn);
    QTest::mouseClick(findButton(&form, u"删除"_s), Qt::LeftButton);
    EXPECT_EQ(s.boxes.shown, QStringList{u"error:该计次项目还有可用次数，不能删除"_s});
    EXPECT_EQ(grid->rowCount(), 3);
    s.boxes.shown.clear();
    // Row 2 is the new F3 with no uses. It goes after the question is answered yes by default, and
    // nothing of it reaches the database.
    grid->setCurrentCell(2, TVIPDepositForm::NameColumn);
    QTest::mouseClick(findButton(&form, u"删除"_s), Qt::LeftButton);
    EXPECT_EQ(s.boxes.shown, QStringList{u"ask:是否删除这条记录"_s});
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(s.db().scalar(u"SELECT COUNT(*) FROM BASE_KH_JC WHERE JCXM = 'F3'"_s).toInt(), 0);

    s.boxes.shown.clear();
    // Deposit stays 0, but the 5 added uses make the save allowed. F1 becomes 3 + 5 = 8, the
    // member's KYC 8 + 2 = 10, and every JC is reset to 0.
    amount(form, u"实收金额："_s)->setValue(150);
    QTest::mouseClick(form.saveButton(), Qt::LeftButton);
    ASSERT_EQ(s.boxes.shown.size(), 2);
    EXPECT_EQ(s.boxes.shown.at(1), u"info:会员卡存款成功"_s);
    EXPECT_EQ(
        s.db().scalar(u"SELECT YC FROM BASE_KH_JC WHERE BM = ? AND JCXM = 'F1'"_s, {code}).toInt(),
        8);
    EXPECT_EQ(s.member(u"C3001"_s).value(u"KYC"_s).toInt(), 10);
    EXPECT_EQ(s.db().scalar(u"SELECT SUM(JC) FROM BASE_KH_JC"_s).toInt(), 0);
}

TEST(TVIPDepositForm, F12ReadsTheCardAndTopsUpAnotherShopsCard)
{
    DepositWindowShop s;
    // A card reader in ctx is what enables the F12 button here.
    s.ctx.cardReader = &s.reader;
    s.issue(u"H1"_s, u"G7001"_s, Money::fromYuan(200));
    // The card and the database agree on G7001 with 200 and no points.
    s.putCard({u"G7001"_s, Money::fromYuan(200), 0, {}});

    {
        TVIPDepositForm form(s.ctx);
        open(form);
        EXPECT_TRUE(findButton(&form, u"IC读卡(F12)"_s)->isEnabled());
        // F12 reads the card number into the box and searches it.
        QTest::keyClick(&form, Qt::Key_F12);
        EXPECT_EQ(form.cardNoEdit()->text(), u"G7001"_s);
        EXPECT_EQ(textOf(form, u"卡余额："_s), u"200.00"_s);
        amount(form, u"实收金额："_s)->setValue(300);
        amount(form, u"存款金额："_s)->setValue(300);
        QTest::mouseClick(form.saveButton(), Qt::LeftButton);
        EXPECT_EQ(s.boxes.shown.last(), u"info:会员卡存款成功"_s);
        // The card is rewritten to 200 + 300 = 500, with 300 / 10 = 30 points.
        EXPECT_EQ(s.card(), (TMemberInfo{u"G7001"_s, Money::fromYuan(500), 30, {}}));
    }

    // Another shop's card, refused while the shop does not take them.
    s.putCard({u"Y9001"_s, Money::fromYuan(50), 7, {}});
    {
        s.boxes.shown.clear();
        TVIPDepositForm form(s.ctx);
        open(form);
        QTest::keyClick(&form, Qt::Key_F12);
        EXPECT_EQ(s.boxes.shown, QStringList{u"error:此会员不存在"_s});
        EXPECT_FALSE(form.saveButton()->isEnabled());
    }
    // Windows built from here on accept other shops' cards.
    s.config.isYD = true;
    {
        s.boxes.shown.clear();
        TVIPDepositForm form(s.ctx);
        open(form);
        QTest::keyClick(&form, Qt::Key_F12);
        EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u'|').toStdString();
        EXPECT_EQ(form.cardNoEdit()->text(), u"Y9001"_s);
        // With isYD set, the member comes from the card itself: the name 异店卡, the balance 50 and
        // the points 7.
        EXPECT_EQ(textOf(form, u"卡名称："_s), u"异店卡"_s);
        EXPECT_EQ(textOf(form, u"卡余额："_s), u"50.00"_s);
        EXPECT_EQ(textOf(form, u"会员积分："_s), u"7"_s);
        EXPECT_TRUE(form.saveButton()->isEnabled());
        // Adding counted items is not offered for such a card.
        EXPECT_FALSE(findButton(&form, u"增加"_s)->isEnabled());
        // Searched again by its number, it is still the card read.
        QTest::mouseClick(findButton(&form, u"查询"_s), Qt::LeftButton);
        EXPECT_EQ(textOf(form, u"卡名称："_s), u"异店卡"_s);

        amount(form, u"实收金额："_s)->setValue(95);
        amount(form, u"存款金额："_s)->setValue(100);
        QTest::mouseClick(form.saveButton(), Qt::LeftButton);
        // For another shop's card, no question is asked and a different success notice is shown;
        // the window closes.
        EXPECT_EQ(s.boxes.shown, QStringList{u"info:充值成功！"_s});
        EXPECT_FALSE(form.isVisible());
    }
    // The balance is 50 + 100 = 150, and the points stay at 7 even though 95 was received.
    EXPECT_EQ(s.card(), (TMemberInfo{u"Y9001"_s, Money::fromYuan(150), 7, {}}));
    // The log row is written under the card name, with the new balance and the received amount.
    const Record log = s.db().row(u"SELECT * FROM KHCARD_LOG WHERE CARDNO = 'Y9001'"_s);
    EXPECT_EQ(log.value(u"KHNAME"_s).toString(), u"异店卡"_s);
    EXPECT_EQ(Money::fromDb(log.value(u"KYE"_s)), Money::fromYuan(150));
    EXPECT_EQ(Money::fromDb(log.value(u"SCK"_s)), Money::fromYuan(95));
}

TEST(TVIPDepositForm, TabFollowsTheScreenAndEnterMovesOnThenSaves)
{
    DepositWindowShop s;
    s.issue(u"H1"_s, u"T1001"_s);
    TVIPDepositForm form(s.ctx);
    open(form);
    ASSERT_TRUE(form.searchCard(u"T1001"_s));
    // The stops are named as a user sees them. Seller boxes and amounts are reported by their
    // labels.
    const QStringList chain = {u"会员卡号："_s, u"查询"_s,         u"会员卡页"_s, u"员工1："_s,
                               u"员工2："_s,    u"员工3："_s,      u"员工4："_s,  u"实收金额："_s,
                               u"存款金额："_s, u"打印存款小票"_s, u"发送短信"_s, u"保存"_s,
                               u"退出"_s};
    QWidget *first = form.cardNoEdit();
    first->setFocus(Qt::TabFocusReason);
    QStringList names;
    // One Tab per stop, so a full round should end back on the first stop.
    for (qsizetype i = 0; i < chain.size(); ++i) {
        names << nameOf(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(names, chain);
    EXPECT_EQ(QApplication::focusWidget(), first) << "Tab comes round to the first stop";

    // Enter moves on and saves nothing until the last field.
    QDoubleSpinBox *received = amount(form, u"实收金额："_s);
    received->setFocus();
    received->selectAll();
    QTest::keyClicks(received, u"60"_s);
    // Return on the received amount moves to the deposit amount, with no question yet.
    QTest::keyClick(received, Qt::Key_Return);
    EXPECT_EQ(nameOf(QApplication::focusWidget()), u"存款金额："_s);
    QTest::keyClicks(QApplication::focusWidget(), u"60"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u'|').toStdString();
    QWidget *last = form.field(u"发送短信"_s);
    last->setFocus();
    // Return on the last field saves: the question, then success. The balance becomes 0 + 60.
    QTest::keyClick(last, Qt::Key_Return);
    ASSERT_EQ(s.boxes.shown.size(), 2);
    EXPECT_EQ(s.boxes.shown.at(1), u"info:会员卡存款成功"_s);
    EXPECT_EQ(Money::fromDb(s.member(u"T1001"_s).value(u"KYE"_s)), Money::fromYuan(60));
}

// "存款" of the member list opens the window on the member chosen there; the
// menu node opens it empty.
TEST(TVIPDepositForm, OpensFromTheMemberListOnTheChosenMember)
{
    DepositWindowShop s;
    s.issue(u"H1"_s, u"P1001"_s, Money::fromYuan(80));
    s.issue(u"H1"_s, u"P1002"_s, Money::fromYuan(20));
    // The dispatcher opens windows by node code: N2_1 the member list, N2_4 the deposit window.
    ShellState state;
    NodeDispatcher dispatcher(s.ctx, state);
    ASSERT_TRUE(dispatcher.hasWindow(u"N2_4"_s));

    QString loaded;
    QString balance;
    bool listed = false;
    // The deposit handler is registered before 存款 is clicked, so the window the list opens is
    // caught. The list is closed only after that window returns.
    test::whenModal<TCutItemForm>([&](TCutItemForm *list) {
        listed = true;
        EXPECT_TRUE(findButton(list, u"存款"_s)->isEnabled());
        // The row is found by card number, and P1002 is chosen so that its balance of 20 tells it
        // apart from P1001.
        const int row = list->model()->findRow(u"CARDNO", u"P1002"_s);
        ASSERT_GE(row, 0);
        list->grid()->setCurrentIndex(list->model()->index(row, 0));
        test::whenModal<TVIPDepositForm>([&](TVIPDepositForm *form) {
            loaded = form->cardNoEdit()->text();
            balance = textOf(*form, u"卡余额："_s);
            form->reject();
        });
        QTest::mouseClick(findButton(list, u"存款"_s), Qt::LeftButton);
        list->reject();
    });
    EXPECT_EQ(dispatcher.dispatch(u"N2_1"_s, nullptr), NodeDispatcher::Outcome::Opened);
    ASSERT_TRUE(listed);
    EXPECT_EQ(loaded, u"P1002"_s);
    EXPECT_EQ(balance, u"20.00"_s);

    // Opened from the menu node, the window has no card number and save stays disabled.
    test::whenModal<TVIPDepositForm>([&](TVIPDepositForm *form) {
        loaded = form->cardNoEdit()->text();
        EXPECT_FALSE(form->saveButton()->isEnabled());
        form->reject();
    });
    EXPECT_EQ(dispatcher.dispatch(u"N2_4"_s, nullptr), NodeDispatcher::Outcome::Opened);
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u'|').toStdString();
}
