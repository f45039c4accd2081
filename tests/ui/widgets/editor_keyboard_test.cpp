// The keyboard in every editor: Tab follows the screen and reaches every
// input and the confirm button; Enter moves on and confirms at the end.
#include "core/settings/app_config.h"
#include "core/sms/sms_http_gateway.h"
#include "devices/card_reader.h"
#include "devices/card_reader_factory.h"
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/accounts/consumer_enquiry_form.h"
#include "ui/accounts/cut_item_form.h"
#include "ui/accounts/hy_report_form.h"
#include "ui/accounts/repiar_form.h"
#include "ui/accounts/vip_card_quantity_operate_form.h"
#include "ui/cards/card_type_set_form.h"
#include "ui/cards/ic_init_form.h"
#include "ui/cashier/front_office_cashier_form.h"
#include "ui/cashier/syjs_form.h"
#include "ui/catalog/product_i_add_form.h"
#include "ui/catalog/product_info_set_form.h"
#include "ui/catalog/provider_info_form.h"
#include "ui/catalog/service_item_add_form.h"
#include "ui/catalog/service_project_set_form.h"
#include "ui/catalog/shop_info_set_form.h"
#include "ui/shell/change_login_pwd_form.h"
#include "ui/shell/sys_exit_form.h"
#include "ui/shell/sys_user_manager_info_form.h"
#include "ui/sms/sms_account_set_form.h"
#include "ui/staff/dept_info_set_form.h"
#include "ui/staff/employee_info_form.h"
#include "ui/widgets/admin_pwd_check_form.h"
#include "ui/widgets/find_vip_info_form.h"
#include "ui/widgets/kh_pwd_check_form.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Shop : test::WindowFixture
{
    SmsHttpGateway gateway{QString()}; // never called: nothing is sent
    AppConfig config;
    std::unique_ptr<CardReader> reader = CreateCardReader(
        CardReaderSettings(ContactlessMifareReader, u"FFFFFFFFFFFF"_s, true), shop.folder());
};

// The name a user knows a widget by: its own accessible name or that of the
// field it is part of (the text of a spin box, of a date field).
QString nameOf(const QWidget *w)
{
    const QWidget *self = w;
    for (; w; w = w->parentWidget()) {
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
        if (w->isWindow())
            break;
    }
    return QString::fromLatin1(self ? self->metaObject()->className() : "(none)");
}

// Every input a user can type in or choose with, and the buttons: what Tab
// must reach.
bool mustBeReached(QWidget *w)
{
    // Display-only marks (the cashier's 新客/老客) take no focus by design.
    if (!w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
        return false;
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        // A spin box's own text is reached with its box.
        if (qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            return false;
        return !e->isReadOnly();
    }
    if (auto *r = qobject_cast<QRadioButton *>(w))
        return r->isChecked();
    // A read-only figure (an amount due, the change) is passed by.
    if (auto *box = qobject_cast<QAbstractSpinBox *>(w))
        return !box->isReadOnly();
    if (qobject_cast<QAbstractItemView *>(w))
        return !qobject_cast<QAbstractItemView *>(w->parentWidget()); // not a frozen overlay
    return qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
           qobject_cast<QCheckBox *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
           qobject_cast<QPushButton *>(w);
}

struct Editor
{
    QString window;
    std::function<std::unique_ptr<QWidget>(Shop &)> open;
    // The Tab chain by names, from its first stop.
    QStringList chain;
};

template <typename Form> std::unique_ptr<QWidget> withContext(Shop &s)
{
    return std::make_unique<Form>(s.ctx);
}

qint64 accountId(Shop &s, const QString &name)
{
    return s.db().scalar(u"SELECT ID FROM BASE_USER WHERE NAME = ?"_s, {name}).toLongLong();
}

QList<Editor> editors()
{
    const QString ok = u"确定"_s;
    return {
        {u"TEmployeeInfoForm"_s,
         [](Shop &s) { return std::make_unique<TEmployeeInfoForm>(s.ctx, true); },
         // 员工卡号 only mirrors the number: read-only, passed by.
         {u"员工编号"_s,
          u"员工姓名"_s,
          u"性别"_s,
          u"出生日期"_s,
          u"身份证号"_s,
          u"电话"_s,
          u"电子邮箱"_s,
          u"Q  Q"_s,
          u"最高学历"_s,
          u"家庭地址"_s,
          u"基本工资"_s,
          u"入职职位"_s,
          u"入职部门"_s,
          u"入职日期"_s,
          u"合同到期"_s,
          u"聘用性质"_s,
          u"职位状态"_s,
          u"工作简历"_s,
          ok,
          u"取消"_s}},
        // One stop for the four commission methods: the chosen one.
        {u"TServiceProjectSetForm"_s,
         withContext<TServiceProjectSetForm>,
         {u"项目编码："_s, u"项目名称："_s, u"拼音简码："_s, u"项目条码："_s, u"项目类别："_s,
          u"项目单位："_s, u"项目售价："_s, u"项目成本："_s, u"项目备注："_s, u"启用项目"_s,
          u"参与打折"_s, u"参与积分"_s, u"固定提成"_s, u"服务提成："_s, ok, u"退出"_s}},
        {u"TProductInfoSetForm"_s,
         withContext<TProductInfoSetForm>,
         {u"产品编码："_s,
          u"产品类别："_s,
          u"产品名称："_s,
          u"拼音简码："_s,
          u"产品条码："_s,
          u"产品售价："_s,
          u"产品成本："_s,
          u"保质期    ："_s,
          u"计量单位："_s,
          u"供应商："_s,
          u"产品备注："_s,
          u"库存上限:"_s,
          u"库存下限:"_s,
          u"启用产品"_s,
          u"参与打折"_s,
          u"参与积分"_s,
          u"固定提成"_s,
          u"销售提成:"_s,
          ok,
          u"退出"_s}},
        {u"TServiceItemAddForm"_s,
         withContext<TServiceItemAddForm>,
         {u"类别编码："_s, u"类别名称："_s, ok, u"取消"_s}},
        {u"TProductIAddForm"_s,
         withContext<TProductIAddForm>,
         {u"类别编码："_s, u"类别名称："_s, ok, u"取消"_s}},
        {u"TProviderInfoForm"_s,
         withContext<TProviderInfoForm>,
         {u"厂商编码："_s, u"厂商名称："_s, u"联系电话："_s, u"联系人  ："_s, u"电子邮件："_s,
          u"传真号码："_s, u"邮政编码："_s, u"厂商地址："_s, u"银行账号："_s, u"备     注："_s, ok,
          u"退出"_s}},
        {u"TShopInfoSetForm"_s,
         withContext<TShopInfoSetForm>,
         {u"单位名称："_s, u"单位地址："_s, u"单位电话："_s, u"单位传真："_s, u"联系人："_s,
          u"电子邮件："_s, ok, u"退出"_s}},
        // The grants beside the fields are read after them.
        {u"TSysUerManagerInfoForm"_s,
         [](Shop &s) { return std::make_unique<TSysUerManagerInfoForm>(s.ctx, 0); },
         {u"登录名称："_s, u"登录密码："_s, u"重复密码："_s, u"员工姓名："_s, u"所属部门："_s,
          u"备注："_s, ok, u"退出"_s, u"权限设定"_s}},
        // admin: name and grants cannot be changed, so Tab passes them by.
        {u"TSysUerManagerInfoForm admin"_s,
         [](Shop &s) {
             return std::make_unique<TSysUerManagerInfoForm>(s.ctx, accountId(s, u"admin"_s));
         },
         {u"登录密码："_s, u"重复密码："_s, u"员工姓名："_s, u"所属部门："_s, u"备注："_s, ok,
          u"退出"_s}},
        {u"TChangeLoginPwdForm"_s,
         withContext<TChangeLoginPwdForm>,
         {u"原密码："_s, u"新密码："_s, u"验证密码："_s, ok, u"退出"_s}},
        {u"TAdminPwdCheckForm"_s, withContext<TAdminPwdCheckForm>, {u"密码："_s, ok, u"退出"_s}},
        {u"TKHPwdCheckForm"_s,
         [](Shop &s) { return std::make_unique<TKHPwdCheckForm>(s.ctx, u"C1"_s); },
         {u"密码："_s, ok, u"退出"_s}},
        // The search first; Enter on a row of the list chooses it.
        {u"TFindVIPInfoForm"_s,
         withContext<TFindVIPInfoForm>,
         {u"查询条件："_s, u"关键字"_s, u"查询"_s, u"查找会员信息"_s, u"选定"_s, u"退出"_s}},
        // Without an editor, card operations or a reader only these are open;
        // the search bar is hidden until "查找".
        {u"TCutItemForm"_s,
         withContext<TCutItemForm>,
         {u"删除"_s, u"查找"_s, u"导出"_s, u"导入"_s, u"退出"_s, u"会员管理"_s}},
        {u"TSysExitForm"_s,
         [](Shop &) { return std::make_unique<TSysExitForm>(); },
         {u"数据备份后退出"_s, ok, u"退出"_s}},
        {u"TSmsAccountSetForm"_s,
         [](Shop &s) {
             return std::make_unique<TSmsAccountSetForm>(s.shop.folder().configPath(), s.config,
                                                         s.gateway);
         },
         {u"门店代码："_s, u" 用 户 名："_s, u"密    码："_s, u"验证"_s, u"保存"_s, u"修改密码"_s}},
        // What the card holds is shown, not typed: only the buttons are stops.
        {u"TICQCForm"_s,
         [](Shop &s) { return std::make_unique<TICQCForm>(s.ctx, *s.reader); },
         {u"IC读卡(F12)"_s, u"退出"_s}},
        // The values of the chosen type are shown, not typed.
        {u"TVIPCardQuantityOperateForm"_s,
         withContext<TVIPCardQuantityOperateForm>,
         {u"会员卡名称："_s, u"开始卡号："_s, u"结束卡号："_s, u"前缀："_s, u"发卡"_s, u"删卡"_s,
          u"退出"_s, u"操作结果"_s}},
        {u"TRepiarForm"_s,
         withContext<TRepiarForm>,
         {u"起始日期："_s, u"结束日期："_s, u"选择类别："_s, u"查询"_s, u"会员卡历史数据"_s}},
        // Tab leaves a date field at once; Enter in the card number queries.
        {u"THYReportForm"_s,
         [](Shop &s) { return std::make_unique<THYReportForm>(s.ctx, MemberReport::Deposits); },
         {u"起始日期："_s, u"结束日期："_s, u"会员卡号："_s, u"查询"_s, u"QTableView"_s}},
        {u"TConsumerEnquiryForm"_s,
         withContext<TConsumerEnquiryForm>,
         {u"查询项目："_s, u"值："_s, u"查询日期："_s, u"到"_s, u"查询"_s, u"退出"_s, u"消费单据"_s,
          u"QTabBar"_s, u"项目消费明细"_s}},
        // Tab leaves the grid instead of going round its cells for ever.
        {u"TDeptInfoSetForm"_s,
         withContext<TDeptInfoSetForm>,
         {u"部门"_s, u"增加"_s, u"删除"_s, u"保存"_s, u"退出"_s}},
        // The list beside the editor of its current type is read first; the
        // page tabs at the top close the round.
        {u"TCardTypeSetForm"_s,
         withContext<TCardTypeSetForm>,
         {u"会员卡列表"_s,   u"会员卡名称"_s, u"卡有效期(月)"_s, u"卡初始面值"_s, u"开卡送积分"_s,
          u"启用此卡"_s,     u"QTabBar"_s,    u"服务折扣"_s,     u"产品折扣"_s,   u"服务积分比率"_s,
          u"产品积分比率"_s, u"每充值存款"_s, u"首笔"_s,         u"上笔"_s,       u"下笔"_s,
          u"尾笔"_s,         u"新建"_s,       u"保存"_s,         u"取消"_s,       u"删除"_s,
          u"退出"_s,         u"QTabBar"_s}},
        // The payment dialog of a member who may pay with points: the read-only
        // figures are passed by, the desk goes through what it types.
        // The cashier from the card number down to the slip search; prices and
        // the amounts due are read-only (ZK off) and passed by, the member
        // panel's enquiries wait for a member.
        {u"TFrontOfficeCashierForm"_s,
         withContext<TFrontOfficeCashierForm>,
         {u"会员刷卡："_s, u"查找会员"_s,     u"会员消费"_s, u"散客消费"_s,   u"顾客姓名"_s,
          u"性别"_s,       u"电话"_s,         u"QTabBar"_s,  u"增加"_s,       u"删除"_s,
          u"条码："_s,     u"项目消费明细"_s, u"男客人数"_s, u"女客人数"_s,   u"结算(F5)"_s,
          u"消费备注"_s,   u"手工单号"_s,     u"保存"_s,     u"查询项目："_s, u"值："_s,
          u"查询日期："_s, u"到："_s,         u"查询"_s,     u"今日单据"_s}},
        {u"TSYJSForm"_s,
         [](Shop &s) {
             PaymentPlan plan;
             plan.kind = CustomerKind::StoredValue;
             plan.amountDue = Money::fromYuan(88);
             plan.cardBalance = Money::fromYuan(500);
             plan.cardPayment = plan.amountDue;
             plan.points = 320;
             plan.maxOffset = Money::fromYuan(16);
             plan.yuanPer100Points = Money::fromYuan(5);
             return std::make_unique<TSYJSForm>(s.ctx, plan, QString());
         },
         {u"实付现金"_s, u"会员卡付款"_s, u"银行卡付款"_s, u"代金券付款"_s, u"抵现"_s, u"免单"_s,
          u"结算(F5)"_s, u"取消"_s}},
    };
}

QWidget *named(QWidget *window, const QString &name)
{
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->accessibleName() == name && w->window() == window)
            return w->focusProxy() ? w->focusProxy() : w;
    }
    return nullptr;
}

} // namespace

void open(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

TEST(EditorKeyboard, TabFollowsTheScreenAndReachesEveryInputAndTheConfirmButton)
{
    for (const Editor &e : editors()) {
        SCOPED_TRACE(e.window.toStdString());
        Shop s;
        std::unique_ptr<QWidget> w = e.open(s);
        open(*w);
        QWidget *first = named(w.get(), e.chain.first());
        ASSERT_NE(first, nullptr);
        first->setFocus(Qt::TabFocusReason);

        // Round the chain until it comes back to where it started.
        QList<QWidget *> visited;
        QStringList names;
        for (int i = 0; i < 3 * e.chain.size(); ++i) {
            QWidget *f = QApplication::focusWidget();
            if (i > 0 && f == first)
                break;
            visited << f;
            names << nameOf(f);
            QTest::keyClick(f, Qt::Key_Tab);
        }
        EXPECT_EQ(names, e.chain);
        EXPECT_EQ(QApplication::focusWidget(), first) << "Tab comes round to the first stop";

        // Shift+Tab goes the same way back.
        QStringList back;
        for (qsizetype i = 0; i < e.chain.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            back.prepend(nameOf(QApplication::focusWidget()));
        }
        EXPECT_EQ(back, e.chain);

        // Nothing a user fills in is left out of the round.
        for (QWidget *input : w->findChildren<QWidget *>()) {
            if (input->window() != w.get() || !mustBeReached(input))
                continue;
            const bool reached = std::any_of(visited.begin(), visited.end(), [&](QWidget *v) {
                return v == input || input->isAncestorOf(v);
            });
            EXPECT_TRUE(reached) << nameOf(input).toStdString();
        }
    }
}

TEST(EditorKeyboard, EnterMovesToTheNextFieldAndOnlyTheLastFieldOrConfirmSaves)
{
    struct Case
    {
        QString window;
        std::function<std::unique_ptr<QWidget>(Shop &)> open;
        QString table;
        QString name;         // typed first
        QString next;         // where Enter in the name goes
        QStringList required; // filled before confirming
        QString last;
    };
    const Case cases[] = {
        {u"TServiceProjectSetForm"_s,
         withContext<TServiceProjectSetForm>,
         u"BASE_FW"_s,
         u"项目名称："_s,
         u"拼音简码："_s,
         {},
         u"服务提成："_s},
        {u"TProductInfoSetForm"_s,
         withContext<TProductInfoSetForm>,
         u"BASE_CP"_s,
         u"产品名称："_s,
         u"拼音简码："_s,
         {},
         u"销售提成:"_s},
        {u"TProviderInfoForm"_s,
         withContext<TProviderInfoForm>,
         u"BASE_CJ"_s,
         u"厂商名称："_s,
         u"联系电话："_s,
         {u"联系电话："_s},
         u"备     注："_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window.toStdString());
        Shop s;
        const auto rows = [&] {
            return s.db().scalar(u"SELECT COUNT(*) FROM %1"_s.arg(c.table)).toInt();
        };
        // Enter on the last field, then Enter on "确定": each stores one row.
        for (const QString &confirmWith : {c.last, u"确定"_s}) {
            const int before = rows();
            std::unique_ptr<QWidget> w = c.open(s);
            open(*w);
            QWidget *name = named(w.get(), c.name);
            ASSERT_NE(name, nullptr);
            name->setFocus();
            QTest::keyClicks(name, u"Wash"_s);
            QTest::keyClick(name, Qt::Key_Return);
            EXPECT_EQ(nameOf(QApplication::focusWidget()), c.next);
            EXPECT_EQ(rows(), before) << "Enter in the name stored the item";
            EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u' ').toStdString();
            EXPECT_TRUE(w->isVisible());

            for (const QString &field : c.required)
                QTest::keyClicks(named(w.get(), field), u"139"_s);
            QWidget *at = named(w.get(), confirmWith);
            ASSERT_NE(at, nullptr);
            at->setFocus();
            QTest::keyClick(at, Qt::Key_Return);
            EXPECT_EQ(s.boxes.shown, QStringList{u"info:操作成功"_s});
            EXPECT_EQ(rows(), before + 1);
            EXPECT_FALSE(w->isVisible());
            s.boxes.shown.clear();
        }
    }
}

TEST(EditorKeyboard, PasswordPromptConfirmsOnEnterThePasswordChangeMovesOn)
{
    Shop s;
    // The administrator-password prompt: Enter in the field is "确定".
    TAdminPwdCheckForm prompt(s.ctx);
    open(prompt);
    QTest::keyClicks(prompt.passwordEdit(), u"admin"_s);
    QTest::keyClick(prompt.passwordEdit(), Qt::Key_Return);
    EXPECT_TRUE(prompt.verified());
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_TRUE(s.boxes.shown.isEmpty());

    // Changing one's password is a small editor: Enter moves down the three
    // fields and the last one confirms.
    TChangeLoginPwdForm change(s.ctx);
    open(change);
    const struct
    {
        QString field;
        QString text;
    } typed[] = {
        {u"原密码："_s, u"admin"_s}, {u"新密码："_s, u"n3w"_s}, {u"验证密码："_s, u"n3w"_s}};
    named(&change, typed[0].field)->setFocus();
    for (const auto &t : typed) {
        EXPECT_EQ(nameOf(QApplication::focusWidget()), t.field);
        EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u' ').toStdString();
        QTest::keyClicks(QApplication::focusWidget(), t.text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:密码修改成功"_s});
    EXPECT_FALSE(change.isVisible());
}
