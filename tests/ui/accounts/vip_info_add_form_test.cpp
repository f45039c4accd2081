// The member editor in its three modes: what it shows, what "确定" stores,
// the card-type pages and the keyboard.
#include "core/accounts/member_service.h"
#include "core/receipts/receipt_template_store.h"
#include "core/settings/app_config.h"
#include "core/settings/shop_settings.h"
#include "core/sms/sms_gateway.h"
#include "devices/card_reader.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"
#include "support/pdf_text.h"
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/accounts/seller_boxes.h"
#include "ui/accounts/vip_info_add_form.h"
#include "ui/receipts/receipt_printer.h"
#include "ui/shell/node_dispatcher.h"
#include "ui/shell/shell_state.h"
#include "ui/widgets/member_picture.h"
#include "ui/widgets/optional_date_edit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using Mode = MemberService::EditorMode;
using test::findButton;

// Records the messages it is asked to send.
class RecordingGateway : public SmsGateway
{
public:
    // Only SmsSendMsg adds to this; each entry is the mobile number and the text joined by a
    // colon.
    QStringList sent; // "number:text"
    QString GetAcct(const QString &, const QString &, const QString &) override { return {}; }
    QString SmsGetAcct(const QString &, const QString &, const QString &) override { return {}; }
    QString ChangePwd(const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    void SmsSendMsg(const QString &, const QString &, const QString &, const QString &mobile,
                    const QString &text) override
    {
        sent << mobile + u':' + text;
    }
    // Reports "1" without recording anything, so only messages sent through SmsSendMsg appear in
    // sent.
    QString SendMsg(const QString &, const QString &, const QString &, const QString &,
                    const QString &) override
    {
        return u"1"_s;
    }
};

// Editor fixture: services F1 and F2, staff Y1 and Y2, and two card types. H1 is stored-value,
// with face value 1000 and 50 opening points. H2 is counted, with items F1 ×10 and F2 ×5.
struct EditorShop : test::WindowFixture
{
    QString storedValue;
    QString counted;
    AppConfig config;

    EditorShop()
    {
        ctx.config = &config;
        db().exec(u"INSERT INTO BASE_FW (BM, NAME, FJG) VALUES ('F1', '洗发', 30), "
                  "('F2', '护理', 80)"_s);
        db().exec(u"INSERT INTO BASE_YG (BM, NAME, KQK) VALUES ('Y1', '张三', 'K001'), "
                  "('Y2', '李四', 'K002')"_s);
        db().exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ, ZSJF, FWZK, CPZK, FWJF, CPJF, "
                  "CKJF, KKTCFS, KKTC, KCST) VALUES "
                  "('H1', '金卡', '1001', 12, 1000, 50, 0.8, 0.9, 2, 1, 100, '2', 10, 1), "
                  "('H2', '十次卡', '1002', 6, 600, 0, 1, 1, 0, 0, 999999, '1', 20, 1)"_s);
        db().exec(u"INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES ('H2', 'F1', 10, 30), "
                  "('H2', 'F2', 5, 80)"_s);
        storedValue = u"H1"_s;
        counted = u"H2"_s;
        // No receipt unless a test asks for one.
        SetSetting(db(), u"PT_SY"_s, u"0"_s);
    }

    // Inserts a customer with fixed details, a balance of 250, 8 points and a stored photo name.
    // The card number becomes NULL when it is empty. HYCARD is H1 only for KST "1". It returns the
    // new ID.
    qint64 addCustomer(const QString &bm, const QString &kst, const QString &cardNo = {})
    {
        return db().insert(
            u"INSERT INTO BASE_KH (BM, NAME, TEL, SEX, KST, CARDNO, HYCARD, KYE, "
            "KJF, KYC, MDATE, Photo) VALUES (?, '周敏', '13900139000', '1002', ?, ?, ?, "
            "250, 8, 0, '2026-01-02 10:00:00', 'Report\\nopic.jpg')"_s,
            {bm, kst, cardNo.isEmpty() ? QVariant() : QVariant(cardNo),
             kst == u"1" ? QVariant(u"H1"_s) : QVariant()});
    }
};

void open(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

QLineEdit *edit(TVipInfoAddForm &form, const QString &label)
{
    auto *e = qobject_cast<QLineEdit *>(form.field(label));
    EXPECT_NE(e, nullptr) << label.toStdString();
    return e;
}

QComboBox *combo(TVipInfoAddForm &form, const QString &label)
{
    auto *c = qobject_cast<QComboBox *>(form.field(label));
    EXPECT_NE(c, nullptr) << label.toStdString();
    return c;
}

// A text not in the box ends this helper with a failure and leaves the box unchanged.
void choose(QComboBox *box, const QString &text)
{
    const int at = box->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    box->setCurrentIndex(at);
}

// Visibility is judged relative to the form, so a field hidden inside it counts as absent even
// when the form is not on screen.
QWidget *visibleField(TVipInfoAddForm &form, const QString &label)
{
    QWidget *w = form.field(label);
    return w && w->isVisibleTo(&form) ? w : nullptr;
}

// The name a user knows the focused widget by.
QString nameOf(const QWidget *w)
{
    // Climbs to the first named ancestor, stopping at the window, so inner editors report their
    // labelled parent.
    for (; w; w = w->parentWidget()) {
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
        if (w->isWindow())
            break;
    }
    return u"(none)"_s;
}

} // namespace

TEST(TVipInfoAddForm, NewMemberWithACardIsStoredSentAndPrinted)
{
    EditorShop s;
    RecordingGateway gateway;
    s.ctx.smsGateway = &gateway;
    // Turns on the issue message and the opening receipt.
    SetSetting(s.db(), u"STSMS2"_s, u"1"_s);
    SetSetting(s.db(), u"SMSTY2"_s, u"1"_s);
    SetSetting(s.db(), u"SMSC2"_s, u"尊敬的@，存入$元，享受&折，余额#元"_s);
    SetSetting(s.db(), u"PT_SY"_s, u"1"_s);
    ASSERT_TRUE(EnsureDefaultTemplates(s.shop.folder()).ok());
    QTemporaryDir out;
    const QString pdf = out.path() + u"/hykk.pdf"_s;
    ReceiptPrinter::setRedirect(pdf);

    TVipInfoAddForm form(s.ctx, Mode::New);
    open(form);
    EXPECT_EQ(form.windowTitle(), u"增加会员信息"_s);
    // The first member gets the proposed code 1. The date comes from the shop clock and cannot be
    // edited.
    EXPECT_EQ(edit(form, u"顾客编码："_s)->text(), u"1"_s);
    EXPECT_EQ(edit(form, u"登记日期："_s)->text(), u"2026-12-11 09:30:05"_s);
    EXPECT_TRUE(edit(form, u"登记日期："_s)->isReadOnly());
    EXPECT_EQ(combo(form, u"顾客性别："_s)->currentText(), QString());
    EXPECT_TRUE(qobject_cast<QCheckBox *>(form.field(u"办理会员卡"_s))->isChecked());
    EXPECT_TRUE(qobject_cast<QCheckBox *>(form.field(u"发送短信"_s))->isChecked());
    EXPECT_TRUE(qobject_cast<QCheckBox *>(form.field(u"打印开卡小票"_s))->isChecked());
    EXPECT_FALSE(findButton(&form, u"拍照"_s)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), form.field(u"顾客姓名："_s));

    // Without a name nothing is stored and the name box has the focus.
    QTest::mouseClick(findButton(&form, u"确定"_s), Qt::LeftButton);
    EXPECT_EQ(s.boxes.shown, QStringList{u"error:顾客姓名不能为空"_s});
    EXPECT_EQ(s.boxes.titles, QStringList{u"信息提示"_s});
    EXPECT_TRUE(form.isVisible());

    edit(form, u"顾客姓名："_s)->setText(u"林晓"_s);
    edit(form, u"联系电话："_s)->setText(u"13800138000"_s);
    choose(combo(form, u"顾客性别："_s), u"女"_s);
    form.findChild<OptionalDateEdit *>()->setDate(QDate(1992, 3, 4));
    edit(form, u"会员卡号："_s)->setText(u"A1001"_s);
    edit(form, u"设置密码："_s)->setText(u"6688"_s);
    // The password is typed hidden.
    EXPECT_EQ(edit(form, u"设置密码："_s)->echoMode(), QLineEdit::Password);

    // The type's values, read-only, and its face value as the amounts.
    choose(combo(form, u"会员卡名称："_s), u"金卡"_s);
    EXPECT_EQ(edit(form, u"会员卡类型："_s)->text(), u"储值卡"_s);
    EXPECT_EQ(edit(form, u"卡有效期："_s)->text(), u"12"_s);
    EXPECT_EQ(edit(form, u"卡面值："_s)->text(), u"1000.00"_s);
    EXPECT_EQ(edit(form, u"服务消费折扣："_s)->text(), u"0.8"_s);
    EXPECT_EQ(edit(form, u"产品消费折扣："_s)->text(), u"0.9"_s);
    EXPECT_EQ(edit(form, u"开卡送积分："_s)->text(), u"50"_s);
    EXPECT_EQ(edit(form, u"每充值存款"_s)->text(), u"100"_s);
    EXPECT_TRUE(edit(form, u"服务消费折扣："_s)->isReadOnly());
    auto *received = qobject_cast<QDoubleSpinBox *>(form.field(u"实收金额："_s));
    auto *deposit = qobject_cast<QDoubleSpinBox *>(form.field(u"存款金额："_s));
    EXPECT_EQ(received->value(), 1000);
    EXPECT_EQ(deposit->value(), 1000);
    // Only the deposit is lowered to 800; the received amount stays at 1000.
    deposit->setValue(800);
    EXPECT_EQ(form.pages()->tabText(form.pages()->currentIndex()), u"储值/折扣/积分卡信息"_s);

    // Two sellers share half each; the second is found by its staff card number.
    SellerBoxes *sellers = form.sellerBoxes();
    choose(sellers->box(0), u"张三"_s);
    EXPECT_EQ(sellers->share(0)->text(), u"100"_s);
    sellers->box(1)->setFocus();
    // The second seller is found by typing staff card K002 and leaving the box with Tab.
    QTest::keyClicks(sellers->box(1), u"K002"_s);
    QTest::keyClick(sellers->box(1), Qt::Key_Tab);
    EXPECT_EQ(sellers->box(1)->currentText(), u"李四"_s);
    EXPECT_EQ(sellers->share(0)->text(), u"50"_s);
    EXPECT_EQ(sellers->share(1)->text(), u"50"_s);
    EXPECT_EQ(sellers->share(2)->text(), u"0"_s);

    QImage picture(40, 50, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // setPickedPhoto sets the picture without the camera, whose button is disabled.
    form.setPickedPhoto(picture);
    EXPECT_FALSE(form.photoLabel()->pixmap().isNull());

    s.boxes.shown.clear();
    s.boxes.titles.clear();
    QTest::mouseClick(findButton(&form, u"确定"_s), Qt::LeftButton);
    // A new member is stored with only a success notice, no question, and the window closes.
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:操作成功"_s});
    EXPECT_FALSE(form.isVisible());
    ASSERT_NE(form.storedId(), 0);

    const Record m = s.db().row(u"SELECT * FROM BASE_KH WHERE ID = ?"_s, {form.storedId()});
    EXPECT_EQ(m.value(u"BM"_s).toString(), u"1"_s);
    EXPECT_EQ(m.value(u"NAME"_s).toString(), u"林晓"_s);
    EXPECT_EQ(m.value(u"CARDNO"_s).toString(), u"A1001"_s);
    EXPECT_EQ(m.value(u"KST"_s).toString(), u"1"_s);
    EXPECT_EQ(m.value(u"HYCARD"_s).toString(), u"H1"_s);
    // The balance is the 800 deposit, not the 1000 received; the 50 points are H1's opening
    // points.
    EXPECT_EQ(Money::fromDb(m.value(u"KYE"_s)), Money::fromYuan(800));
    EXPECT_EQ(m.value(u"KJF"_s).toLongLong(), 50);
    EXPECT_EQ(m.value(u"BDAY"_s).toString().left(10), u"1992-03-04"_s);
    EXPECT_EQ(m.value(u"MDATE"_s).toString(), u"2026-12-11 09:30:05"_s);
    EXPECT_EQ(m.value(u"OPT_MAN"_s).toString(), s.ctx.userName);
    // The photo: a JPEG under Photo/ named after the code and the time.
    EXPECT_EQ(m.value(u"Photo"_s).toString(), u"Photo/1261211093005.jpg"_s);
    QImageReader photo(s.shop.path(u"Photo/1261211093005.jpg"_s));
    EXPECT_EQ(photo.format(), "jpeg");
    EXPECT_EQ(photo.size(), QSize(40, 50));

    // The opening log row (KST 1) splits commission 50/50 between Y1 and Y2. The 50 each matches a
    // tenth of the 1000 received, halved.
    const Record log = s.db().row(u"SELECT * FROM KHCARD_LOG"_s);
    EXPECT_EQ(log.value(u"KST"_s).toInt(), 1);
    EXPECT_EQ(log.value(u"SALE_MAN"_s).toString(), u"Y1"_s);
    EXPECT_EQ(log.value(u"SALE_MAN2"_s).toString(), u"Y2"_s);
    EXPECT_EQ(Money::fromDb(log.value(u"TC1"_s)), Money::fromYuan(50));
    EXPECT_EQ(Money::fromDb(log.value(u"TC2"_s)), Money::fromYuan(50));

    // After the issue: the message and the opening receipt.
    EXPECT_EQ(gateway.sent,
              QStringList{u"13800138000:尊敬的金卡用户，存入800元，享受8折，余额800元"_s});
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // The PDF text is checked only when it can be extracted.
    if (const std::optional<QStringList> pages = test::pdfPages(pdf)) {
        const QString text = pages->join(u'\n');
        EXPECT_TRUE(text.contains(u"会员卡开卡单"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"A1001"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"800.00"_s)) << text.toStdString();
    }
    ReceiptPrinter::setRedirect({});
}

TEST(TVipInfoAddForm, CountedCardShowsItsItemsAndHidesTheDeposit)
{
    EditorShop s;
    TVipInfoAddForm form(s.ctx, Mode::New);
    open(form);
    QTabWidget *pages = form.pages();
    // The stored-value page shows until a counted type is chosen.
    EXPECT_TRUE(pages->isTabVisible(0));
    EXPECT_FALSE(pages->isTabVisible(1));

    choose(combo(form, u"会员卡名称："_s), u"十次卡"_s);
    EXPECT_EQ(edit(form, u"会员卡类型："_s)->text(), u"计次卡"_s);
    EXPECT_FALSE(pages->isTabVisible(0));
    EXPECT_TRUE(pages->isTabVisible(1));
    EXPECT_EQ(pages->tabText(pages->currentIndex()), u"计次卡信息"_s);
    // A counted card hides the deposit amount but keeps the received amount.
    EXPECT_EQ(visibleField(form, u"存款金额："_s), nullptr);
    EXPECT_NE(visibleField(form, u"实收金额："_s), nullptr);
    QTableView *grid = form.itemGrid();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), u"可用次数"_s);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), u"洗发"_s);
    // The item rows come from H2's BASE_CARD_JC entries: 护理 with 5 uses at 80.00, and 10 + 5 = 15
    // uses in total.
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), u"5"_s);
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(), u"80.00"_s);
    EXPECT_EQ(form.usesTotal()->text(), u"可用次数合计：15"_s);

    // The hidden box keeps the face value, but the card opens with no money.
    // A receipt that cannot be printed is told and undoes nothing.
    edit(form, u"顾客姓名："_s)->setText(u"吴桐"_s);
    edit(form, u"会员卡号："_s)->setText(u"C3001"_s);
    // Receipt templates were never created here. The print attempt warns, and the member is still
    // stored, with success shown second.
    qobject_cast<QCheckBox *>(form.field(u"打印开卡小票"_s))->setChecked(true);
    QTest::mouseClick(findButton(&form, u"确定"_s), Qt::LeftButton);
    ASSERT_EQ(s.boxes.shown.size(), 2);
    EXPECT_TRUE(s.boxes.shown.at(0).startsWith(u"warn:找不到小票模板文件"_s))
        << s.boxes.shown.at(0).toStdString();
    EXPECT_EQ(s.boxes.shown.at(1), u"info:操作成功"_s);
    const Record m = s.db().row(u"SELECT KYE, KYC FROM BASE_KH WHERE CARDNO = 'C3001'"_s);
    // The hidden face value of 600 is not deposited: the balance is 0, KYC is 15, and both items
    // are stored with JC 0.
    EXPECT_EQ(Money::fromDb(m.value(u"KYE"_s)), Money());
    EXPECT_EQ(m.value(u"KYC"_s).toInt(), 15);
    EXPECT_EQ(s.db().scalar(u"SELECT COUNT(*) FROM BASE_KH_JC WHERE JC = 0"_s).toInt(), 2);

    // Back to a stored-value type: its page and the deposit again.
    TVipInfoAddForm again(s.ctx, Mode::New);
    open(again);
    choose(combo(again, u"会员卡名称："_s), u"十次卡"_s);
    // Switching back to a stored-value type restores its page and the deposit box, and resets the
    // total to 0.
    choose(combo(again, u"会员卡名称："_s), u"金卡"_s);
    EXPECT_TRUE(again.pages()->isTabVisible(0));
    EXPECT_FALSE(again.pages()->isTabVisible(1));
    EXPECT_NE(visibleField(again, u"存款金额："_s), nullptr);
    EXPECT_EQ(again.usesTotal()->text(), u"可用次数合计：0"_s);

    // Unticking "办理会员卡" takes the card and sale fields out of play.
    auto *issue = qobject_cast<QCheckBox *>(again.field(u"办理会员卡"_s));
    // With no card, only the message option stays enabled.
    issue->setChecked(false);
    for (const QString &label : {u"会员卡号："_s, u"设置密码："_s, u"会员卡名称："_s, u"员工1："_s,
                                 u"实收金额："_s, u"存款金额："_s, u"打印开卡小票"_s})
        EXPECT_FALSE(again.field(label)->isEnabled()) << label.toStdString();
    EXPECT_TRUE(again.field(u"发送短信"_s)->isEnabled());
    edit(again, u"顾客姓名："_s)->setText(u"郑雨"_s);
    s.boxes.shown.clear();
    QTest::mouseClick(findButton(&again, u"确定"_s), Qt::LeftButton);
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:操作成功"_s});
    const Record plain =
        s.db().row(u"SELECT KST, CARDNO, Photo FROM BASE_KH WHERE ID = ?"_s, {again.storedId()});
    // Stored as a plain customer with KST 0 and no card number. With no photo picked, the Photo
    // value is the same one addCustomer uses.
    EXPECT_EQ(plain.value(u"KST"_s).toString(), u"0"_s);
    EXPECT_TRUE(plain.value(u"CARDNO"_s).toString().isEmpty());
    EXPECT_EQ(plain.value(u"Photo"_s).toString(), u"Report\\nopic.jpg"_s);
}

TEST(TVipInfoAddForm, EditModeChangesDetailsOnly)
{
    EditorShop s;
    const qint64 id = s.addCustomer(u"77"_s, u"1"_s, u"D7001"_s);
    // The member's own item differs from H1's type, so the grid below must show what the member
    // holds.
    s.db().exec(u"INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES ('77', 'F2', 3, 80, 0)"_s);

    TVipInfoAddForm form(s.ctx, Mode::Edit, id);
    open(form);
    EXPECT_EQ(form.windowTitle(), u"修改会员信息"_s);
    EXPECT_EQ(edit(form, u"顾客姓名："_s)->text(), u"周敏"_s);
    EXPECT_EQ(combo(form, u"顾客性别："_s)->currentText(), u"女"_s);
    EXPECT_EQ(edit(form, u"登记日期："_s)->text(), u"2026-01-02 10:00:00"_s);
    EXPECT_EQ(edit(form, u"会员卡号："_s)->text(), u"D7001"_s);
    EXPECT_EQ(combo(form, u"会员卡名称："_s)->currentText(), u"金卡"_s);
    EXPECT_EQ(edit(form, u"服务消费折扣："_s)->text(), u"0.8"_s);
    // Edit mode hides the sale and issue options and locks the card fields.
    for (const QString &label :
         {u"实收金额："_s, u"存款金额："_s, u"办理会员卡"_s, u"打印开卡小票"_s, u"发送短信"_s})
        EXPECT_EQ(visibleField(form, label), nullptr) << label.toStdString();
    for (const QString &label : {u"会员卡号："_s, u"设置密码："_s, u"会员卡名称："_s, u"员工1："_s})
        EXPECT_FALSE(form.field(label)->isEnabled()) << label.toStdString();
    // The member's own counted items, as they stand.
    ASSERT_EQ(form.itemGrid()->model()->rowCount(), 1);
    EXPECT_EQ(form.itemGrid()->model()->index(0, 0).data().toString(), u"护理"_s);
    EXPECT_EQ(form.usesTotal()->text(), u"可用次数合计：3"_s);

    edit(form, u"顾客姓名："_s)->setText(u"周小敏"_s);
    edit(form, u"顾客地址："_s)->setText(u"幸福路8号"_s);
    QTest::mouseClick(findButton(&form, u"确定"_s), Qt::LeftButton);
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:操作成功"_s});
    const Record m = s.db().row(u"SELECT * FROM BASE_KH WHERE ID = ?"_s, {id});
    EXPECT_EQ(m.value(u"NAME"_s).toString(), u"周小敏"_s);
    EXPECT_EQ(m.value(u"ADDR"_s).toString(), u"幸福路8号"_s);
    EXPECT_EQ(m.value(u"Photo"_s).toString(), u"Report\\nopic.jpg"_s);
    // The balance stays at 250, the photo name is kept, and no card log row is written.
    EXPECT_EQ(Money::fromDb(m.value(u"KYE"_s)), Money::fromYuan(250));
    EXPECT_EQ(m.value(u"MOD_MAN"_s).toString(), s.ctx.userName);
    EXPECT_EQ(s.db().scalar(u"SELECT COUNT(*) FROM KHCARD_LOG"_s).toInt(), 0);
}

// The editor shows the member's photo from the shop folder, and the neutral
// picture when the photo is missing, unreadable or named outside the folder.
TEST(TVipInfoAddForm, PhotoOrTheNeutralPicture)
{
    EditorShop s;
    const qint64 id = s.addCustomer(u"78"_s, u"0"_s);
    QImage red(30, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(QDir().mkpath(s.shop.path(u"Photo"_s)));
    ASSERT_TRUE(red.save(s.shop.path(u"Photo/78.png"_s)));
    QTemporaryDir outside;
    ASSERT_TRUE(red.save(outside.filePath(u"away.png"_s)));
    QFile broken(s.shop.path(u"Photo/broken.jpg"_s));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();

    // own marks the cases expected to show the red photo. A backslash separator is accepted.
    // Empty, missing, non-image, absolute outside and escaping relative names fall back to the
    // neutral picture.
    const struct
    {
        QString stored;
        bool own;
    } cases[] = {
        {u"Photo/78.png"_s, true},
        {u"Photo\\78.png"_s, true},
        {u""_s, false},
        {u"Photo/gone.png"_s, false},
        {u"Photo/broken.jpg"_s, false},
        {outside.filePath(u"away.png"_s), false},
        {u"../"_s + QDir(s.shop.path(u"."_s)).relativeFilePath(outside.filePath(u"away.png"_s)),
         false},
    };
    for (const auto &c : cases) {
        s.db().exec(u"UPDATE BASE_KH SET Photo = ? WHERE ID = ?"_s, {c.stored, id});
        // The form is never shown; the photo is loaded when the form is constructed.
        TVipInfoAddForm form(s.ctx, Mode::Edit, id);
        const QImage shown = form.photoLabel()->pixmap().toImage();
        ASSERT_FALSE(shown.isNull()) << c.stored.toStdString();
        // The neutral picture is drawn at the shown size, so both images can be compared whole.
        const QImage neutral = NoPhotoPicture(shown.size()).toImage();
        EXPECT_EQ(shown == neutral, !c.own) << c.stored.toStdString();
        // The centre pixel also tells the red photo from the neutral one.
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2) == QColor(Qt::red), c.own)
            << c.stored.toStdString();
    }
}

TEST(TVipInfoAddForm, IssueToAnExistingCustomerWritesTheCard)
{
    EditorShop s;
    const QString cardFile = SimulatedCardFile::pathIn(s.shop.folder().root());
    SimulatedCardFile blank;
    ASSERT_TRUE(SimulatedCardFile::makeBlank(CardKind::MifareOne, {}, &blank));
    ASSERT_TRUE(blank.save(cardFile));
    SimulatedMifareReader mifare(cardFile);
    SimulatedSle4442Reader sle(cardFile);
    CardReader reader(mifare, sle, {ContactlessMifareReader, u"FFFFFFFFFFFF"_s});
    s.ctx.cardReader = &reader;

    // A card holder and a lost card are refused before the window opens.
    const qint64 holder = s.addCustomer(u"70"_s, u"1"_s, u"D7000"_s);
    const qint64 lost = s.addCustomer(u"71"_s, u"2"_s, u"D7100"_s);
    // Both refusals come from OpenMemberEditor before any window, each with its own message.
    EXPECT_FALSE(OpenMemberEditor(s.ctx, nullptr, Mode::IssueToExisting, holder));
    EXPECT_FALSE(OpenMemberEditor(s.ctx, nullptr, Mode::IssueToExisting, lost));
    EXPECT_EQ(s.boxes.shown, (QStringList{u"error:该顾客已办理会员卡"_s,
                                          u"error:该顾客的会员卡已挂失，请办理补卡或激活"_s}));
    s.boxes.shown.clear();

    const qint64 id = s.addCustomer(u"77"_s, u"0"_s);
    bool seen = false;
    // The handler runs once the issue window is modal. It tries a too-long card number, then a
    // valid one.
    test::whenModal<TVipInfoAddForm>([&](TVipInfoAddForm *form) {
        seen = true;
        EXPECT_EQ(form->windowTitle(), u"会员办卡"_s);
        EXPECT_EQ(edit(*form, u"顾客姓名："_s)->text(), u"周敏"_s);
        EXPECT_EQ(edit(*form, u"联系电话："_s)->text(), u"13900139000"_s);
        EXPECT_TRUE(qobject_cast<QCheckBox *>(form->field(u"办理会员卡"_s))->isChecked());
        EXPECT_TRUE(edit(*form, u"会员卡号："_s)->text().isEmpty());
        // 17 characters do not fit the card.
        edit(*form, u"会员卡号："_s)->setText(u"12345678901234567"_s);
        choose(combo(*form, u"会员卡名称："_s), u"金卡"_s);
        QTest::mouseClick(findButton(form, u"确定"_s), Qt::LeftButton);
        EXPECT_EQ(s.boxes.shown, QStringList{u"error:会员卡号太长，IC卡最多可写16位"_s});
        EXPECT_EQ(form->focusWidget(), form->field(u"会员卡号："_s));
        s.boxes.shown.clear();
        edit(*form, u"会员卡号："_s)->setText(u"D7701"_s);
        QTest::mouseClick(findButton(form, u"确定"_s), Qt::LeftButton);
    });
    // OpenMemberEditor returns true once the card has been issued.
    EXPECT_TRUE(OpenMemberEditor(s.ctx, nullptr, Mode::IssueToExisting, id));
    ASSERT_TRUE(seen);
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:操作成功"_s});
    const Record m = s.db().row(u"SELECT * FROM BASE_KH WHERE ID = ?"_s, {id});
    EXPECT_EQ(m.value(u"KST"_s).toString(), u"1"_s);
    EXPECT_EQ(m.value(u"CARDNO"_s).toString(), u"D7701"_s);
    // 250 existing + 1000 face value = 1250. The card gets the same balance and 8 + 50 = 58
    // points.
    EXPECT_EQ(Money::fromDb(m.value(u"KYE"_s)), Money::fromYuan(1250));
    SimulatedCardFile card;
    ASSERT_TRUE(card.load(cardFile));
    EXPECT_EQ(card.memberInfo(), (TMemberInfo{u"D7701"_s, Money::fromYuan(1250), 58, {}}));
}

TEST(TVipInfoAddForm, TabFollowsTheScreenAndEnterMovesOnThenConfirms)
{
    EditorShop s;
    TVipInfoAddForm form(s.ctx, Mode::New);
    open(form);
    // 26 stops in screen order, ending on the two buttons.
    const QStringList chain = {u"顾客编码："_s, u"顾客姓名："_s, u"顾客性别："_s,   u"出生日期："_s,
                               u"QQ/MSN  ："_s, u"联系电话："_s, u"电子邮箱："_s,   u"车牌号码："_s,
                               u"身份证号："_s, u"顾客地址："_s, u"备注信息："_s,   u"选择"_s,
                               u"会员卡号："_s, u"设置密码："_s, u"会员卡名称："_s, u"员工1："_s,
                               u"员工2："_s,    u"员工3："_s,    u"员工4："_s,      u"实收金额："_s,
                               u"存款金额："_s, u"办理会员卡"_s, u"打印开卡小票"_s, u"发送短信"_s,
                               u"确定"_s,       u"退出"_s};
    QWidget *first = form.field(chain.first());
    first->setFocus(Qt::TabFocusReason);
    QStringList names;
    for (qsizetype i = 0; i < chain.size(); ++i) {
        names << nameOf(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(names, chain);
    EXPECT_EQ(QApplication::focusWidget(), first) << "Tab comes round to the first stop";

    // A counted card adds its item list after the card fields.
    choose(combo(form, u"会员卡名称："_s), u"十次卡"_s);
    form.field(u"会员卡名称："_s)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.itemGrid());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(nameOf(QApplication::focusWidget()), u"员工1："_s);

    // Enter moves on and stores nothing; on the last field it confirms.
    QLineEdit *name = edit(form, u"顾客姓名："_s);
    name->setFocus();
    QTest::keyClicks(name, u"Lin"_s);
    // Return on the name moves to the sex box and stores nothing.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(nameOf(QApplication::focusWidget()), u"顾客性别："_s);
    EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u'|').toStdString();
    edit(form, u"会员卡号："_s)->setText(u"C3002"_s);
    QWidget *last = form.field(u"发送短信"_s);
    last->setFocus();
    // Return on the last field confirms, storing the member under C3002.
    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:操作成功"_s});
    EXPECT_EQ(s.db().scalar(u"SELECT NAME FROM BASE_KH WHERE CARDNO = 'C3002'"_s).toString(),
              u"Lin"_s);
}

TEST(TVipInfoAddForm, MemberMenuNodeOpensTheNewMemberEditor)
{
    EditorShop s;
    ShellState state;
    NodeDispatcher dispatcher(s.ctx, state);
    // N2_3 is the menu node for the new-member editor.
    EXPECT_TRUE(dispatcher.hasWindow(u"N2_3"_s));
    QString caption;
    // The editor is rejected as soon as it is modal; only its title is kept.
    test::whenModal<TVipInfoAddForm>([&](TVipInfoAddForm *form) {
        caption = form->windowTitle();
        form->reject();
    });
    EXPECT_EQ(dispatcher.dispatch(u"N2_3"_s, nullptr), NodeDispatcher::Outcome::Opened);
    EXPECT_EQ(caption, u"增加会员信息"_s);
}
