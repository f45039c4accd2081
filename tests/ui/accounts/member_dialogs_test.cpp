// The member lookup and the card password prompt.
#include "core/accounts/member_service.h"
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/widgets/find_vip_info_form.h"
#include "ui/widgets/kh_pwd_check_form.h"
#include "ui/widgets/table_model.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::findButton;
using test::whenModal;

// mouseClick sends real press and release events, so the button emits its clicked signal just as
// it would for a user.
void click(QWidget *root, const QString &caption)
{
    QTest::mouseClick(findButton<QPushButton>(root, caption), Qt::LeftButton);
}

// Focus only lands in an active window, so the tests wait for activation before checking
// QApplication::focusWidget. A failed wait returns from this helper only.
void open(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// All three members share card type H1, and BASE_CARD names H1 as 金卡, which is why the grid shows
// 金卡 in the card type column.
struct MemberShop : test::WindowFixture
{
    MemberService members{db(), shop.clock()};

    MemberShop()
    {
        db().exec(u"INSERT INTO BASE_CARD (BM, NAME) VALUES ('H1', '金卡')"_s);
        add(u"1"_s, u"C100"_s, u"张三"_s, u"13800000001"_s);
        add(u"2"_s, u"C200"_s, u"李四"_s, u"13900000002"_s);
        add(u"3"_s, u"D300"_s, u"张小明"_s, u"13800000003"_s);
    }
    void add(const QString &bm, const QString &cardNo, const QString &name, const QString &tel)
    {
        // The four ? are bound in order to bm, cardNo, name and tel. The fixed SEX and KKDATE
        // values appear in the first test's grid as 男 and as the date alone.
        db().exec(u"INSERT INTO BASE_KH (BM, CARDNO, NAME, TEL, KST, KYE, HYCARD, SEX, KKDATE) "
                  "VALUES (?, ?, ?, ?, '1', 88, 'H1', '1001', '2026-02-03 10:00:00')"_s,
                  {bm, cardNo, name, tel});
    }
};

// Reads column 0, the card number, of every row in the model, in the order shown.
QStringList cardNumbers(const TFindVIPInfoForm &form)
{
    QStringList out;
    for (int r = 0; r < form.model()->rowCount(); ++r)
        out << form.model()->text(r, 0);
    return out;
}

} // namespace

TEST(TFindVIPInfoForm, ListsEveryoneAndSearchesBySubstring)
{
    MemberShop s;
    TFindVIPInfoForm form(s.ctx);
    open(form);

    EXPECT_EQ(form.windowTitle(), u"查找会员信息"_s);
    QStringList titles;
    for (int c = 0; c < form.model()->columnCount(); ++c)
        titles << form.model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles,
              (QStringList{u"会员卡号"_s, u"会员编码"_s, u"会员姓名"_s, u"会员卡类型"_s, u"性别"_s,
                           u"卡状态"_s, u"卡余额"_s, u"开卡日期"_s, u"联系电话"_s}));
    QStringList first;
    for (int c = 0; c < form.model()->columnCount(); ++c)
        first << form.model()->text(0, c);
    EXPECT_EQ(first, (QStringList{u"D300"_s, u"3"_s, u"张小明"_s, u"金卡"_s, u"男"_s, u"正常"_s,
                                  u"88.00"_s, u"2026-02-03"_s, u"13800000003"_s}));
    // The rows were inserted as codes 1, 2, 3 but appear as D300, C200, C100, so the newest member
    // is listed first.
    EXPECT_EQ(cardNumbers(form), (QStringList{u"D300"_s, u"C200"_s, u"C100"_s}));
    // The keyboard starts in the value box.
    EXPECT_EQ(QApplication::focusWidget(), form.searchEdit());

    struct Case
    {
        QString key, text;
        QStringList found;
    };
    // Matching is by substring and ignores case. Lower-case c finds C200 and C100 but not D300,
    // 1380 matches two of the three phone numbers, and 赵 matches nobody.
    const Case cases[] = {
        {u"顾客姓名"_s, u"张"_s, {u"D300"_s, u"C100"_s}},
        {u"顾客电话"_s, u"1380"_s, {u"D300"_s, u"C100"_s}},
        {u"会员卡号"_s, u"c"_s, {u"C200"_s, u"C100"_s}},
        {u"会员卡号"_s, u"300"_s, {u"D300"_s}},
        {u"顾客姓名"_s, u"赵"_s, {}},
        // An empty value lists everyone again.
        {u"顾客姓名"_s, u""_s, {u"D300"_s, u"C200"_s, u"C100"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " " + c.text.toStdString());
        // findText returns -1 for a caption that does not exist, and the ASSERT_GE stops the case
        // before a wrong key is searched.
        form.searchKeyBox()->setCurrentIndex(form.searchKeyBox()->findText(c.key));
        ASSERT_GE(form.searchKeyBox()->currentIndex(), 0);
        form.searchEdit()->setText(c.text);
        click(&form, u"查询"_s);
        EXPECT_EQ(cardNumbers(form), c.found);
    }
    EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u'|').toStdString();
    // None of the searches accepted the dialog.
    EXPECT_FALSE(form.result() == QDialog::Accepted);
}

// "选定", a double click and Enter on a row each give that row's card number;
// "退出" gives none.
TEST(TFindVIPInfoForm, ChoosingReturnsTheCardNumber)
{
    MemberShop s;
    enum class Way { Button, DoubleClick, Quit };
    struct Case
    {
        const char *what;
        Way way;
        int row;
        QDialog::DialogCode result;
        QString cardNo;
    };
    // Row numbers refer to the list D300, C200, C100, so row 1 gives C200 and row 2 gives C100. 退出
    // leaves the chosen card number empty.
    const Case cases[] = {
        {"选定", Way::Button, 1, QDialog::Accepted, u"C200"_s},
        {"double click", Way::DoubleClick, 2, QDialog::Accepted, u"C100"_s},
        {"退出", Way::Quit, 1, QDialog::Rejected, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TFindVIPInfoForm form(s.ctx);
        open(form);
        // The row is made current first, because 选定 takes its card number from the current row.
        form.grid()->setCurrentIndex(form.model()->index(c.row, 0));
        const QRect cell = form.grid()->visualRect(form.model()->index(c.row, 2));
        switch (c.way) {
        case Way::Button:
            click(&form, u"选定"_s);
            break;
        case Way::DoubleClick:
            // A single click comes before the double click on the same cell, as a user's first
            // press would.
            QTest::mouseClick(form.grid()->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(form.grid()->viewport(), Qt::LeftButton, {}, cell.center());
            break;
        case Way::Quit:
            click(&form, u"退出"_s);
            break;
        }
        EXPECT_EQ(form.result(), c.result);
        // Accepting and rejecting both hide the dialog.
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.chosenCardNo(), c.cardNo);
    }

    // From the keyboard: the name, Enter to search, Enter again on the first
    // row found.
    bool seen = false;
    // whenModal runs the callback once a TFindVIPInfoForm opens modally, which lets the callback
    // drive the dialog that FindMemberCardNo is waiting on. seen confirms that the callback ran at
    // all.
    whenModal<TFindVIPInfoForm>([&](TFindVIPInfoForm *form) {
        seen = true;
        form->searchKeyBox()->setCurrentIndex(form->searchKeyBox()->findText(u"顾客电话"_s));
        form->searchEdit()->setText(u"139"_s);
        // The first Enter runs the search and moves focus to the grid, so the second Enter is
        // received by the grid and chooses its first row, C200.
        QTest::keyClick(form->searchEdit(), Qt::Key_Return);
        EXPECT_EQ(cardNumbers(*form), QStringList{u"C200"_s});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->focusWidget(), form->grid());
        QTest::keyClick(form->grid(), Qt::Key_Return);
    });
    EXPECT_EQ(FindMemberCardNo(s.ctx), std::optional<QString>(u"C200"_s));
    EXPECT_TRUE(seen);

    whenModal<TFindVIPInfoForm>([&](TFindVIPInfoForm *form) { click(form, u"退出"_s); });
    EXPECT_EQ(FindMemberCardNo(s.ctx), std::nullopt);
}

TEST(TKHPwdCheckForm, AcceptsOnlyTheCardsPassword)
{
    MemberShop s;
    // The test cannot go on unless the password was stored.
    ASSERT_TRUE(s.members.setCardPassword(u"C100"_s, u"8642"_s));

    TKHPwdCheckForm form(s.ctx, u"C100"_s);
    open(form);
    EXPECT_EQ(form.windowTitle(), u"请输入会员卡密码"_s);
    EXPECT_EQ(form.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(QApplication::focusWidget(), form.passwordEdit());

    // Wrong ones, the empty one among them, keep the prompt open.
    for (const QString &wrong : {u"1234"_s, u""_s, u"86421"_s}) {
        SCOPED_TRACE(wrong.toStdString());
        s.boxes.shown.clear();
        form.passwordEdit()->setText(wrong);
        // Enter in the password box acts like 确定.
        QTest::keyClick(form.passwordEdit(), Qt::Key_Return);
        EXPECT_EQ(s.boxes.shown, QStringList{u"error:会员卡密码错误"_s});
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.verified());
    }
    form.passwordEdit()->setText(u"8642"_s);
    click(&form, u"确定"_s);
    EXPECT_TRUE(form.verified());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
}

TEST(TKHPwdCheckForm, ACardWithoutPasswordTakesAnEmptyEntryAndQuitLeavesItUnverified)
{
    MemberShop s;
    {
        TKHPwdCheckForm form(s.ctx, u"C200"_s);
        open(form);
        // C200 was never given a password. 0000 is refused, and only the empty entry is accepted.
        form.passwordEdit()->setText(u"0000"_s);
        QTest::keyClick(form.passwordEdit(), Qt::Key_Return);
        EXPECT_EQ(s.boxes.shown, QStringList{u"error:会员卡密码错误"_s});
        form.passwordEdit()->clear();
        QTest::keyClick(form.passwordEdit(), Qt::Key_Return);
        EXPECT_TRUE(form.verified());
    }

    whenModal<TKHPwdCheckForm>([](TKHPwdCheckForm *form) {
        form->passwordEdit()->setText(u"x"_s);
        click(form, u"退出"_s);
    });
    // 退出 leaves the card unverified even when text has been typed, so AskCardPassword returns
    // false.
    EXPECT_FALSE(AskCardPassword(s.ctx, u"C200"_s));
    whenModal<TKHPwdCheckForm>(
        [](TKHPwdCheckForm *form) { QTest::keyClick(form->passwordEdit(), Qt::Key_Return); });
    EXPECT_TRUE(AskCardPassword(s.ctx, u"C200"_s));
}
