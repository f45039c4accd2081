// The cashier's windows: the keyboard path from card number to a settled
// slip, holding, deleting and cancelling, the status rule of the editing
// controls, prices under ZK, the payment dialog's free slip and the card
// password, re-pricing between member and walk-in, reversal, what follows a
// settlement, and the pickers.
#include "core/money/money.h"
#include "core/receipts/receipt_template_store.h"
#include "core/settings/app_config.h"
#include "core/settings/shop_settings.h"
#include "core/sms/sms_test_support.h"
#include "devices/card_reader.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"
#include "support/card_holders.h"
#include "support/recording_cash_drawer.h"
#include "support/window_test_helpers.h"
#include "ui/accounts/consumer_enquiry_form.h"
#include "ui/accounts/jccx_form.h"
#include "ui/cashier/front_office_cashier_form.h"
#include "ui/cashier/sy_check_fw_form.h"
#include "ui/cashier/sy_check_product_form.h"
#include "ui/cashier/syjs_form.h"
#include "ui/cashier/ygcx_form.h"
#include "ui/receipts/receipt_preview_form.h"
#include "ui/receipts/receipt_printer.h"
#include "ui/widgets/admin_pwd_check_form.h"
#include "ui/widgets/find_vip_info_form.h"
#include "ui/widgets/kh_pwd_check_form.h"
#include "ui/widgets/table_model.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::findButton;
using test::whenModal;

// Each test builds its own shop on WindowFixture. It seeds three categories, four services, one
// stocked product, three employees and two card types, and owns the config and cash drawer that
// ctx points to.
struct CashierShop : test::WindowFixture
{
    // config and drawer are members, so they outlive every form the tests create after the
    // fixture. Tests change config fields such as openCashDrawer, icSet and isYD.
    AppConfig config;
    RecordingCashDrawer drawer;

    CashierShop()
    {
        ctx.config = &config;
        ctx.cashDrawer = &drawer;
        // L1 and L2 hold the services below and L3 holds the product. The FTYPE values differ
        // between the two groups.
        db().exec(u"INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L1', '洗护', 2), "
                  "('L2', '烫染', 2), ('L3', '用品', 1)"_s);
        // F3 takes no card discount; F4 is disabled.
        db().exec(u"INSERT INTO BASE_FW (BM, NAME, FJG, FTM, FPY, FLB, FZT, FDZ, FJF) VALUES "
                  "('F1', '洗发', 30, '6901', 'XF', 'L1', 1, 1, 1), "
                  "('F2', '护理', 80, '6902', 'HL', 'L1', 1, 1, 1), "
                  "('F3', '烫发', 200, '6903', 'TF', 'L2', 1, 0, 1), "
                  "('F4', '修眉', 20, '6904', 'XM', 'L1', 0, 1, 1)"_s);
        // P1 sells at 50 with a stock of 10. The reversal test watches this stock go 10 → 9 → 10.
        db().exec(u"INSERT INTO BASE_CP (BM, NAME, FJG, FTM, FPY, FLB, FZT, FDZ, FJF, FKC) VALUES "
                  "('P1', '洗发水', 50, '6911', 'XFS', 'L3', 1, 1, 1, 10)"_s);
        // Y12 exists so that the employee search for "Y1" matches two codes.
        db().exec(u"INSERT INTO BASE_YG (BM, NAME, YBM) VALUES ('Y1', '张三', NULL), "
                  "('Y2', '李四', NULL), ('Y12', '王五', NULL)"_s);
        // H1 gives 0.8 on services and 0.9 on products. H3 keeps both factors at 1 and is the card
        // used with counted items.
        db().exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ, ZSJF, FWZK, CPZK, FWJF, CPJF, "
                  "CKJF, KCST) VALUES "
                  "('H1', '金卡', '1001', 0, 0, 0, 0.8, 0.9, 10, 5, 999999, 1), "
                  "('H3', '十次卡', '1002', 0, 0, 0, 1, 1, 0, 0, 999999, 1)"_s);
        // SYPT "2" is the default here, and the settlement tests under it expect no receipt
        // question. Later tests set "0", which asks, and "1", which prints without asking. STSMS1
        // "0" keeps messages off until a test turns them on.
        SetSetting(db(), u"SYPT"_s, u"2"_s);
        SetSetting(db(), u"STSMS1"_s, u"0"_s);
    }

    // The balance is given in whole yuan. Each item pair is a service code with its remaining
    // uses, for counted cards.
    void addMember(const QString &code, const QString &cardNo, const QString &type, int balance,
                   qint64 points = 0, const QString &password = {},
                   QList<std::pair<QString, int>> items = {})
    {
        test::AddCardHolder(db(), shop.clock(),
                            {code, cardNo, u"林晓"_s, type, Money::fromYuan(balance), points,
                             u"1"_s, password, std::move(items)});
    }

    // Reads a slip row by its DNO. member() reads a member row by card number, and count() returns
    // the first column of a query as an integer.
    Record slip(const QString &dno)
    {
        return db().row(u"SELECT * FROM XS_DAN WHERE DNO = ?"_s, {dno});
    }
    Record member(const QString &cardNo)
    {
        return db().row(u"SELECT * FROM BASE_KH WHERE CARDNO = ?"_s, {cardNo});
    }
    qint64 count(const QString &sql, const QVariantList &values = {})
    {
        return db().scalar(sql, values).toLongLong();
    }
};

void open(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// selectAll makes the typed text replace what the edit held. The Return key then commits it, just
// as the desk's keyboard path does.
void typeAndEnter(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Reads a spin box value through Money::fromDb. A widget of any other type records a failure and
// yields zero Money.
Money amount(QWidget *w)
{
    auto *box = qobject_cast<QDoubleSpinBox *>(w);
    EXPECT_NE(box, nullptr);
    return box ? Money::fromDb(box->value()) : Money();
}

// A label that has no line edit records a failure naming the label and yields an empty string.
QString text(const TFrontOfficeCashierForm &form, const QString &label)
{
    auto *e = qobject_cast<QLineEdit *>(form.field(label));
    EXPECT_NE(e, nullptr) << label.toStdString();
    return e ? e->text() : QString();
}

// Toolbar actions are found as tool buttons and panel buttons as push buttons. A caption looked up
// with the wrong kind finds nothing.
QAbstractButton *tool(QWidget *form, const QString &caption)
{
    return findButton<QToolButton>(form, caption);
}

QAbstractButton *push(QWidget *form, const QString &caption)
{
    return findButton<QPushButton>(form, caption);
}

// A dialog opened from another one takes the keyboard once it is active.
void activate(QWidget *w)
{
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    // Lets queued activation and focus events run, so the next key goes to the widget that has
    // focus.
    QApplication::processEvents();
}

// A tick box takes a click on its box, not anywhere in its row.
void clickBox(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// F5 in the cashier, which has the keyboard again after any dialog closed.
void pressF5(QWidget &form)
{
    activate(&form);
    QTest::keyClick(&form, Qt::Key_F5);
}

// Presses Enter in the payment dialog once it is up (after `before`), where
// the focus is: the desk settles from the keyboard.
void payWithEnter(std::function<void(TSYJSForm *)> before = {})
{
    // whenModal arms a handler for the next payment dialog. Tests therefore call this before
    // pressF5 opens it. Enter is sent to the focused widget inside the dialog, or to the dialog
    // itself if focus is elsewhere.
    whenModal<TSYJSForm>([before](TSYJSForm *w) {
        activate(w);
        if (before)
            before(w);
        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && focus->window() == w)
            << (focus ? focus->metaObject()->className() : "none") << " "
            << (focus ? focus->window()->metaObject()->className() : "");
        QTest::keyClick(focus && focus->window() == w ? focus : w, Qt::Key_Return);
        // If Enter left the dialog open, the test records a failure and rejects the dialog. Its
        // modal loop then returns and the test can continue.
        if (w->isVisible()) {
            ADD_FAILURE() << "Enter did not close the payment dialog";
            w->reject();
        }
    });
}

QString lastShown(const test::ScriptedMessageBoxes &boxes)
{
    // Returns an empty string when no message was shown.
    return boxes.shown.isEmpty() ? QString() : boxes.shown.last();
}

} // namespace

TEST(TFrontOfficeCashierForm, KeyboardPathSettlesAMemberSlip)
{
    CashierShop s;
    s.config.openCashDrawer = true;
    // The member has a balance of 500 and 100 points on card type H1 (service factor 0.8).
    s.addMember(u"M1"_s, u"C1001"_s, u"H1"_s, 500, 100);

    TFrontOfficeCashierForm form(s.ctx);
    open(form);
    EXPECT_EQ(form.windowTitle(), u"前台收银"_s);
    // A slip is begun at once, with "开单" off until it is done.
    ASSERT_TRUE(form.currentSlip().has_value());
    EXPECT_TRUE(form.building());
    EXPECT_FALSE(tool(&form, u"开单"_s)->isEnabled());
    EXPECT_FALSE(form.slipGrid()->isEnabled());
    EXPECT_FALSE(push(&form, u"IC读卡(F12)"_s)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), form.cardNoEdit());
    const QString dno = form.currentSlip()->DNO;
    // DSTATUS "1001" marks an unsettled slip. The tests expect "1002" after settlement and "1001"
    // again after a reversal.
    EXPECT_EQ(s.slip(dno).value(u"DSTATUS"_s).toString(), u"1001"_s);

    // Entering the card number attaches the member. Focus then moves to the service barcode edit,
    // ready for scanning.
    typeAndEnter(form.cardNoEdit(), u"C1001"_s);
    EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u'|').toStdString();
    EXPECT_EQ(text(form, u"卡余额"_s), u"500.00"_s);
    EXPECT_EQ(text(form, u"会员积分"_s), u"100"_s);
    EXPECT_EQ(text(form, u"卡名称"_s), u"金卡"_s);
    EXPECT_EQ(text(form, u"顾客类型"_s), u"会员"_s);
    EXPECT_TRUE(findButton<QRadioButton>(&form, u"老客"_s)->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), form.barcodeEdit(LineKind::Service));

    QTest::keyClicks(form.barcodeEdit(LineKind::Service), u"6901"_s);
    QTest::keyClick(form.barcodeEdit(LineKind::Service), Qt::Key_Return);
    QTest::keyClicks(form.barcodeEdit(LineKind::Service), u"6902"_s);
    QTest::keyClick(form.barcodeEdit(LineKind::Service), Qt::Key_Return);
    ASSERT_EQ(form.lines().size(), 2);
    EXPECT_EQ(form.lineGrid(LineKind::Service)->rowCount(), 2);
    // Each scanned barcode adds a line, and the edit is emptied for the next one.
    EXPECT_TRUE(form.barcodeEdit(LineKind::Service)->text().isEmpty());
    // 30 × 0.8 + 80 × 0.8
    EXPECT_EQ(amount(form.field(u"合计金额"_s)), Money::fromYuan(88));
    EXPECT_EQ(amount(form.field(u"应收金额"_s)), Money::fromYuan(88));

    // The whole 88 is put on the member card, and no cash is asked for.
    payWithEnter([](TSYJSForm *w) {
        EXPECT_EQ(w->windowTitle(), u"结算"_s);
        EXPECT_EQ(amount(w->field(u"消费总额"_s)), Money::fromYuan(88));
        EXPECT_EQ(amount(w->field(u"会员卡付款"_s)), Money::fromYuan(88));
        EXPECT_EQ(amount(w->field(u"实付现金"_s)), Money());
    });
    pressF5(form);

    const Record slip = s.slip(dno);
    EXPECT_EQ(slip.value(u"DSTATUS"_s).toString(), u"1002"_s);
    EXPECT_EQ(slip.value(u"KH_TYPE"_s).toString(), u"1001"_s);
    EXPECT_EQ(slip.value(u"CARDNO"_s).toString(), u"C1001"_s);
    EXPECT_EQ(Money::fromDb(slip.value(u"M_HY"_s)), Money::fromYuan(88));
    // The day of RU_DATE comes from the shop clock, so the expected day is fixed.
    EXPECT_EQ(slip.value(u"RU_DATE"_s).toString().left(10), u"2026-12-11"_s);
    const Record m = s.member(u"C1001"_s);
    // 500 − 88 leaves 412 on the member. XFSUM grows by the 88 spent.
    EXPECT_EQ(Money::fromDb(m.value(u"KYE"_s)), Money::fromYuan(412));
    EXPECT_EQ(Money::fromDb(m.value(u"XFSUM"_s)), Money::fromYuan(88));
    // The settled slip is current, listed, and the desk may open the next.
    EXPECT_FALSE(form.building());
    EXPECT_TRUE(tool(&form, u"开单"_s)->isEnabled());
    EXPECT_TRUE(form.currentSlip()->settled());
    EXPECT_GE(form.slipModel()->findRow(u"DNO", dno), 0);
    // openCashDrawer is on, so settling sends exactly one kick command to the drawer.
    EXPECT_EQ(s.drawer.jobs(), QByteArrayList{CashDrawer::kickCommand()});
    EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u'|').toStdString();
}

TEST(TFrontOfficeCashierForm, HoldDeleteCancelAndClosing)
{
    CashierShop s;
    TFrontOfficeCashierForm form(s.ctx);
    open(form);
    const QString first = form.currentSlip()->DNO;

    // Nothing to hold yet.
    QTest::mouseClick(push(&form, u"保存"_s), Qt::LeftButton);
    // The prefix before ':' is not checked, only the text.
    EXPECT_TRUE(lastShown(s.boxes).endsWith(u":消费明细为空"_s))
        << lastShown(s.boxes).toStdString();

    typeAndEnter(form.barcodeEdit(LineKind::Service), u"6901"_s);
    form.findChild<QLineEdit *>(u"手工单号"_s)->setText(u"H-88"_s);
    // The question that follows saving is answered no, so the slip is held and not settled.
    s.boxes.answers = {false};
    QTest::mouseClick(push(&form, u"保存"_s), Qt::LeftButton);
    EXPECT_EQ(lastShown(s.boxes), u"ask:是否进行此单据结算"_s);
    Record held = s.slip(first);
    // The held slip stays unsettled and keeps its day, the manual number typed in, and its total
    // of 30.
    EXPECT_EQ(held.value(u"DSTATUS"_s).toString(), u"1001"_s);
    EXPECT_EQ(held.value(u"RU_DATE"_s).toString().left(10), u"2026-12-11"_s);
    EXPECT_EQ(held.value(u"M_SDNO"_s).toString(), u"H-88"_s);
    EXPECT_EQ(Money::fromDb(held.value(u"M_HJ"_s)), Money::fromYuan(30));
    EXPECT_FALSE(form.building());
    EXPECT_TRUE(tool(&form, u"开单"_s)->isEnabled());
    const int row = form.slipModel()->findRow(u"DNO", first);
    ASSERT_GE(row, 0);
    // Unsettled slips are drawn in red.
    EXPECT_EQ(form.slipModel()->index(row, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::red));
    // Column 5 of the slip list shows the total with the currency sign and two decimals.
    EXPECT_EQ(form.slipModel()->index(row, 5).data().toString(), u"￥30.00"_s);

    // A new slip, cancelled: it goes with its lines.
    QTest::mouseClick(tool(&form, u"开单"_s), Qt::LeftButton);
    // Opening a new slip gives it its own DNO, while the held slip stays in the list.
    const QString second = form.currentSlip()->DNO;
    EXPECT_NE(second, first);
    EXPECT_TRUE(form.building());
    typeAndEnter(form.barcodeEdit(LineKind::Service), u"6902"_s);
    // A scanned line is written to XS_CPS at once, before the slip is saved.
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM XS_CPS WHERE DNO = ?"_s, {second}), 1);
    QTest::mouseClick(tool(&form, u"取消"_s), Qt::LeftButton);
    // Cancelling removes the new slip and its lines. The held slip becomes current again.
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM XS_DAN WHERE DNO = ?"_s, {second}), 0);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM XS_CPS WHERE DNO = ?"_s, {second}), 0);
    EXPECT_FALSE(form.building());
    ASSERT_TRUE(form.currentSlip().has_value());
    EXPECT_EQ(form.currentSlip()->DNO, first);

    // "删除" asks, then the held slip goes with its lines.
    s.boxes.answers = {false};
    // The first click is answered no and leaves the slip. The second is answered yes and deletes
    // it with its lines.
    QTest::mouseClick(tool(&form, u"删除"_s), Qt::LeftButton);
    EXPECT_EQ(lastShown(s.boxes), u"ask:您是否确定删除此单据"_s);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM XS_DAN WHERE DNO = ?"_s, {first}), 1);
    s.boxes.answers = {true};
    QTest::mouseClick(tool(&form, u"删除"_s), Qt::LeftButton);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM XS_DAN WHERE DNO = ?"_s, {first}), 0);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM XS_CPS WHERE DNO = ?"_s, {first}), 0);
    EXPECT_EQ(form.slipModel()->rowCount(), 0);

    // Closing the window while a slip is being built drops it.
    QTest::mouseClick(tool(&form, u"开单"_s), Qt::LeftButton);
    typeAndEnter(form.barcodeEdit(LineKind::Service), u"6901"_s);
    // Closing while a slip is being built deletes it. This leaves both slip tables empty, because
    // the only other slip was deleted above.
    QTest::mouseClick(tool(&form, u"退出"_s), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM XS_DAN"_s), 0);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM XS_CPS"_s), 0);
}

TEST(TFrontOfficeCashierForm, EditingControlsFollowTheSlipStatus)
{
    CashierShop s;
    TFrontOfficeCashierForm form(s.ctx);
    open(form);
    typeAndEnter(form.barcodeEdit(LineKind::Service), u"6901"_s);
    const QString dno = form.currentSlip()->DNO;

    // The lambda gathers the labelled fields, five panel buttons, both barcode edits and the first
    // radio button. It is called again for each check.
    const auto controls = [&form]() -> QList<QWidget *> {
        QList<QWidget *> out;
        for (const QString &label :
             {u"会员刷卡："_s, u"顾客姓名"_s, u"性别"_s, u"电话"_s, u"合计金额"_s, u"优惠金额"_s,
              u"应收金额"_s, u"男客人数"_s, u"女客人数"_s, u"消费备注"_s, u"手工单号"_s})
            out << form.field(label);
        for (const QString &caption :
             {u"会员消费"_s, u"散客消费"_s, u"结算(F5)"_s, u"保存"_s, u"增加"_s})
            out << push(&form, caption);
        out << form.barcodeEdit(LineKind::Service) << form.barcodeEdit(LineKind::Product);
        // findChild returns the first radio button under the form.
        out << form.findChild<QRadioButton *>();
        return out;
    };
    for (QWidget *w : controls()) {
        ASSERT_NE(w, nullptr);
        // The control's accessible name is printed, to show which one failed.
        EXPECT_TRUE(w->isEnabled()) << w->accessibleName().toStdString();
    }
    EXPECT_TRUE(form.lineGrid(LineKind::Service)
                    ->item(0, TFrontOfficeCashierForm::QuantityColumn)
                    ->flags()
                    .testFlag(Qt::ItemIsEditable));

    // The slip holds one 30 service and is settled with Enter. Afterwards every gathered control
    // and the quantity cell must be locked, while the slip list opens up.
    payWithEnter();
    pressF5(form);
    ASSERT_EQ(s.slip(dno).value(u"DSTATUS"_s).toString(), u"1002"_s);
    for (QWidget *w : controls())
        EXPECT_FALSE(w->isEnabled()) << w->accessibleName().toStdString();
    EXPECT_FALSE(form.lineGrid(LineKind::Service)
                     ->item(0, TFrontOfficeCashierForm::QuantityColumn)
                     ->flags()
                     .testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(form.slipGrid()->isEnabled());

    // A settled slip refuses every change.
    const struct
    {
        std::function<void()> act;
        QString shown;
    } refusals[] = {
        {[&] { form.deleteSlip(); }, u"单据已结算，不能删除"_s},
        {[&] { form.addLines(LineKind::Service); }, u"对应单据已结算，不能操作"_s},
        {[&] { form.removeLine(LineKind::Service); }, u"对应单据已结算，不能操作"_s},
        {[&] { form.holdSlip(); }, u"单据已结算"_s},
        {[&] { form.settleSlip(); }, u"单据已结算"_s},
    };
    // Each refusal must show exactly one message ending with its text. After all five, the slip is
    // still settled and has its one line.
    for (const auto &r : refusals) {
        s.boxes.shown.clear();
        r.act();
        ASSERT_EQ(s.boxes.shown.size(), 1) << r.shown.toStdString();
        EXPECT_TRUE(s.boxes.shown.first().endsWith(u':' + r.shown))
            << s.boxes.shown.first().toStdString();
    }
    EXPECT_EQ(s.slip(dno).value(u"DSTATUS"_s).toString(), u"1002"_s);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM XS_CPS WHERE DNO = ?"_s, {dno}), 1);

    // The next slip is open for editing again.
    QTest::mouseClick(tool(&form, u"开单"_s), Qt::LeftButton);
    // Opening a new slip unlocks the controls again.
    for (QWidget *w : controls())
        EXPECT_TRUE(w->isEnabled()) << w->accessibleName().toStdString();
}

TEST(TFrontOfficeCashierForm, PriceDiscountAndAmountsEditableOnlyUnderZk)
{
    // Each round gets a fresh shop, because ZK is read from that shop's settings.
    for (const bool zk : {true, false}) {
        SCOPED_TRACE(zk ? "ZK 1" : "ZK 0");
        CashierShop s;
        SetSetting(s.db(), u"ZK"_s, zk ? u"1"_s : u"0"_s);
        // YG1 and YG2 name the first two employee columns. YG3 is unset, so the third column keeps
        // the default title "员工3".
        SetSetting(s.db(), u"YG1"_s, u"发型师"_s);
        SetSetting(s.db(), u"YG2"_s, u"助理"_s);
        TFrontOfficeCashierForm form(s.ctx);
        open(form);
        typeAndEnter(form.barcodeEdit(LineKind::Service), u"6902"_s);
        QTableWidget *grid = form.lineGrid(LineKind::Service);
        const auto editable = [grid](int column) {
            return grid->item(0, column)->flags().testFlag(Qt::ItemIsEditable);
        };
        // Price and factor cells can be edited only when ZK is "1". Quantity is always editable
        // and the total never is.
        EXPECT_EQ(editable(TFrontOfficeCashierForm::PriceColumn), zk);
        EXPECT_EQ(editable(TFrontOfficeCashierForm::FactorColumn), zk);
        EXPECT_TRUE(editable(TFrontOfficeCashierForm::QuantityColumn));
        EXPECT_FALSE(editable(TFrontOfficeCashierForm::TotalColumn));
        EXPECT_TRUE(qobject_cast<QDoubleSpinBox *>(form.field(u"合计金额"_s))->isReadOnly());
        // "合计金额" is always read-only. "优惠金额" and "应收金额" are read-only only when ZK is "0".
        EXPECT_EQ(qobject_cast<QDoubleSpinBox *>(form.field(u"优惠金额"_s))->isReadOnly(), !zk);
        EXPECT_EQ(qobject_cast<QDoubleSpinBox *>(form.field(u"应收金额"_s))->isReadOnly(), !zk);
        // Column titles: from the settings, the default without one.
        QStringList titles;
        for (int c = 0; c < grid->columnCount(); ++c)
            titles << grid->horizontalHeaderItem(c)->text();
        EXPECT_EQ(titles, (QStringList{u"编码"_s, u"项目名称"_s, u"单位"_s, u"单价(元)"_s,
                                       u"数量"_s, u"折扣"_s, u"合计(元)"_s, u"计次"_s, u"发型师"_s,
                                       u"助理"_s, u"员工3"_s}));

        // A quantity typed into the grid is stored and the totals follow.
        grid->item(0, TFrontOfficeCashierForm::QuantityColumn)->setData(Qt::EditRole, 2);
        EXPECT_EQ(s.count(u"SELECT CP_COU FROM XS_CPS WHERE DNO = ?"_s, {form.currentSlip()->DNO}),
                  2);
        EXPECT_EQ(amount(form.field(u"合计金额"_s)), Money::fromYuan(160));
        EXPECT_EQ(amount(form.field(u"应收金额"_s)), Money::fromYuan(160));
        // An employee code put on the line is stored with it.
        grid->setCurrentCell(0, TFrontOfficeCashierForm::Employee1Column);
        form.setEmployee(LineKind::Service, 0, u"Y2"_s);
        EXPECT_EQ(
            s.db()
                .scalar(u"SELECT TC_MAN1 FROM XS_CPS WHERE DNO = ?"_s, {form.currentSlip()->DNO})
                .toString(),
            u"Y2"_s);
    }
}

TEST(TSYJSForm, FreeSlipNeedsTheAdministratorWhenMdIsOn)
{
    CashierShop s;
    // With MD "1", ticking the free box asks for the administrator password first.
    SetSetting(s.db(), u"MD"_s, u"1"_s);
    TFrontOfficeCashierForm form(s.ctx);
    open(form);
    typeAndEnter(form.barcodeEdit(LineKind::Service), u"6901"_s);
    const QString dno = form.currentSlip()->DNO;

    // checked starts true and becomes false only if the handler ran and the box stayed unticked.
    bool checked = true;
    Money cashAfterRefusal;
    // The handler for the password prompt is armed before the click that opens it, and it runs
    // during that click.
    whenModal<TSYJSForm>([&](TSYJSForm *w) {
        activate(w);
        // A wrong password, then "退出": the slip is not free.
        whenModal<TAdminPwdCheckForm>([&](TAdminPwdCheckForm *admin) {
            activate(admin);
            QTest::keyClicks(admin->passwordEdit(), u"wrong"_s);
            QTest::keyClick(admin->passwordEdit(), Qt::Key_Return);

            // After the wrong password the prompt stays open, and "退出" dismisses it without
            // granting the free slip.
            QTest::mouseClick(findButton(admin, u"退出"_s), Qt::LeftButton);
        });
        clickBox(w->freeBox());
        checked = w->freeBox()->isChecked();
        // After the refusal, cash due stays at the full 30.
        cashAfterRefusal = amount(w->field(u"实付现金"_s));
        // With the administrator's password it is.
        whenModal<TAdminPwdCheckForm>([](TAdminPwdCheckForm *admin) {
            activate(admin);
            QTest::keyClicks(admin->passwordEdit(), u"admin"_s);
            QTest::keyClick(admin->passwordEdit(), Qt::Key_Return);
        });
        clickBox(w->freeBox());
        EXPECT_TRUE(w->freeBox()->isChecked());
        EXPECT_EQ(amount(w->field(u"实付现金"_s)), Money());
        QTest::mouseClick(w->settleButton(), Qt::LeftButton);
    });
    // This click opens the payment dialog and runs the handler above to the end.
    QTest::mouseClick(push(&form, u"结算(F5)"_s), Qt::LeftButton);
    EXPECT_FALSE(checked);
    EXPECT_EQ(cashAfterRefusal, Money::fromYuan(30));
    EXPECT_TRUE(s.boxes.shown.contains(u"error:管理员密码错误"_s))
        << s.boxes.shown.join(u'|').toStdString();

    const Record slip = s.slip(dno);
    EXPECT_EQ(slip.value(u"DSTATUS"_s).toString(), u"1002"_s);
    // The whole 30 is recorded as M_MD, and no cash is taken.
    EXPECT_EQ(Money::fromDb(slip.value(u"M_MD"_s)), Money::fromYuan(30));
    EXPECT_EQ(Money::fromDb(slip.value(u"M_XJ"_s)), Money());
}

TEST(TSYJSForm, CardPasswordGuardsTheSettlement)
{
    CashierShop s;
    s.config.openCashDrawer = true;
    // The member's card is protected by the password "1234".
    s.addMember(u"M1"_s, u"C2001"_s, u"H1"_s, 500, 0, u"1234"_s);
    TFrontOfficeCashierForm form(s.ctx);
    open(form);
    typeAndEnter(form.cardNoEdit(), u"C2001"_s);
    typeAndEnter(form.barcodeEdit(LineKind::Service), u"6901"_s);
    const QString dno = form.currentSlip()->DNO;

    // "退出" in the password prompt: nothing is stored, the drawer opens.
    payWithEnter([](TSYJSForm *) {
        whenModal<TKHPwdCheckForm>([](TKHPwdCheckForm *w) {
            activate(w);
            QTest::mouseClick(findButton(w, u"退出"_s), Qt::LeftButton);
        });
    });
    pressF5(form);
    // Leaving the prompt stores nothing: the slip stays unsettled and the balance untouched.
    EXPECT_EQ(s.slip(dno).value(u"DSTATUS"_s).toString(), u"1001"_s);
    EXPECT_EQ(Money::fromDb(s.member(u"C2001"_s).value(u"KYE"_s)), Money::fromYuan(500));
    EXPECT_EQ(s.drawer.jobs().size(), 1);
    EXPECT_TRUE(form.currentSlip().has_value() && !form.currentSlip()->settled());

    // A wrong password stays in the prompt; the right one settles.
    payWithEnter([](TSYJSForm *) {
        whenModal<TKHPwdCheckForm>([](TKHPwdCheckForm *w) {
            activate(w);
            QTest::keyClicks(w->passwordEdit(), u"9999"_s);
            QTest::keyClick(w->passwordEdit(), Qt::Key_Return);

            // A wrong password leaves the prompt on screen, so the right one can be typed into the
            // same prompt.
            EXPECT_TRUE(w->isVisible());
            w->passwordEdit()->clear();
            QTest::keyClicks(w->passwordEdit(), u"1234"_s);
            QTest::keyClick(w->passwordEdit(), Qt::Key_Return);
        });
    });
    pressF5(form);
    EXPECT_TRUE(s.boxes.shown.contains(u"error:会员卡密码错误"_s))
        << s.boxes.shown.join(u'|').toStdString();
    EXPECT_EQ(s.slip(dno).value(u"DSTATUS"_s).toString(), u"1002"_s);
    // 500 − 30 × 0.8 = 476.
    EXPECT_EQ(Money::fromDb(s.member(u"C2001"_s).value(u"KYE"_s)), Money::fromYuan(476));
}

TEST(TFrontOfficeCashierForm, AttachingAndWalkInRepriceTheLines)
{
    CashierShop s;
    s.addMember(u"M1"_s, u"C3001"_s, u"H1"_s, 500);
    // M2 holds an H3 counted card with two uses of F1 left.
    s.addMember(u"M2"_s, u"C3002"_s, u"H3"_s, 0, 0, {}, {{u"F1"_s, 2}});
    TFrontOfficeCashierForm form(s.ctx);
    open(form);
    typeAndEnter(form.barcodeEdit(LineKind::Service), u"6901"_s);
    typeAndEnter(form.barcodeEdit(LineKind::Service), u"6903"_s);
    const QString dno = form.currentSlip()->DNO;
    // The lambda reads each line as BM=factor, in the order the lines were added.
    const auto factors = [&] {
        QStringList out;
        for (const Record &r :
             s.db().table(u"SELECT BM, CP_YH FROM XS_CPS WHERE DNO = ? ORDER BY ID"_s, {dno}))
            out << r.value(u"BM"_s).toString() + u'=' +
                       Rate::fromDb(r.value(u"CP_YH"_s)).toString();
        return out;
    };
    // With no member both lines are priced at factor 1: 30 + 200 = 230.
    EXPECT_EQ(factors(), (QStringList{u"F1=1"_s, u"F3=1"_s}));
    EXPECT_EQ(amount(form.field(u"合计金额"_s)), Money::fromYuan(230));

    typeAndEnter(form.cardNoEdit(), u"C3001"_s);
    // F3 takes no card discount.
    EXPECT_EQ(factors(), (QStringList{u"F1=0.8"_s, u"F3=1"_s}));
    // 30 × 0.8 + 200 = 224.
    EXPECT_EQ(amount(form.field(u"合计金额"_s)), Money::fromYuan(224));
    EXPECT_TRUE(findButton<QRadioButton>(&form, u"老客"_s)->isChecked());

    // Switching to walk-in puts every factor back to 1 and clears the card fields. It also selects
    // "新客" and stores KH_TYPE "1002" with no card number on the slip.
    QTest::mouseClick(push(&form, u"散客消费"_s), Qt::LeftButton);
    EXPECT_EQ(factors(), (QStringList{u"F1=1"_s, u"F3=1"_s}));
    EXPECT_EQ(text(form, u"顾客类型"_s), u"散客"_s);
    EXPECT_TRUE(text(form, u"卡余额"_s).isEmpty());
    EXPECT_TRUE(findButton<QRadioButton>(&form, u"新客"_s)->isChecked());
    EXPECT_TRUE(form.cardNoEdit()->text().isEmpty());
    const Record walkIn = s.slip(dno);
    EXPECT_EQ(walkIn.value(u"KH_TYPE"_s).toString(), u"1002"_s);
    EXPECT_TRUE(walkIn.value(u"CARDNO"_s).toString().isEmpty());
    EXPECT_EQ(Money::fromDb(walkIn.value(u"M_HJ"_s)), Money::fromYuan(230));

    // A counted card hides the product page; its item becomes a counted line.
    EXPECT_EQ(form.linePages()->count(), 2);
    // Attaching the counted card leaves only one line page.
    typeAndEnter(form.cardNoEdit(), u"C3002"_s);
    EXPECT_EQ(form.linePages()->count(), 1);
    typeAndEnter(form.barcodeEdit(LineKind::Service), u"6901"_s);
    QTableWidget *grid = form.lineGrid(LineKind::Service);
    ASSERT_EQ(grid->rowCount(), 3);
    // The new F1 line is marked counted and costs 0.00, because the card still has uses of F1.
    EXPECT_EQ(grid->item(2, TFrontOfficeCashierForm::CountedColumn)->text(), u"是"_s);
    EXPECT_EQ(grid->item(2, TFrontOfficeCashierForm::TotalColumn)->text(), u"0.00"_s);
    // Attaching a card that is not a counted card brings the product page back.
    typeAndEnter(form.cardNoEdit(), u"C3001"_s);
    EXPECT_EQ(form.linePages()->count(), 2);
}

TEST(TFrontOfficeCashierForm, ReversalNeedsTheAdministrator)
{
    CashierShop s;
    s.addMember(u"M1"_s, u"C4001"_s, u"H1"_s, 500);
    TFrontOfficeCashierForm form(s.ctx);
    open(form);
    typeAndEnter(form.cardNoEdit(), u"C4001"_s);
    typeAndEnter(form.barcodeEdit(LineKind::Product), u"6911"_s);
    const QString dno = form.currentSlip()->DNO;

    s.boxes.shown.clear();
    // Reversal is refused while the slip is unsettled.
    QTest::mouseClick(tool(&form, u"撤单"_s), Qt::LeftButton);
    EXPECT_EQ(s.boxes.shown, QStringList{u"error:单据未结算"_s});

    payWithEnter();
    pressF5(form);
    ASSERT_EQ(s.slip(dno).value(u"DSTATUS"_s).toString(), u"1002"_s);
    // 50 × 0.9
    EXPECT_EQ(Money::fromDb(s.member(u"C4001"_s).value(u"KYE"_s)), Money::fromYuan(455));
    // Selling one P1 takes stock from 10 to 9.
    EXPECT_EQ(s.count(u"SELECT FKC FROM BASE_CP WHERE BM = 'P1'"_s), 9);

    // "退出" in the administrator prompt leaves the slip settled.
    whenModal<TAdminPwdCheckForm>(
        [](TAdminPwdCheckForm *w) { QTest::mouseClick(findButton(w, u"退出"_s), Qt::LeftButton); });
    QTest::mouseClick(tool(&form, u"撤单"_s), Qt::LeftButton);
    EXPECT_EQ(s.slip(dno).value(u"DSTATUS"_s).toString(), u"1002"_s);

    whenModal<TAdminPwdCheckForm>([](TAdminPwdCheckForm *w) {
        QTest::keyClicks(w->passwordEdit(), u"admin"_s);
        QTest::keyClick(w->passwordEdit(), Qt::Key_Return);
    });
    QTest::mouseClick(tool(&form, u"撤单"_s), Qt::LeftButton);
    // Reversal sets the slip back to unsettled, returns the 45 to the balance, and puts the
    // product back in stock.
    EXPECT_EQ(s.slip(dno).value(u"DSTATUS"_s).toString(), u"1001"_s);
    EXPECT_EQ(Money::fromDb(s.member(u"C4001"_s).value(u"KYE"_s)), Money::fromYuan(500));
    EXPECT_EQ(s.count(u"SELECT FKC FROM BASE_CP WHERE BM = 'P1'"_s), 10);
    // Shown again as unsettled, open for editing.
    ASSERT_TRUE(form.currentSlip().has_value());
    EXPECT_FALSE(form.currentSlip()->settled());
    EXPECT_TRUE(push(&form, u"结算(F5)"_s)->isEnabled());
}

TEST(TFrontOfficeCashierForm, MessageReceiptAndDrawerAfterSettlement)
{
    CashierShop s;
    s.addMember(u"M1"_s, u"C5001"_s, u"H1"_s, 500);
    test::RecordingSmsGateway gateway;
    s.ctx.smsGateway = &gateway;
    // STSMS1 and SMSTY1 turn settlement messages on. In SMSC1, '$' stands for the amount spent and
    // '#' for the balance left. SYPT "0" makes the desk ask about the receipt.
    SetSetting(s.db(), u"STSMS1"_s, u"1"_s);
    SetSetting(s.db(), u"SMSTY1"_s, u"1"_s);
    SetSetting(s.db(), u"SMSC1"_s, u"消费$元，余额#元"_s);
    SetSetting(s.db(), u"SYPT"_s, u"0"_s);
    TFrontOfficeCashierForm form(s.ctx);
    open(form);
    typeAndEnter(form.cardNoEdit(), u"C5001"_s);
    typeAndEnter(form.barcodeEdit(LineKind::Service), u"6902"_s);

    // "开钱箱" opens the drawer whatever QX says.
    QTest::mouseClick(tool(&form, u"开钱箱"_s), Qt::LeftButton);
    EXPECT_EQ(s.drawer.jobs(), QByteArrayList{CashDrawer::kickCommand()});

    s.boxes.answers = {false}; // no receipt
    payWithEnter();
    pressF5(form);
    EXPECT_TRUE(form.currentSlip()->settled());
    // With the question answered no, it is the last message shown.
    EXPECT_EQ(lastShown(s.boxes), u"ask:是否打印小票"_s);
    // QX is off: the drawer was opened once, by hand.
    EXPECT_EQ(s.drawer.jobs().size(), 1);
    // One message is sent, to the mobile stored with the member.
    ASSERT_EQ(gateway.sent.size(), 1);
    EXPECT_EQ(gateway.sent.first().mobile, u"13900139000"_s);
    // 80 × 0.8 from a balance of 500.
    EXPECT_EQ(gateway.sent.first().text, u"消费64元，余额436元"_s);
}

// A walk-in's message goes to the number typed into "电话", stored with the
// slip as typed there.
TEST(TFrontOfficeCashierForm, WalkInMessageGoesToTheTypedNumber)
{
    CashierShop s;
    test::RecordingSmsGateway gateway;
    s.ctx.smsGateway = &gateway;
    SetSetting(s.db(), u"STSMS1"_s, u"1"_s);
    SetSetting(s.db(), u"SMSTY1"_s, u"1"_s);
    // Walk-ins use the SKSMS template: 80 at factor 1 gives "消费80元".
    SetSetting(s.db(), u"SKSMS"_s, u"消费$元"_s);
    SetSetting(s.db(), u"SYPT"_s, u"2"_s);
    TFrontOfficeCashierForm form(s.ctx);
    open(form);
    typeAndEnter(form.barcodeEdit(LineKind::Service), u"6902"_s);
    // The phone edit is found by its object name, and the number is typed without pressing Enter.
    auto *phone = form.findChild<QLineEdit *>(u"电话"_s);
    ASSERT_TRUE(phone);
    QTest::keyClicks(phone, u"13500135000"_s);
    const QString dno = form.currentSlip()->DNO;
    payWithEnter();
    pressF5(form);
    EXPECT_EQ(s.slip(dno).value(u"DSTATUS"_s).toString(), u"1002"_s);
    EXPECT_EQ(s.slip(dno).value(u"KH_TEL"_s).toString(), u"13500135000"_s);
    ASSERT_EQ(gateway.sent.size(), 1);
    EXPECT_EQ(gateway.sent.first().mobile, u"13500135000"_s);
    EXPECT_EQ(gateway.sent.first().text, u"消费80元"_s);
}

// A desk with a chip-card reader: F12 reads the card and attaches its member;
// a card no member here holds is taken as another shop's when cross-shop
// cards are allowed. Settling writes the card last: an own card with the
// figures as stored, another shop's card with its own balance less the card
// payment, and no member row of this shop changes for it.
TEST(TFrontOfficeCashierForm, ChipCardAtTheDesk)
{
    struct Case
    {
        const char *name;
        TMemberInfo card;
        QString slipName;     // KH_NAME stored with the slip
        QString slipMember;   // KH_ID
        Money cardAfter;      // balance on the card once settled
        Money ownMemberAfter; // KYE of this shop's member
    };
    // Own card: 80 × 0.8 = 64, and both the card and the member go from 500 to 436. Another shop's
    // card: factor 1, so 300 − 80 leaves 220 on the card, this shop's member keeps 500, and the
    // slip stores "异店卡" with KH_ID "0".
    const Case cases[] = {
        {"own card",
         {u"C7001"_s, Money::fromYuan(500), 100, {}},
         u"林晓"_s,
         u"M1"_s,
         Money::fromYuan(436),
         Money::fromYuan(436)},
        {"another shop's card",
         {u"Y9001"_s, Money::fromYuan(300), 50, {}},
         u"异店卡"_s,
         u"0"_s,
         Money::fromYuan(220),
         Money::fromYuan(500)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CashierShop s;
        s.addMember(u"M1"_s, u"C7001"_s, u"H1"_s, 500, 100);
        // icSet selects the chip reader, and isYD lets cards that no member here holds be taken as
        // another shop's.
        s.config.icSet = ContactlessMifareReader;
        s.config.isYD = true;
        const QString file = SimulatedCardFile::pathIn(s.shop.folder().root());
        SimulatedMifareReader mifare{file};
        SimulatedSle4442Reader sle{file};
        CardReader reader{mifare, sle, {ContactlessMifareReader, u"FFFFFFFFFFFF"_s}};
        // The form reaches the card through ctx.cardReader, which is set before the form is built.
        s.ctx.cardReader = &reader;
        SimulatedCardFile card;
        ASSERT_TRUE(SimulatedCardFile::makeBlank(CardKind::MifareOne, {}, &card));
        ASSERT_TRUE(card.writeMemberInfo(c.card).ok());
        ASSERT_TRUE(card.save(file));

        TFrontOfficeCashierForm form(s.ctx);
        open(form);
        EXPECT_TRUE(push(&form, u"IC读卡(F12)"_s)->isEnabled());
        // The F12 shortcut reaches only the active window.
        activate(&form);
        QTest::keyClick(&form, Qt::Key_F12);
        ASSERT_TRUE(form.member().has_value()) << s.boxes.shown.join(u'|').toStdString();
        EXPECT_EQ(form.member()->cardNo, c.card.cardNo);
        // 护理 80, at the card's service factor (0.8 here, 1 for another shop).
        typeAndEnter(form.barcodeEdit(LineKind::Service), u"6902"_s);
        const QString dno = form.currentSlip()->DNO;
        payWithEnter();
        pressF5(form);

        const Record slip = s.slip(dno);
        EXPECT_EQ(slip.value(u"DSTATUS"_s).toString(), u"1002"_s)
            << s.boxes.shown.join(u'|').toStdString();
        EXPECT_EQ(slip.value(u"KH_NAME"_s).toString(), c.slipName);
        EXPECT_EQ(slip.value(u"KH_ID"_s).toString(), c.slipMember);
        // The card file is reloaded to see what settlement wrote to it.
        ASSERT_TRUE(card.load(file));
        ASSERT_TRUE(card.memberInfo().has_value());
        EXPECT_EQ(card.memberInfo()->cardNo, c.card.cardNo);
        EXPECT_EQ(card.memberInfo()->balance, c.cardAfter);
        EXPECT_EQ(Money::fromDb(s.member(u"C7001"_s).value(u"KYE"_s)), c.ownMemberAfter);
    }
}

// "预览" shows the receipt of the slip in any state, filled from the slip;
// SYPT "1" prints the receipt after the settlement without asking.
TEST(TFrontOfficeCashierForm, PreviewAndPrintedReceipt)
{
    CashierShop s;
    // The preview and the printed receipt both need the default receipt templates in the shop
    // folder.
    ASSERT_TRUE(EnsureDefaultTemplates(s.shop.folder()).ok());
    SetSetting(s.db(), u"SYPT"_s, u"1"_s);
    QTemporaryDir out;
    const QString pdf = out.path() + u"/sale.pdf"_s;
    // Printed receipts go to this PDF. The redirect is cleared after settling, so later receipts
    // print normally.
    ReceiptPrinter::setRedirect(pdf);
    TFrontOfficeCashierForm form(s.ctx);
    open(form);
    typeAndEnter(form.barcodeEdit(LineKind::Service), u"6902"_s);
    const QString dno = form.currentSlip()->DNO;

    QStringList texts;
    // The hook collects the text of every element on every sheet. It is cleared right after the
    // click, so other tests open previews unhooked.
    TReceiptPreviewForm::setShowHook([&](TReceiptPreviewForm &preview) {
        for (const ReceiptSheet &sheet : preview.document().sheets)
            for (const ReceiptElement &e : sheet.elements)
                texts << e.text;
    });
    QTest::mouseClick(tool(&form, u"预览"_s), Qt::LeftButton);
    TReceiptPreviewForm::setShowHook({});
    const QString all = texts.join(u'|');
    EXPECT_TRUE(all.contains(dno)) << all.toStdString();
    // No member is attached, so the receipt names the customer "非会员".
    EXPECT_TRUE(all.contains(u"非会员"_s)) << all.toStdString();
    EXPECT_TRUE(all.contains(u"护理"_s)) << all.toStdString();

    payWithEnter();
    pressF5(form);
    ReceiptPrinter::setRedirect({});
    EXPECT_EQ(s.slip(dno).value(u"DSTATUS"_s).toString(), u"1002"_s);
    EXPECT_FALSE(s.boxes.shown.contains(u"ask:是否打印小票"_s));
    // Under SYPT "1" the receipt was printed to the PDF without the question being asked.
    EXPECT_TRUE(QFileInfo(pdf).size() > 0) << s.boxes.shown.join(u'|').toStdString();
}

// The two enquiries of the member panel are about the member at hand: the
// consumption enquiry fixed to the card, the counted items with their uses
// left; with no member attached neither can be opened.
TEST(TFrontOfficeCashierForm, EnquiriesOfTheAttachedMember)
{
    CashierShop s;
    // The member's counted card holds two items, F1 with four uses and F2 with one.
    s.addMember(u"M2"_s, u"C8002"_s, u"H3"_s, 0, 0, {}, {{u"F1"_s, 4}, {u"F2"_s, 1}});
    TFrontOfficeCashierForm form(s.ctx);
    open(form);
    EXPECT_FALSE(push(&form, u"消费查询"_s)->isEnabled());
    EXPECT_FALSE(push(&form, u"计次项目余次查询"_s)->isEnabled());
    typeAndEnter(form.cardNoEdit(), u"C8002"_s);
    ASSERT_TRUE(form.member().has_value());

    // itemsShown starts at -1, so a handler that never ran fails the check.
    int itemsShown = -1;
    whenModal<TJCCXForm>([&](TJCCXForm *w) {
        itemsShown = w->items()->rowCount();
        w->reject();
    });
    QTest::mouseClick(push(&form, u"计次项目余次查询"_s), Qt::LeftButton);
    EXPECT_EQ(itemsShown, 2);

    QString card;
    bool fixed = false;
    whenModal<TConsumerEnquiryForm>([&](TConsumerEnquiryForm *w) {
        card = w->valueEdit()->text();
        // The enquiry is fixed when the card number cannot be edited and the item box is disabled.
        fixed = w->valueEdit()->isReadOnly() && !w->itemBox()->isEnabled();
        w->reject();
    });
    QTest::mouseClick(push(&form, u"消费查询"_s), Qt::LeftButton);
    EXPECT_EQ(card, u"C8002"_s);
    EXPECT_TRUE(fixed);

    // Switching to walk-in detaches the member, which disables both enquiries again.
    QTest::mouseClick(push(&form, u"散客消费"_s), Qt::LeftButton);
    EXPECT_FALSE(push(&form, u"消费查询"_s)->isEnabled());
    EXPECT_FALSE(push(&form, u"计次项目余次查询"_s)->isEnabled());
}

// The lookup beside "会员刷卡：": a member chosen there is attached at once;
// leaving it with "退出" changes nothing.
TEST(TFrontOfficeCashierForm, MemberChosenInTheLookupIsAttached)
{
    CashierShop s;
    s.addMember(u"M1"_s, u"C9001"_s, u"H1"_s, 500);
    TFrontOfficeCashierForm form(s.ctx);
    open(form);
    // The button beside the box shows "…"; it is named for what it does.
    QAbstractButton *find = nullptr;
    // The lookup button is found by its accessible name. If several matched, the last one would be
    // used.
    for (QAbstractButton *b : form.findChildren<QAbstractButton *>())
        if (b->accessibleName() == u"查找会员")
            find = b;
    ASSERT_NE(find, nullptr);

    // Rejecting the lookup attaches no one and leaves the card-number box empty.
    whenModal<TFindVIPInfoForm>([](TFindVIPInfoForm *w) { w->reject(); });
    QTest::mouseClick(find, Qt::LeftButton);
    EXPECT_FALSE(form.member().has_value());
    EXPECT_TRUE(form.cardNoEdit()->text().isEmpty());

    whenModal<TFindVIPInfoForm>([](TFindVIPInfoForm *w) {
        // The dialog searches by card number, selects the first row and chooses it. Choosing
        // closes the dialog. If it stayed open, the test records a failure and rejects it so the
        // click returns.
        w->searchKeyBox()->setCurrentIndex(w->searchKeyBox()->findText(u"会员卡号"_s));
        w->searchEdit()->setText(u"C9001"_s);
        w->runSearch();
        w->grid()->setCurrentIndex(w->model()->index(0, 0));
        w->choose();
        if (w->isVisible()) {
            ADD_FAILURE() << "no member to choose";
            w->reject();
        }
    });
    QTest::mouseClick(find, Qt::LeftButton);
    ASSERT_TRUE(form.member().has_value());
    EXPECT_EQ(form.member()->cardNo, u"C9001"_s);
    EXPECT_EQ(form.cardNoEdit()->text(), u"C9001"_s);
    // The chosen member is stored on the current slip at once.
    EXPECT_EQ(s.slip(form.currentSlip()->DNO).value(u"KH_ID"_s).toString(), u"M1"_s);
}

TEST(TFrontOfficeCashierForm, CashierOpensOtherWindowsThroughTheOpener)
{
    CashierShop s;
    TFrontOfficeCashierForm form(s.ctx);
    open(form);
    // Without an opener, the buttons that open other windows stay disabled.
    for (const QString &caption : {u"兑换"_s, u"会员开卡"_s, u"会员存款"_s})
        EXPECT_FALSE(tool(&form, caption)->isEnabled()) << caption.toStdString();
    QStringList opened;
    // The first callback records the key of each window opened. The second decides which keys are
    // allowed, and refusing N2_4 leaves "会员存款" disabled.
    form.setNodeOpener([&](const QString &key) { opened << key; },
                       [](const QString &key) { return key != u"N2_4"; });
    EXPECT_TRUE(tool(&form, u"兑换"_s)->isEnabled());
    EXPECT_TRUE(tool(&form, u"会员开卡"_s)->isEnabled());
    EXPECT_FALSE(tool(&form, u"会员存款"_s)->isEnabled());
    QTest::mouseClick(tool(&form, u"兑换"_s), Qt::LeftButton);
    QTest::mouseClick(tool(&form, u"会员开卡"_s), Qt::LeftButton);
    // "兑换" opens N8_2 and "会员开卡" opens N2_3, in the order clicked.
    EXPECT_EQ(opened, (QStringList{u"N8_2"_s, u"N2_3"_s}));
}

TEST(TSYCheckFWForm, CategoriesPinyinAndSeveralItems)
{
    CashierShop s;
    TFrontOfficeCashierForm form(s.ctx);
    open(form);
    const QString dno = form.currentSlip()->DNO;

    whenModal<TSYCheckFWForm>([](TSYCheckFWForm *w) {
        EXPECT_EQ(w->windowTitle(), u"选择服务"_s);
        // Every service, disabled ones too, newest code first.
        ASSERT_EQ(w->grid()->rowCount(), 4);
        EXPECT_EQ(w->grid()->item(0, 0)->text(), u"F4"_s);
        QTreeWidgetItem *root = w->tree()->topLevelItem(0);
        EXPECT_EQ(root->text(0), u"全部类别"_s);
        ASSERT_GE(root->childCount(), 2);
        // The tree lists L2 ahead of L1.
        EXPECT_EQ(root->child(0)->text(0), u"编码：L2 烫染"_s);
        // Emitting itemClicked stands for a click on the category. L2 holds one service, F3.
        emit w->tree()->itemClicked(root->child(0), 0);
        EXPECT_EQ(w->grid()->rowCount(), 1);
        // "x" matches XF and XM, although the chosen category held only TF. The filter is not
        // limited to the category clicked.
        QTest::keyClicks(w->filter(), u"x"_s);
        ASSERT_EQ(w->grid()->rowCount(), 2); // XF, XM
        w->filter()->clear();
        // Both selections are kept, and confirming adds each chosen service as a line of quantity
        // 1.
        EXPECT_TRUE(w->selectCode(u"F2"_s));
        EXPECT_TRUE(w->selectCode(u"F1"_s));
        QTest::mouseClick(findButton(w, u"确认"_s), Qt::LeftButton);
    });
    // Both line pages have an "增加" button, so the service one is looked up under its grid's
    // parent.
    QTest::mouseClick(
        findButton<QPushButton>(form.lineGrid(LineKind::Service)->parentWidget(), u"增加"_s),
        Qt::LeftButton);
    QStringList lines;
    for (const Record &r :
         s.db().table(u"SELECT BM, CP_COU FROM XS_CPS WHERE DNO = ? ORDER BY ID"_s, {dno}))
        lines << r.value(u"BM"_s).toString() + u'x' + r.value(u"CP_COU"_s).toString();
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.contains(u"F1x1"_s) && lines.contains(u"F2x1"_s))
        << lines.join(u',').toStdString();

    // "退出" adds nothing.
    whenModal<TSYCheckProductForm>([](TSYCheckProductForm *w) {
        EXPECT_EQ(w->windowTitle(), u"选择产品"_s);
        EXPECT_EQ(w->grid()->rowCount(), 1);
        w->selectCode(u"P1"_s);
        QTest::mouseClick(findButton(w, u"退出"_s), Qt::LeftButton);
    });
    // addLines opens the product picker directly. Because it was left with "退出", the slip still
    // has two lines.
    form.addLines(LineKind::Product);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM XS_CPS WHERE DNO = ?"_s, {dno}), 2);
}

TEST(TYGCXForm, SearchByCodeAndChoose)
{
    CashierShop s;
    TYGCXForm form(s.ctx);
    open(form);
    EXPECT_EQ(form.windowTitle(), u"员工查询"_s);
    // The three employees are listed in descending code order, so Y2 comes first.
    ASSERT_EQ(form.grid()->rowCount(), 3);
    EXPECT_EQ(form.grid()->item(0, 0)->text(), u"Y2"_s);
    typeAndEnter(form.searchEdit(), u"Y1"_s);
    // Searching "Y1" keeps Y12 and Y1. In that order, row 1 is Y1.
    ASSERT_EQ(form.grid()->rowCount(), 2); // Y1, Y12
    form.grid()->setCurrentCell(1, 0);
    QTest::mouseClick(findButton(&form, u"确定"_s), Qt::LeftButton);
    // "确定" accepts the dialog and reports the code of the current row.
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.chosenCode(), u"Y1"_s);
}
