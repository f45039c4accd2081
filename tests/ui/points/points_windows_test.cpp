// The points windows: the gift catalogue, points for gifts and for cash,
// points set by hand and the four reports, each driven as a user would.
#include "core/receipts/receipt_template_store.h"
#include "core/settings/shop_settings.h"
#include "devices/card_reader.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"
#include "support/pdf_text.h"
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/points/gift_set_form.h"
#include "ui/points/integral_modify_form.h"
#include "ui/points/integral_to_cash_form.h"
#include "ui/points/integral_to_gift_form.h"
#include "ui/points/integral_value_form.h"
#include "ui/points/jf_report_form.h"
#include "ui/points/points_member_panel.h"
#include "ui/receipts/receipt_printer.h"
#include "ui/shell/node_dispatcher.h"
#include "ui/shell/shell_state.h"
#include "ui/widgets/admin_pwd_check_form.h"
#include "ui/widgets/table_model.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::findButton;
using test::whenModal;

// Every test starts from card type H1 and three members: M1 with card C001, KST "1" and 300
// points; M2 with card C002, KST "2" and 500 points; M3 with no card number and 80 points. Tests
// depend on these figures, for example the three rows of the adjustment window and the ledger
// entries after clearing.
struct PointsWindows : test::WindowFixture
{
    PointsWindows()
    {
        db().exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, KCST) VALUES ('H1', '金卡', '1001', 1)"_s);
        addMember(u"M1"_s, u"C001"_s, u"张三"_s, u"1"_s, 300);
        addMember(u"M2"_s, u"C002"_s, u"李四"_s, u"2"_s, 500);
        addMember(u"M3"_s, QString(), u"王五"_s, u"0"_s, 80);
        // No receipt unless a test asks for one.
        SetSetting(db(), u"SYPT"_s, u"2"_s);
    }

    // Inserts a member with a fixed phone, ID number, card type H1 and balance 50.5; an empty card
    // number is stored as NULL rather than as an empty string, as M3 needs.
    void addMember(const QString &bm, const QString &cardNo, const QString &name,
                   const QString &kst, qint64 points)
    {
        db().exec(u"INSERT INTO BASE_KH (BM, CARDNO, NAME, TEL, SEX, IDCARD, KST, HYCARD, "
                  "KKDATE, MDATE, KYE, KJF, KYC, XFSUM) VALUES (?, ?, ?, '13800000000', '1002', "
                  "'330100199001010000', ?, 'H1', '2026-01-02 10:00:00', "
                  "'2026-01-02 10:00:00', 50.5, ?, 0, 0)"_s,
                  {bm, cardNo.isEmpty() ? QVariant() : QVariant(cardNo), name, kst, points});
    }
    // Adds a gift priced 10 with the given points and stock and returns its new row id, which
    // stock() takes.
    qint64 addGift(const QString &name, qint64 points, qint64 stock)
    {
        return db().insert(u"INSERT INTO BASE_LP (NAME, JG, JF, COU) VALUES (?, 10, ?, ?)"_s,
                           {name, points, stock});
    }
    qint64 points(const QString &bm)
    {
        // The points are read as a double and rounded, so a value stored with decimals still
        // compares as a whole number.
        return qRound64(db().scalar(u"SELECT KJF FROM BASE_KH WHERE BM = ?"_s, {bm}).toDouble());
    }
    qint64 stock(qint64 id)
    {
        return db().scalar(u"SELECT COU FROM BASE_LP WHERE ID = ?"_s, {id}).toLongLong();
    }
};

void open(QWidget &w)
{
    w.show();
    w.activateWindow();
    // ASSERT in a void helper returns only from the helper, so the calling test carries on after a
    // failure here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

QString text(PointsMemberPanel *panel, const QString &label)
{
    // A label that names no line edit records a failure and yields an empty string, so one missing
    // field does not stop the test.
    auto *box = qobject_cast<QLineEdit *>(panel->field(label));
    EXPECT_NE(box, nullptr) << label.toStdString();
    return box ? box->text() : QString();
}

void findMember(PointsMemberPanel *panel, const QString &cardNo)
{
    panel->cardNoEdit()->setFocus();
    panel->cardNoEdit()->setText(cardNo);
    // Enter in the card number box is what makes the panel look the member up.
    QTest::keyClick(panel->cardNoEdit(), Qt::Key_Return);
}

void passAdminPrompt()
{
    // Queues a handler for the next administrator password dialog, so it must be called before the
    // click that opens one; it types "admin" and confirms with Enter.
    whenModal<TAdminPwdCheckForm>([](TAdminPwdCheckForm *w) {
        QTest::keyClicks(w->passwordEdit(), u"admin"_s);
        QTest::keyClick(w->passwordEdit(), Qt::Key_Return);
    });
}

// The grid as lines of the texts it shows.
QStringList rows(const QAbstractItemModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c)
            cells << m.index(r, c).data().toString();
        // Cells are joined by '|' so each row compares as one string.
        out << cells.join(u'|');
    }
    return out;
}

QStringList titles(const QAbstractItemModel &m)
{
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.headerData(c, Qt::Horizontal).toString();
    return out;
}

} // namespace

TEST(PointsWindowsTest, EveryNodeOfThePointsMenuHasItsWindow)
{
    PointsWindows s;
    ShellState state;
    NodeDispatcher dispatcher(s.ctx, state);
    for (const QString &key :
         {u"N8_1"_s, u"N8_2"_s, u"N8_3"_s, u"N8_4"_s, u"N8_6"_s, u"N8_7"_s, u"N8_8"_s, u"N8_9"_s})
        EXPECT_TRUE(dispatcher.hasWindow(key)) << key.toStdString();

    QStringList captions;
    for (const QString &key : {u"N8_6"_s, u"N8_7"_s, u"N8_8"_s, u"N8_9"_s}) {
        // The report window opens modally, so the handler is queued before each dispatch; it
        // records the caption and rejects, which returns control to the loop.
        whenModal<TJFReportForm>([&](TJFReportForm *w) {
            captions << w->windowTitle();
            w->reject();
        });
        EXPECT_EQ(dispatcher.dispatch(key, nullptr), NodeDispatcher::Outcome::Opened);
    }
    // The four keys open the same report window in four modes, told apart here only by caption, in
    // key order.
    EXPECT_EQ(captions, (QStringList{u"积分兑换商品明细表"_s, u"兑换现金明细表"_s,
                                     u"积分兑换商品汇总表"_s, u"兑换现金汇总表"_s}));
}

TEST(PointsWindowsTest, GiftCatalogueIsEditedInItsGrid)
{
    PointsWindows s;
    const qint64 comb = s.addGift(u"发梳"_s, 120, 3);
    TGiftSetForm form(s.ctx);
    open(form);
    EXPECT_EQ(form.windowTitle(), u"礼品设置"_s);
    EXPECT_EQ(titles(*form.model()), (QStringList{u"名称"_s, u"价格"_s, u"兑换积分"_s, u"库存"_s}));
    EXPECT_EQ(rows(*form.model()), QStringList{u"发梳|10.00|120|3"_s});

    // "添加" starts a row; a price that is no amount is refused with its cell.
    QTest::mouseClick(findButton(&form, u"添加"_s), Qt::LeftButton);
    // Row 1 is the row "添加" just appended after the existing gift.
    QStandardItemModel *m = form.model();
    m->item(1, 0)->setText(u"护发素"_s);
    m->item(1, 1)->setText(u"十元"_s);
    m->item(1, 2)->setText(u"200"_s);
    m->item(1, 3)->setText(u"5"_s);
    QTest::mouseClick(findButton(&form, u"保存"_s), Qt::LeftButton);
    // The save is refused as a whole: nothing is written, and the current index moves to the price
    // cell of the bad row.
    EXPECT_EQ(s.boxes.shown, QStringList{u"error:价格必须是不小于0的金额"_s});
    EXPECT_EQ(form.grid()->currentIndex(), m->index(1, 1));
    EXPECT_EQ(s.db().scalar(u"SELECT COUNT(*) FROM BASE_LP"_s).toInt(), 1);

    m->item(1, 1)->setText(u"25.5"_s);
    QTest::mouseClick(findButton(&form, u"保存"_s), Qt::LeftButton);
    const Record added = s.db().row(u"SELECT * FROM BASE_LP WHERE NAME = '护发素'"_s);
    // 25.5 is stored and read back as 2550 fen.
    EXPECT_EQ(Money::fromDb(added.value(u"JG"_s)), Money::fromFen(2550));
    EXPECT_EQ(added.value(u"JF"_s).toInt(), 200);
    EXPECT_EQ(added.value(u"COU"_s).toInt(), 5);

    // A stock edited while a desk gave one out: the difference typed lands.
    form.grid()->setCurrentIndex(m->index(0, 3));
    // The grid still shows 3 while the database now holds 2. Typing 13 is a change of +10, applied
    // to the stored 2, so the result is 12, not 13.
    s.db().exec(u"UPDATE BASE_LP SET COU = 2 WHERE ID = ?"_s, {comb});
    m->item(0, 3)->setText(u"13"_s);
    QTest::mouseClick(findButton(&form, u"保存"_s), Qt::LeftButton);
    EXPECT_EQ(s.stock(comb), 12);
    EXPECT_EQ(rows(*form.model()).first(), u"发梳|10.00|120|12"_s);

    s.boxes.shown.clear();
    // One yes is queued for the deletion question.
    s.boxes.answers = {true};
    form.grid()->setCurrentIndex(m->index(0, 0));
    QTest::mouseClick(findButton(&form, u"删除"_s), Qt::LeftButton);
    EXPECT_EQ(s.boxes.shown, QStringList{u"ask:是否删除这条记录"_s});
    EXPECT_EQ(s.db().scalar(u"SELECT COUNT(*) FROM BASE_LP"_s).toInt(), 1);
    // Only the second gift remains, its price shown with two decimals.
    EXPECT_EQ(rows(*form.model()), QStringList{u"护发素|25.50|200|5"_s});
}

// From the keyboard: the card number and Enter find the member, the gift
// list takes the focus, Enter on a gift exchanges it after the question.
TEST(PointsWindowsTest, GiftExchangeAndUndo)
{
    PointsWindows s;
    const qint64 shampoo = s.addGift(u"洗发水"_s, 100, 2);
    // This gift costs 1000 points, more than M1's 300, so it later triggers the shortage error.
    s.addGift(u"烫发券"_s, 1000, 1);
    TIntegralToGiftForm form(s.ctx);
    open(form);
    EXPECT_EQ(form.windowTitle(), u"积分兑换"_s);
    PointsMemberPanel *panel = form.memberPanel();
    EXPECT_EQ(panel->cardNoEdit()->placeholderText(), u"请刷卡或录入卡号......"_s);
    // Focus starts in the card number box, so a card number can be typed at once.
    EXPECT_EQ(QApplication::focusWidget(), panel->cardNoEdit());
    // No reader configured: no card to read.
    EXPECT_FALSE(panel->readCardButton()->isEnabled());
    EXPECT_EQ(rows(*form.giftModel()), (QStringList{u"洗发水|2|100"_s, u"烫发券|1|1000"_s}));
    EXPECT_FALSE(findButton(&form, u"兑换"_s)->isEnabled());
    EXPECT_FALSE(findButton(&form, u"取消"_s)->isEnabled());
    EXPECT_FALSE(form.exchangedGrid()->isEnabled());

    // A lost card is no member here.
    findMember(panel, u"C002"_s);
    // C002 belongs to M2, whose KST is "2"; the lookup reports it as no member and the exchange
    // button stays off.
    EXPECT_EQ(s.boxes.shown, QStringList{u"error:此会员不存在"_s});
    EXPECT_FALSE(findButton(&form, u"兑换"_s)->isEnabled());

    s.boxes.shown.clear();
    findMember(panel, u"C001"_s);
    EXPECT_TRUE(s.boxes.shown.isEmpty());
    EXPECT_EQ(text(panel, u"会员姓名："_s), u"张三"_s);
    EXPECT_EQ(text(panel, u"电话号码："_s), u"13800000000"_s);
    EXPECT_EQ(text(panel, u"会员性别："_s), u"女"_s);
    EXPECT_EQ(text(panel, u"身份证号："_s), u"330100199001010000"_s);
    EXPECT_EQ(text(panel, u"会员积分："_s), u"300"_s);
    EXPECT_EQ(text(panel, u"登记日期："_s), u"2026-01-02"_s);
    EXPECT_EQ(text(panel, u"卡名称  ："_s), u"金卡"_s);
    EXPECT_EQ(text(panel, u"卡余额  ："_s), u"50.50"_s);
    EXPECT_TRUE(findButton(&form, u"兑换"_s)->isEnabled());
    // Once a member is found the focus moves to the gift grid, so Enter there exchanges the
    // current gift.
    EXPECT_EQ(QApplication::focusWidget(), form.giftGrid());

    // No: nothing happens.
    s.boxes.answers = {false};
    QTest::keyClick(form.giftGrid(), Qt::Key_Return);
    EXPECT_EQ(s.boxes.shown, QStringList{u"ask:您是否确定兑换此礼品"_s});
    EXPECT_EQ(s.points(u"M1"_s), 300);

    s.boxes.shown.clear();
    // The scripted no is used up, and this time the exchange goes through.
    QTest::keyClick(form.giftGrid(), Qt::Key_Return);
    EXPECT_EQ(s.boxes.shown, QStringList{u"ask:您是否确定兑换此礼品"_s});
    // 300 − 100 leaves 200 points, and the stock goes from 2 to 1; the panel and the gift list
    // show both at once.
    EXPECT_EQ(s.points(u"M1"_s), 200);
    EXPECT_EQ(s.stock(shampoo), 1);
    EXPECT_EQ(text(panel, u"会员积分："_s), u"200"_s);
    EXPECT_EQ(rows(*form.giftModel()).first(), u"洗发水|1|100"_s);
    EXPECT_EQ(titles(*form.exchangedModel()),
              (QStringList{u"名称"_s, u"库存"_s, u"积分"_s, u"兑换日期"_s}));
    // Each exchange adds a row with the gift name, 1, its points and the clock time.
    EXPECT_EQ(rows(*form.exchangedModel()), QStringList{u"洗发水|1|100|2026-12-11 09:30:05"_s});

    // Too few points for the other gift.
    s.boxes.shown.clear();
    form.giftGrid()->setCurrentIndex(form.giftModel()->index(1, 0));
    QTest::mouseClick(findButton(&form, u"兑换"_s), Qt::LeftButton);
    // The question comes before the points check, so a yes still ends in the error: 200 points
    // cannot cover 1000.
    EXPECT_EQ(s.boxes.shown, (QStringList{u"ask:您是否确定兑换此礼品"_s, u"error:积分不足"_s}));
    EXPECT_EQ(s.points(u"M1"_s), 200);

    // The undo gives both back.
    s.boxes.shown.clear();
    QTest::mouseClick(findButton(&form, u"取消"_s), Qt::LeftButton);
    // Cancelling reverses the listed exchange: points back to 300, stock back to 2 and the list
    // empties.
    EXPECT_EQ(s.boxes.shown, QStringList{u"ask:您是否确定取消兑换此礼品"_s});
    EXPECT_EQ(s.points(u"M1"_s), 300);
    EXPECT_EQ(s.stock(shampoo), 2);
    EXPECT_EQ(form.exchangedModel()->rowCount(), 0);
    EXPECT_EQ(text(panel, u"会员积分："_s), u"300"_s);

    s.boxes.shown.clear();
    QTest::mouseClick(findButton(&form, u"保存"_s), Qt::LeftButton);
    // Saving only reports completion; the points and stock were already written when the exchange
    // was made.
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:积分兑换完毕"_s});
}

// SYPT "0" asks before printing, "1" prints at once, "2" never prints.
TEST(PointsWindowsTest, GiftReceiptFollowsTheReceiptSetting)
{
    PointsWindows s;
    // Receipt templates must exist before anything can print; the redirect makes the printer write
    // a PDF to this path.
    ASSERT_TRUE(EnsureDefaultTemplates(s.shop.folder()).ok());
    QTemporaryDir out;
    const QString pdf = out.path() + u"/jf.pdf"_s;
    ReceiptPrinter::setRedirect(pdf);
    s.addGift(u"洗发水"_s, 10, 10);
    struct Case
    {
        QString mode;
        QList<bool> answers;
        QStringList shown;
        bool printed;
    };
    // Each case gives the receipt setting, the answers queued for the exchange and print
    // questions, the questions expected, and whether a PDF must appear.
    const Case cases[] = {
        {u"0"_s, {true, false}, {u"ask:您是否确定兑换此礼品"_s, u"ask:是否打印小票"_s}, false},
        {u"0"_s, {true, true}, {u"ask:您是否确定兑换此礼品"_s, u"ask:是否打印小票"_s}, true},
        {u"1"_s, {true}, {u"ask:您是否确定兑换此礼品"_s}, true},
        {u"2"_s, {true}, {u"ask:您是否确定兑换此礼品"_s}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toStdString() + (c.printed ? " printed" : ""));
        // Removed first so a file from an earlier case cannot satisfy this one.
        QFile::remove(pdf);
        SetSetting(s.db(), u"SYPT"_s, c.mode);
        TIntegralToGiftForm form(s.ctx);
        open(form);
        findMember(form.memberPanel(), u"C001"_s);
        s.boxes.shown.clear();
        s.boxes.answers = c.answers;
        QTest::mouseClick(findButton(&form, u"兑换"_s), Qt::LeftButton);
        EXPECT_EQ(s.boxes.shown, c.shown);
        EXPECT_EQ(QFileInfo::exists(pdf), c.printed);
        if (c.printed) {
            // When no text can be read from the PDF, the content checks are skipped and only the
            // file's presence counts.
            if (const std::optional<QStringList> pages = test::pdfPages(pdf)) {
                ASSERT_FALSE(pages->isEmpty());
                EXPECT_TRUE(pages->first().contains(u"会员积分兑换单"_s))
                    << pages->first().toStdString();
                EXPECT_TRUE(pages->first().contains(u"洗发水"_s));
            }
        }
    }
    // The redirect is cleared so it does not outlast this test.
    ReceiptPrinter::setRedirect({});
}

// A chip card read with F12 finds its member; the exchange then writes the
// card with the points left.
TEST(PointsWindowsTest, GiftExchangeWithAChipCard)
{
    PointsWindows s;
    // Both simulated readers share one card file, so what the test saves there is what F12 reads
    // and what the exchange writes back.
    const QString file = SimulatedCardFile::pathIn(s.shop.folder().root());
    SimulatedMifareReader mifare{file};
    SimulatedSle4442Reader sle{file};
    CardReader reader{mifare, sle, {ContactlessMifareReader, u"FFFFFFFFFFFF"_s}};
    // With a reader set on the context, the read button is enabled, as the check below shows.
    s.ctx.cardReader = &reader;
    SimulatedCardFile card;
    ASSERT_TRUE(SimulatedCardFile::makeBlank(CardKind::MifareOne, {}, &card));
    // The card holds C001, 5050 fen and 300 points, the same as M1's row.
    ASSERT_TRUE(card.writeMemberInfo({u"C001"_s, Money::fromFen(5050), 300, {}}).ok());
    ASSERT_TRUE(card.save(file));
    s.addGift(u"洗发水"_s, 100, 2);

    TIntegralToGiftForm form(s.ctx);
    open(form);
    EXPECT_TRUE(form.memberPanel()->readCardButton()->isEnabled());
    // F12 on the form fills the card number from the card and finds the member without a message.
    QTest::keyClick(&form, Qt::Key_F12);
    EXPECT_EQ(form.memberPanel()->cardNoEdit()->text(), u"C001"_s);
    EXPECT_EQ(text(form.memberPanel(), u"会员姓名："_s), u"张三"_s);
    EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u'|').toStdString();

    QTest::mouseClick(findButton(&form, u"兑换"_s), Qt::LeftButton);
    EXPECT_EQ(s.points(u"M1"_s), 200);
    ASSERT_TRUE(card.load(file));
    // The card is reloaded from the file: points 300 − 100 = 200, balance unchanged.
    EXPECT_EQ(card.memberInfo(), (TMemberInfo{u"C001"_s, Money::fromFen(5050), 200, {}}));
}

TEST(PointsWindowsTest, CashExchangeFromTheKeyboard)
{
    PointsWindows s;
    // With SY_JF_M at 5, the figures below work out to 20 points per yuan: 300 points cap the
    // payout at 15, and 10 yuan costs 200.
    SetSetting(s.db(), u"SY_JF_M"_s, u"5"_s);
    TIntegralToCashForm form(s.ctx);
    open(form);
    EXPECT_EQ(form.windowTitle(), u"积分返现金"_s);
    EXPECT_FALSE(findButton(&form, u"兑换"_s)->isEnabled());
    EXPECT_TRUE(form.pointsEdit()->isReadOnly());
    EXPECT_TRUE(form.payoutLimitEdit()->isReadOnly());

    findMember(form.memberPanel(), u"C001"_s);
    // 300 points at 20 per yuan gives the cap of 15.
    EXPECT_EQ(form.payoutLimitEdit()->text(), u"15元"_s);
    EXPECT_EQ(QApplication::focusWidget(), form.cashEdit());
    QTest::keyClicks(form.cashEdit(), u"10"_s);
    // The points follow each keystroke: 10 × 20 = 200.
    EXPECT_EQ(form.pointsEdit()->text(), u"200"_s);
    // Not a whole number: the points stay as they were.
    QTest::keyClicks(form.cashEdit(), u"."_s);
    EXPECT_EQ(form.pointsEdit()->text(), u"200"_s);
    // One backspace removes the dot; the next two clear "10", leaving an empty box for "16".
    QTest::keyClick(form.cashEdit(), Qt::Key_Backspace);

    // More than the points pay for.
    QTest::keyClick(form.cashEdit(), Qt::Key_Backspace);
    QTest::keyClick(form.cashEdit(), Qt::Key_Backspace);
    QTest::keyClicks(form.cashEdit(), u"16"_s);
    // 16 yuan would need 320 points, more than 300; nothing is written and focus stays in the
    // amount box.
    QTest::keyClick(form.cashEdit(), Qt::Key_Return);
    EXPECT_EQ(s.boxes.shown, QStringList{u"error:积分不足"_s});
    EXPECT_EQ(s.points(u"M1"_s), 300);
    EXPECT_EQ(QApplication::focusWidget(), form.cashEdit());

    s.boxes.shown.clear();
    form.cashEdit()->setText(u"10"_s);
    QTest::keyClick(form.cashEdit(), Qt::Key_Return);
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:操作成功"_s});
    // 300 − 200 leaves 100 points, and the cap drops to 100 / 20 = 5.
    EXPECT_EQ(s.points(u"M1"_s), 100);
    EXPECT_EQ(text(form.memberPanel(), u"会员积分："_s), u"100"_s);
    EXPECT_EQ(form.payoutLimitEdit()->text(), u"5元"_s);
    // Both boxes are reset to 0 for the next payout.
    EXPECT_EQ(form.cashEdit()->text(), u"0"_s);
    EXPECT_EQ(form.pointsEdit()->text(), u"0"_s);
    const Record row = s.db().row(u"SELECT * FROM JF_LOG"_s);
    // The ledger row holds the points taken, 200, and the cash paid, 10 yuan.
    EXPECT_EQ(row.value(u"DJF"_s).toInt(), 200);
    EXPECT_EQ(Money::fromDb(row.value(u"FX"_s)), Money::fromYuan(10));
    EXPECT_EQ(row.value(u"OPT_MAN"_s).toString(), u"管理员"_s);
}

TEST(PointsWindowsTest, CashWindowStaysShutWithoutARate)
{
    PointsWindows s;
    SetSetting(s.db(), u"SY_JF_M"_s, u"0"_s);
    // With a zero rate the window is refused before it opens, and only the message is shown.
    OpenIntegralToCash(s.ctx, nullptr);
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:系统设置：积分无法兑换现金"_s});

    // Switched off while the window was open: found, told, closed.
    SetSetting(s.db(), u"SY_JF_M"_s, u"5"_s);
    TIntegralToCashForm form(s.ctx);
    open(form);
    // An empty setting counts as no rate too; it is found at the next member lookup.
    SetSetting(s.db(), u"SY_JF_M"_s, QString());
    s.boxes.shown.clear();
    findMember(form.memberPanel(), u"C001"_s);
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:系统设置：积分无法兑换现金"_s});
    // The window closes only after the message, through the event loop, hence the wait of up to 2
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 2000));
}

TEST(PointsWindowsTest, PointsAdjustmentBehindTheAdministratorPrompt)
{
    PointsWindows s;
    TIntegralModifyForm form(s.ctx);
    open(form);
    EXPECT_EQ(form.windowTitle(), u"积分修改"_s);
    EXPECT_EQ(titles(*form.model()),
              (QStringList{u"会员编码"_s, u"会员卡号"_s, u"会员卡类型"_s, u"会员姓名"_s, u"性别"_s,
                           u"卡状态"_s, u"卡余额"_s, u"开卡日期"_s, u"会员积分"_s, u"联系电话"_s,
                           u"身份证号码"_s, u"家庭地址"_s, u"车牌号码"_s, u"登记日期"_s,
                           u"QQ/MSN"_s, u"电子邮件"_s}));
    // Newest code first.
    ASSERT_EQ(form.model()->rowCount(), 3);
    // M3 was inserted last, so it heads the list.
    EXPECT_EQ(form.model()->text(0, 0), u"M3"_s);
    EXPECT_TRUE(form.grid()->alternatingRowColors());

    // "查找": by name; "退出查询" lists everyone again.
    EXPECT_FALSE(form.searchPanel()->isVisible());
    QTest::mouseClick(findButton(&form, u"查找"_s), Qt::LeftButton);
    EXPECT_TRUE(form.searchPanel()->isVisible());
    // The first search key is the customer name; the partial name then matches M1 only.
    EXPECT_EQ(form.searchKeyBox()->itemText(0), u"顾客姓名"_s);
    form.searchEdit()->setText(u"张"_s);
    QTest::mouseClick(findButton(&form, u"查询"_s), Qt::LeftButton);
    ASSERT_EQ(form.model()->rowCount(), 1);
    EXPECT_EQ(form.model()->text(0, 3), u"张三"_s);

    // "修改": the prompt, then the dialog with the points now.
    passAdminPrompt();
    // This handler is queued after the password one; both dialogs open in that order from the
    // single click on "修改".
    whenModal<TIntegralValueForm>([](TIntegralValueForm *w) {
        EXPECT_EQ(w->windowTitle(), u"积分修改"_s);
        EXPECT_EQ(w->pointsEdit()->text(), u"300"_s);
        w->pointsEdit()->setText(u"120"_s);
        QTest::keyClick(w->pointsEdit(), Qt::Key_Return);
    });
    QTest::mouseClick(findButton(&form, u"修改"_s), Qt::LeftButton);
    // 300 becomes 120; the ledger later records 180, the amount taken off.
    EXPECT_EQ(s.points(u"M1"_s), 120);
    EXPECT_EQ(form.model()->text(0, 8), u"120"_s);

    // A wrong password changes nothing.
    whenModal<TAdminPwdCheckForm>(
        [](TAdminPwdCheckForm *w) { QTest::mouseClick(findButton(w, u"退出"_s), Qt::LeftButton); });
    QTest::mouseClick(findButton(&form, u"清零"_s), Qt::LeftButton);
    EXPECT_EQ(s.points(u"M1"_s), 120);
    passAdminPrompt();
    QTest::mouseClick(findButton(&form, u"清零"_s), Qt::LeftButton);
    // Clearing acts only on the selected member: M1 drops to 0 while M2 keeps 500.
    EXPECT_EQ(s.points(u"M1"_s), 0);
    EXPECT_EQ(s.points(u"M2"_s), 500);

    // "全部清零" clears those the search does not list as well, after one
    // question.
    s.boxes.shown.clear();
    // The no answer ends the clear-all, so no password handler is queued for this click.
    s.boxes.answers = {false};
    QTest::mouseClick(findButton(&form, u"全部清零"_s), Qt::LeftButton);
    // The question text comes from the form itself, so the test does not repeat it.
    EXPECT_EQ(s.boxes.shown, QStringList{u"ask:"_s + TIntegralModifyForm::clearAllQuestion()});
    EXPECT_EQ(s.points(u"M2"_s), 500);
    passAdminPrompt();
    QTest::mouseClick(findButton(&form, u"全部清零"_s), Qt::LeftButton);
    // Every member is now at zero, not only M1, the one the search lists.
    EXPECT_EQ(s.db().scalar(u"SELECT COUNT(*) FROM BASE_KH WHERE KJF <> 0"_s).toInt(), 0);

    QTest::mouseClick(findButton(&form, u"退出查询"_s), Qt::LeftButton);
    EXPECT_FALSE(form.searchPanel()->isVisible());
    EXPECT_EQ(form.model()->rowCount(), 3);
    // Each change is in the points ledger, with what it took off and who
    // made it.
    QStringList logged;
    // The ledger is read in insert order; DJF is rounded the same way points() rounds.
    for (Query q = s.db().exec(u"SELECT KH_ID, DJF, LPNAME, OPT_MAN FROM JF_LOG ORDER BY ID"_s);
         q.next();) {
        logged << u"%1 %2 %3 %4"_s.arg(q.value(0).toString())
                      .arg(qRound64(q.value(1).toDouble()))
                      .arg(q.value(2).toString(), q.value(3).toString());
    }
    const QString who = s.ctx.userName;
    // The adjustment logs 180 (300 − 120). Each clearing logs the points it removed: M1 120, then
    // M2 500 and M3 80. M1, already at zero, gets no entry from the clear-all.
    EXPECT_EQ(logged, (QStringList{u"M1 180 积分调整 "_s + who, u"M1 120 积分清零 "_s + who,
                                   u"M2 500 积分清零 "_s + who, u"M3 80 积分清零 "_s + who}));
}

// The dialog was opened on 300 points; another desk spent 50 before "确定".
TEST(PointsWindowsTest, PointsDialogRefusesAValueTypedOverOlderPoints)
{
    PointsWindows s;
    // The dialog is built with 300, the points it takes as current.
    TIntegralValueForm dialog(s.ctx, u"M1"_s, 300);
    open(dialog);
    // Another desk changes the stored points to 250 behind the open dialog.
    s.db().exec(u"UPDATE BASE_KH SET KJF = 250 WHERE BM = 'M1'"_s);
    dialog.pointsEdit()->setText(u"400"_s);
    QTest::mouseClick(findButton(&dialog, u"确定"_s), Qt::LeftButton);
    EXPECT_EQ(s.boxes.shown, QStringList{u"error:该会员的积分已变为250，请重新修改"_s});
    EXPECT_EQ(s.points(u"M1"_s), 250);
    EXPECT_TRUE(dialog.isVisible());
    // The refusal loads the current 250 into the box and keeps the dialog open; the same 400 is
    // then accepted because 250 is now the known value.
    EXPECT_EQ(dialog.pointsEdit()->text(), u"250"_s);
    dialog.pointsEdit()->setText(u"400"_s);
    QTest::mouseClick(findButton(&dialog, u"确定"_s), Qt::LeftButton);
    EXPECT_EQ(s.points(u"M1"_s), 400);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(PointsWindowsTest, PointsAdjustmentIsNotForChipCards)
{
    PointsWindows s;
    const QString file = SimulatedCardFile::pathIn(s.shop.folder().root());
    SimulatedMifareReader mifare{file};
    SimulatedSle4442Reader sle{file};
    CardReader reader{mifare, sle, {ContactlessMifareReader, u"FFFFFFFFFFFF"_s}};
    s.ctx.cardReader = &reader;
    // With a chip card reader set on the context, the window is refused with an error instead of
    // opening.
    OpenIntegralModify(s.ctx, nullptr);
    EXPECT_EQ(s.boxes.shown,
              QStringList{u"error:IC卡不能修改积分，若一定要修改请使用IC卡初始化功能。"_s});
}

// The window shows the report computed in core for the dates entered.
TEST(PointsWindowsTest, ReportsShowTheFiguresOfCore)
{
    PointsWindows s;
    SetSetting(s.db(), u"SY_JF_M"_s, u"5"_s);
    // M1 exchanges this gift (300 → 200), then takes 3 yuan at 20 points per yuan (200 → 140),
    // giving each report one row.
    s.addGift(u"洗发水"_s, 100, 5);
    TIntegralToGiftForm gifts(s.ctx);
    open(gifts);
    findMember(gifts.memberPanel(), u"C001"_s);
    QTest::mouseClick(findButton(&gifts, u"兑换"_s), Qt::LeftButton);
    gifts.close();
    TIntegralToCashForm cash(s.ctx);
    open(cash);
    findMember(cash.memberPanel(), u"C001"_s);
    cash.cashEdit()->setText(u"3"_s);
    QTest::mouseClick(findButton(&cash, u"兑换"_s), Qt::LeftButton);
    cash.close();

    const struct
    {
        PointsReport mode;
        QStringList shown;
    } reports[] = {
        {PointsReport::GiftDetail, {u"2026-12-11 09:30:05|M1|张三|C001|300|洗发水|1|100|管理员"_s}},
        {PointsReport::CashDetail, {u"2026-12-11 09:30:05|M1|张三|C001|200|60|3.00|管理员"_s}},
        {PointsReport::GiftSummary, {u"洗发水|1|100"_s}},
        {PointsReport::CashSummary, {u"2026-12-11|60|3.00"_s}},
    };
    for (const auto &r : reports) {
        TJFReportForm form(s.ctx, r.mode);
        open(form);
        SCOPED_TRACE(form.windowTitle().toStdString());
        // No dates are set, so the form's starting dates must cover the exchanges made above.
        QTest::mouseClick(findButton(&form, u"查询"_s), Qt::LeftButton);
        ASSERT_NE(form.resultModel(), nullptr);
        EXPECT_EQ(rows(*form.resultModel()), r.shown);
        // The column titles must match PointsReportColumns for the same mode.
        EXPECT_EQ(titles(*form.resultModel()), PointsReportColumns(r.mode));
    }
}

// Tab follows the screen: the card number, its buttons, the amount, then the
// window's buttons; the read-only boxes are passed by.
TEST(PointsWindowsTest, CashWindowTabOrderFollowsTheScreen)
{
    PointsWindows s;
    SetSetting(s.db(), u"SY_JF_M"_s, u"5"_s);
    TIntegralToCashForm form(s.ctx);
    open(form);
    findMember(form.memberPanel(), u"C001"_s);
    // Focus goes back to the card number box, since the lookup moved it to the amount box.
    form.memberPanel()->cardNoEdit()->setFocus();
    QStringList order;
    // Five Tab presses record five focus owners by accessible name; the read-card button is
    // disabled without a reader, so it is not part of the order.
    for (int i = 0; i < 5; ++i) {
        const QWidget *w = QApplication::focusWidget();
        // A null focus widget records an empty name instead of being dereferenced.
        order << (w ? w->accessibleName() : QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order,
              (QStringList{u"会员卡号："_s, u"查询"_s, u"兑换现金："_s, u"兑换"_s, u"退出"_s}));
}
