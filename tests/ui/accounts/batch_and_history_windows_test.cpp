// The batch card window and the card history correction window, driven as a
// user does: the administrator prompt, the questions, the progress list, the
// grid edited in place.
#include "support/member_history.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/accounts/repiar_form.h"
#include "ui/accounts/vip_card_quantity_operate_form.h"
#include "ui/widgets/admin_pwd_check_form.h"
#include "ui/widgets/in_place_grid_edits.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::findButton;
using test::whenModal;

QStringList lines(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The next administrator prompt answered with `password` and Enter.
void answerAdmin(const QString &password)
{
    whenModal<TAdminPwdCheckForm>([password](TAdminPwdCheckForm *w) {
        QTest::keyClicks(w->passwordEdit(), password);
        QTest::keyClick(w->passwordEdit(), Qt::Key_Return);
        if (w->isVisible()) // a wrong password keeps it open
            w->reject();
    });
}

struct BatchWindow : test::WindowFixture
{
    BatchWindow()
    {
        db().exec(u"INSERT INTO BASE_FW (BM, NAME) VALUES ('F1', '洗发')"_s);
        db().exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ, ZSJF, FWZK, KCST) VALUES "
                  "('H1', '金卡', '1001', 12, 500, 20, 0.85, 1), "
                  "('H0', '停用卡', '1001', 12, 100, 0, 1, 0)"_s);
        db().exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ, KCST, JCXM1, JCXMC1) "
                  "VALUES ('H2', '洗发次卡', '1002', 6, 0, 1, 'F1', 8)"_s);
    }
    QLineEdit *edit(TVIPCardQuantityOperateForm &w, const QString &label)
    {
        return qobject_cast<QLineEdit *>(w.field(label));
    }
    int members() { return db().scalar(u"SELECT COUNT(*) FROM BASE_KH"_s).toInt(); }
};

} // namespace

// The first enabled type is chosen and shown; a counted type shows its slots.
// "发卡" asks for the administrator and the count, lists each card and
// stores them; a wrong administrator password stores nothing.
TEST(TVIPCardQuantityOperateForm, IssuesAndDeletesARun)
{
    BatchWindow s;
    TVIPCardQuantityOperateForm form(s.ctx);
    form.show();
    EXPECT_EQ(form.windowTitle(), u"会员卡批量发卡/删卡"_s);
    ASSERT_EQ(form.cardTypeBox()->count(), 2) << "a disabled type is not offered";
    EXPECT_EQ(form.cardTypeBox()->currentText(), u"金卡"_s);
    EXPECT_EQ(s.edit(form, u"卡面值："_s)->text(), u"500.00"_s);
    EXPECT_EQ(s.edit(form, u"服务消费折扣："_s)->text(), u"0.85"_s);
    EXPECT_EQ(s.edit(form, u"会员卡类型："_s)->text(), u"储值卡"_s);
    EXPECT_FALSE(form.countedPage()->isVisible());
    form.cardTypeBox()->setCurrentIndex(form.cardTypeBox()->findText(u"洗发次卡"_s));
    EXPECT_TRUE(form.countedPage()->isVisible());
    EXPECT_EQ(s.edit(form, u"项目1："_s)->text(), u"洗发"_s);
    form.cardTypeBox()->setCurrentIndex(form.cardTypeBox()->findText(u"金卡"_s));

    QTest::keyClicks(s.edit(form, u"开始卡号："_s), u"1x"_s);
    EXPECT_EQ(s.edit(form, u"开始卡号："_s)->text(), u"1"_s) << "only digits are taken";
    QTest::keyClicks(s.edit(form, u"结束卡号："_s), u"3"_s);
    QTest::keyClicks(s.edit(form, u"前缀："_s), u"VIP"_s);

    answerAdmin(u"admin"_s);
    QTest::mouseClick(findButton<QPushButton>(&form, u"发卡"_s), Qt::LeftButton);
    EXPECT_EQ(s.boxes.shown,
              QStringList({u"ask:你要批量增加3个号码，你确定吗？"_s, u"info:批量增加完成"_s}));
    EXPECT_EQ(lines(form.progress()),
              QStringList({u"会员卡VIP1生成"_s, u"会员卡VIP2生成"_s, u"会员卡VIP3生成"_s}));
    EXPECT_EQ(s.members(), 3);
    EXPECT_TRUE(s.boxes.titles.count(u"信息提示"_s) == s.boxes.titles.size());

    // A wrong password: no question, nothing deleted.
    s.boxes.shown.clear();
    answerAdmin(u"wrong"_s);
    QTest::mouseClick(findButton<QPushButton>(&form, u"删卡"_s), Qt::LeftButton);
    EXPECT_EQ(s.members(), 3);
    EXPECT_FALSE(s.boxes.shown.contains(u"ask:你要批量删除3个号码，你确定吗？"_s));

    s.boxes.shown.clear();
    answerAdmin(u"admin"_s);
    s.edit(form, u"结束卡号："_s)->setText(u"4"_s);
    QTest::mouseClick(findButton<QPushButton>(&form, u"删卡"_s), Qt::LeftButton);
    EXPECT_EQ(s.boxes.shown,
              QStringList({u"ask:你要批量删除4个号码，你确定吗？"_s, u"info:批量删除完成"_s}));
    EXPECT_EQ(lines(form.progress()),
              QStringList({u"会员卡VIP1删除成功"_s, u"会员卡VIP2删除成功"_s,
                           u"会员卡VIP3删除成功"_s, u"会员卡VIP4不存在"_s}));
    EXPECT_EQ(s.members(), 0);
}

// A refusal is shown before any prompt and puts the cursor where the entry is missing.
TEST(TVIPCardQuantityOperateForm, RefusalsFocusTheirField)
{
    BatchWindow s;
    TVIPCardQuantityOperateForm form(s.ctx);
    form.show();
    form.activateWindow();
    s.edit(form, u"结束卡号："_s)->setText(u"2"_s);
    QTest::mouseClick(findButton<QPushButton>(&form, u"发卡"_s), Qt::LeftButton);
    EXPECT_EQ(s.boxes.shown, QStringList({u"error:请输入开始卡号"_s}));
    EXPECT_EQ(form.focusWidget(), s.edit(form, u"开始卡号："_s));
    EXPECT_EQ(s.members(), 0);
}

namespace {

struct HistoryWindow : test::WindowFixture
{
    HistoryWindow() { test::BuildMemberHistory(db(), shop.clock()); }

    void queryDeposits(TRepiarForm &form, const QDate &from, const QDate &to)
    {
        form.startEdit()->setDate(from);
        form.endEdit()->setDate(to);
        form.categoryBox()->setCurrentIndex(form.categoryBox()->findText(u"存款"_s));
        QTest::mouseClick(findButton<QPushButton>(&form, u"查询"_s), Qt::LeftButton);
    }
    Record logRow(const QString &when)
    {
        return db().row(u"SELECT * FROM KHCARD_LOG WHERE MDATE = ?"_s, {when});
    }
};

void clickTool(QWidget *form, const QString &caption)
{
    QTest::mouseClick(findButton<QToolButton>(form, caption), Qt::LeftButton);
}

} // namespace

// A query needs a category; the grid lists the rows, and a correction made in
// its cells (a seller chosen by name) is stored by "保存".
TEST(TRepiarForm, QueriesAndStoresACorrection)
{
    HistoryWindow s;
    TRepiarForm form(s.ctx);
    form.show();
    EXPECT_EQ(form.windowTitle(), u"修改会员卡历史数据"_s);
    QTest::mouseClick(findButton<QPushButton>(&form, u"查询"_s), Qt::LeftButton);
    EXPECT_EQ(s.boxes.shown, QStringList({u"error:请选择类别"_s}));
    s.boxes.shown.clear();

    s.queryDeposits(form, QDate(2026, 12, 3), QDate(2026, 12, 3));
    QTableWidget *grid = form.grid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, TRepiarForm::CardNo)->text(), u"8001"_s);
    EXPECT_EQ(grid->item(0, TRepiarForm::Seller1)->text(), u"张三"_s);
    EXPECT_EQ(grid->model()->index(0, TRepiarForm::Received).data().toDouble(), 500.0);
    EXPECT_EQ(grid->item(1, TRepiarForm::Date)->text(), u"2026-12-03 23:59:59"_s);
    // Only the amounts, sellers and shares can be edited.
    EXPECT_FALSE(grid->item(0, TRepiarForm::Credited)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->item(0, TRepiarForm::Share4)->flags() & Qt::ItemIsEditable);

    grid->item(0, TRepiarForm::Received)->setData(Qt::EditRole, 450.5);
    // The second seller, chosen by name in the cell's list.
    const QModelIndex seller = grid->model()->index(0, TRepiarForm::Seller2);
    grid->setCurrentIndex(seller);
    grid->edit(seller);
    auto *names = grid->viewport()->findChild<QComboBox *>();
    ASSERT_NE(names, nullptr);
    names->setCurrentIndex(names->findText(u"王五"_s));
    clickTool(&form, u"保存"_s);
    EXPECT_EQ(s.boxes.shown, QStringList({u"info:操作成功"_s}));
    const Record row = s.logRow(u"2026-12-03 11:00:00"_s);
    EXPECT_EQ(Money::fromDb(row.value(u"SCK"_s)), *Money::parse(u"450.50"));
    EXPECT_EQ(row.value(u"SALE_MAN2"_s).toString(), u"Y3"_s);
    EXPECT_EQ(row.value(u"SALE_MAN"_s).toString(), u"Y1"_s);
    EXPECT_EQ(row.value(u"MOD_MAN"_s).toString(), s.ctx.userName);
    EXPECT_EQ(grid->item(0, TRepiarForm::Seller2)->text(), u"王五"_s);
    EXPECT_FALSE(form.edits()->hasPending());
}

// Deleting asks first; a row that holds a balance movement stays with the
// reason; closing with an edit not stored asks "是否保存".
TEST(TRepiarForm, DeletesAndAsksBeforeClosing)
{
    HistoryWindow s;
    TRepiarForm form(s.ctx);
    form.show();
    s.queryDeposits(form, QDate(2026, 12, 3), QDate(2026, 12, 3));
    ASSERT_EQ(form.grid()->rowCount(), 2);
    form.grid()->setCurrentCell(1, TRepiarForm::Received);
    clickTool(&form, u"删除"_s);
    EXPECT_EQ(s.boxes.shown, QStringList({u"ask:是否删除这条记录"_s,
                                          u"error:这条记录记载了会员卡余额的变动，不能删除"_s}));
    EXPECT_EQ(form.grid()->rowCount(), 2);

    s.boxes.shown.clear();
    form.startEdit()->setDate(QDate(2026, 12, 5));
    form.endEdit()->setDate(QDate(2026, 12, 5));
    form.categoryBox()->setCurrentIndex(form.categoryBox()->findText(u"挂失"_s));
    QTest::mouseClick(findButton<QPushButton>(&form, u"查询"_s), Qt::LeftButton);
    ASSERT_EQ(form.grid()->rowCount(), 1);
    s.boxes.answers = {false, true};
    clickTool(&form, u"删除"_s);
    EXPECT_EQ(form.grid()->rowCount(), 1);
    clickTool(&form, u"删除"_s);
    EXPECT_EQ(form.grid()->rowCount(), 0);
    EXPECT_EQ(s.boxes.shown, QStringList({u"ask:是否删除这条记录"_s, u"ask:是否删除这条记录"_s}));
    EXPECT_TRUE(s.logRow(u"2026-12-05 10:00:00"_s).isEmpty());

    // An edit left unstored: "是否保存", No drops it and the window closes.
    s.boxes.shown.clear();
    s.queryDeposits(form, QDate(2026, 12, 4), QDate(2026, 12, 4));
    ASSERT_EQ(form.grid()->rowCount(), 1);
    form.grid()->item(0, TRepiarForm::Debt)->setData(Qt::EditRole, 20.0);
    s.boxes.choices = {MessageBox::Answer::Cancel, MessageBox::Answer::No};
    form.close();
    EXPECT_TRUE(form.isVisible());
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(s.boxes.shown, QStringList({u"choose:是否保存"_s, u"choose:是否保存"_s}));
    EXPECT_EQ(Money::fromDb(s.logRow(u"2026-12-04 00:00:00"_s).value(u"KQKM"_s)), Money());
}
