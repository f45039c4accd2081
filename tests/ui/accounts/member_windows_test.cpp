// "会员管理": the member list, its search, delete, the member editor and card
// operation hooks, card initialisation and the member sheet.
#include "core/accounts/member_service.h"
#include "core/shopdb/member_pinyin.h"
#include "devices/card_reader.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/accounts/account_windows.h"
#include "ui/accounts/cut_item_form.h"
#include "ui/cards/ic_init_form.h"
#include "ui/shell/node_dispatcher.h"
#include "ui/shell/shell_state.h"
#include "ui/widgets/exchange_dialogs.h"
#include "ui/widgets/table_model.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using Mode = MemberService::EditorMode;
using test::findButton;
using test::whenModal;

void click(QWidget *root, const QString &caption)
{
    // findButton finds the button by its caption, and mouseClick makes it emit clicked as a user's
    // click would.
    QTest::mouseClick(findButton<QPushButton>(root, caption), Qt::LeftButton);
}

struct MemberShop : test::WindowFixture
{
    // BASE_CARD names H1, the card type given to every member that add inserts, as 金卡.
    MemberShop() { db().exec(u"INSERT INTO BASE_CARD (BM, NAME) VALUES ('H1', '金卡')"_s); }

    qint64 add(const QString &bm, const QString &cardNo, const QString &name, const QString &tel,
               const QString &kst, const QString &kye)
    {
        // insert returns the new row's ID. An empty cardNo is stored as NULL rather than as an
        // empty string, which leaves 王五 with no card number in the import test. PY comes from
        // MemberPinyin, and the 拼音简码 search relies on it. KYC 3, KJF 40 and SEX 1002 are shown in
        // the first test as 3, 40 and 女.
        return db().insert(
            u"INSERT INTO BASE_KH (BM, CARDNO, NAME, PY, TEL, KST, KYE, KYC, KJF, HYCARD, SEX, "
            "KKDATE, BDAY, MDATE, OPT_MAN, MOD_MAN, IDCARD, ADDR, POSTCODE, QQ, MAIL, SM) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 3, 40, 'H1', '1002', '2026-01-02 10:00:00', "
            "'1990-05-06 00:00:00', '2026-01-02 09:08:07', '前台', '店长', '110101199005060022', "
            "'花园路1号', '京A12345', '10001', 'a@b.cn', '老顾客')"_s,
            {bm, cardNo.isEmpty() ? QVariant() : QVariant(cardNo), name, MemberPinyin(name), tel,
             kst, Money::parse(kye)->toDb()});
    }
    void addItemUses(const QString &bm, const QString &item, int uses)
    {
        // Counted item rows are linked to the member by BM; the delete test expects them to
        // disappear together with the member.
        db().exec(u"INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES (?, ?, ?, 30, 0)"_s,
                  {bm, item, uses});
    }
    int count(const QString &sql, const QVariantList &values = {})
    {
        // The result is read with toInt, including when the tests use this helper to fetch IDs.
        return db().scalar(sql, values).toInt();
    }

    // 王五 (no card), 张三 (card in use), 李四 (card lost); listed 3, 2, 1.
    void addThree()
    {
        // The three balances are 0, 100.50 and 20.25, so the expected total is 120.75.
        add(u"1"_s, {}, u"王五"_s, u"13900000003"_s, Member::NoCard, u"0"_s);
        add(u"2"_s, u"C100"_s, u"张三"_s, u"13800000001"_s, Member::CardInUse, u"100.50"_s);
        add(u"3"_s, u"C200"_s, u"李四"_s, u"13800000002"_s, Member::CardLost, u"20.25"_s);
    }
};

// The editor as the list sees it: every call recorded, optionally a change
// written as the real editor would.
struct RecordingEditor
{
    struct Call
    {
        Mode mode;
        qint64 id;
    };
    // calls records each (mode, id) the list asked for, so the tests can check which editor mode
    // and ID were requested.
    QList<Call> calls;
    // stores is the value returned to the list, telling it whether the editor stored something.
    bool stores = false;
    // write, when set, changes the database during the editor call, before the list decides
    // whether to read itself again.
    std::function<void()> write;

    MemberEditorOpener opener()
    {
        // The lambda captures this, so the RecordingEditor has to outlive every form it is given
        // to.
        return [this](QWidget *parent, Mode mode, qint64 id) {
            EXPECT_NE(parent, nullptr);
            calls.append({mode, id});
            if (write)
                write();
            return stores;
        };
    }
};

QStringList column(const TCutItemForm &form, int col)
{
    QStringList out;
    // Only rows the model has already loaded are read; the long-list test shows that loading
    // happens in batches.
    for (int r = 0; r < form.model()->rowCount(); ++r)
        out << form.model()->text(r, col);
    return out;
}

QString footer(const QWidget &form)
{
    // The first label whose text begins with 合计 is taken; when there is none, the result is an
    // empty string.
    for (QLabel *l : form.findChildren<QLabel *>()) {
        if (l->text().startsWith(u"合计"_s))
            return l->text();
    }
    return {};
}

void selectCode(TCutItemForm &form, const QString &code)
{
    // ASSERT_GE returns only from this helper, so a missing code stops the selection without
    // ending the test.
    const int row = form.model()->findRow(u"BM", code);
    ASSERT_GE(row, 0) << code.toStdString();
    form.grid()->setCurrentIndex(form.model()->index(row, 0));
}

} // namespace

TEST(TCutItemForm, ListsEveryMemberNewestFirstWithTheTotals)
{
    MemberShop s;
    s.addThree();
    TCutItemForm form(s.ctx);
    form.show();

    EXPECT_EQ(form.windowTitle(), u"会员管理"_s);
    QStringList titles;
    for (int c = 0; c < form.model()->columnCount(); ++c)
        titles << form.model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{u"会员卡号"_s,   u"会员编码"_s, u"会员姓名"_s, u"会员卡类型"_s,
                                   u"性别"_s,       u"卡状态"_s,   u"卡余额"_s,   u"卡余次"_s,
                                   u"会员积分"_s,   u"开卡日期"_s, u"出生日期"_s, u"联系电话"_s,
                                   u"身份证号码"_s, u"家庭地址"_s, u"车牌号码"_s, u"登记日期"_s,
                                   u"登记人员"_s,   u"修改人员"_s, u"QQ/MSN"_s,   u"电子邮箱"_s,
                                   u"备注"_s}));
    // Codes appear as 3, 2, 1, newest first.
    EXPECT_EQ(column(form, 1), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
    // The status column shows text derived from KST: 挂失, 正常, 无卡.
    EXPECT_EQ(column(form, 5), (QStringList{u"挂失"_s, u"正常"_s, u"无卡"_s}));
    EXPECT_EQ(column(form, 6), (QStringList{u"20.25"_s, u"100.50"_s, u"0.00"_s}));
    QStringList second;
    for (int c = 0; c < form.model()->columnCount(); ++c)
        second << form.model()->text(1, c);
    EXPECT_EQ(second, (QStringList{u"C100"_s,
                                   u"2"_s,
                                   u"张三"_s,
                                   u"金卡"_s,
                                   u"女"_s,
                                   u"正常"_s,
                                   u"100.50"_s,
                                   u"3"_s,
                                   u"40"_s,
                                   u"2026-01-02"_s,
                                   u"1990-05-06"_s,
                                   u"13800000001"_s,
                                   u"110101199005060022"_s,
                                   u"花园路1号"_s,
                                   u"京A12345"_s,
                                   u"2026-01-02 09:08:07"_s,
                                   u"前台"_s,
                                   u"店长"_s,
                                   u"10001"_s,
                                   u"a@b.cn"_s,
                                   u"老顾客"_s}));
    // 0 + 100.50 + 20.25 gives 120.75. The runs of spaces are part of the expected footer text.
    EXPECT_EQ(footer(form), u"合计    记录数：3    卡余额：120.75"_s);

    // The operations, the list's on the first row and the card operations on
    // the second; without an editor, a dispatcher or a reader their buttons
    // are disabled.
    QStringList captions, enabled;
    for (QPushButton *b : form.findChildren<QPushButton *>()) {
        // The search bar's own buttons are left out, and the remaining buttons are collected in
        // findChildren order.
        if (b->parentWidget() != form.searchBar()) {
            captions << b->text();
            if (b->isEnabled())
                enabled << b->text();
        }
    }
    EXPECT_EQ(captions, (QStringList{u"增加"_s, u"修改"_s, u"删除"_s, u"查找"_s, u"办卡"_s,
                                     u"IC卡初始化"_s, u"导出"_s, u"导入"_s, u"退出"_s, u"存款"_s,
                                     u"改密"_s, u"补卡"_s, u"销卡"_s, u"挂失"_s, u"激活"_s,
                                     u"续期"_s, u"密码清除"_s, u"类型更改"_s, u"转账"_s}));
    // With no editor opener, node opener or reader set, 增加, 修改, 办卡, IC卡初始化 and every card
    // operation stay disabled.
    EXPECT_EQ(enabled, (QStringList{u"删除"_s, u"查找"_s, u"导出"_s, u"导入"_s, u"退出"_s}));
    EXPECT_FALSE(form.searchBar()->isVisibleTo(&form));
    EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u'|').toStdString();
}

// A long list shows its first rows and reads on as the grid scrolls; the
// footer counts every member all the same.
TEST(TCutItemForm, ReadsALongListAsItScrolls)
{
    MemberShop s;
    // Each member holds 1.01, and the footer must read 309.06. 309.06 / 1.01 = 306 members, which
    // pins DefaultBatchSize at 256.
    const int members = TableModel::DefaultBatchSize + 50;
    {
        // All the inserts go into a single transaction, committed before the form reads the list.
        Transaction tx(s.db());
        for (int i = 1; i <= members; ++i)
            s.add(QString::number(i), u"C%1"_s.arg(i), u"会员%1"_s.arg(i), {}, Member::CardInUse,
                  u"1.01"_s);
        tx.commit();
    }
    TCutItemForm form(s.ctx);
    form.show();
    // Only the first batch is loaded, while the footer counts all 306 members.
    EXPECT_EQ(form.rowCount(), TableModel::DefaultBatchSize);
    EXPECT_EQ(footer(form), u"合计    记录数：%1    卡余额：%2"_s.arg(members).arg(u"309.06"_s));

    // The editor changes the oldest member, far down the list: it stays the
    // current row after the list is read again.
    RecordingEditor editor;
    editor.stores = true;
    editor.write = [&] { s.db().exec(u"UPDATE BASE_KH SET NAME = '改名' WHERE BM = '1'"_s); };
    form.setEditorOpener(editor.opener());
    // Member 1 is the oldest, so it is the last row of the list.
    selectCode(form, u"1"_s);
    click(&form, u"修改"_s);
    EXPECT_EQ(form.currentRow().value(u"BM"_s).toString(), u"1"_s);
    EXPECT_EQ(form.currentRow().value(u"NAME"_s).toString(), u"改名"_s);
    // Keeping member 1 current after the reload means the list now holds every row.
    EXPECT_EQ(form.rowCount(), members);
}

TEST(TCutItemForm, SearchesByEachKeyAndLeavesTheSearch)
{
    MemberShop s;
    s.addThree();
    // 张小明 is added as a fourth member with card X9, balance 5 and phone 13700000004.
    s.add(u"4"_s, u"X9"_s, u"张小明"_s, u"13700000004"_s, Member::CardInUse, u"5"_s);
    TCutItemForm form(s.ctx);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // The bar comes up ready for typing.
    click(&form, u"查找"_s);
    ASSERT_TRUE(form.searchBar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form.searchEdit());
    // The search key starts on 会员卡号.
    EXPECT_EQ(form.searchKeyBox()->currentText(), u"会员卡号"_s);

    // An empty value is refused and the list stays.
    form.searchEdit()->setText(u"  "_s);
    click(&form, u"查询"_s);
    EXPECT_EQ(s.boxes.shown, QStringList{u"error:请输入关键字"_s});
    EXPECT_EQ(form.rowCount(), 4);

    struct Case
    {
        QString key, text;
        QStringList codes;
        QString footer;
    };
    // c matches C100 and C200 regardless of case; 王五 has no card, and X9 has no c. 张 matches 张小明
    // and 张三, 5 + 100.50 = 105.50. 0003 matches only 13900000003. Codes are listed newest first.
    const Case cases[] = {
        {u"会员卡号"_s, u"c"_s, {u"3"_s, u"2"_s}, u"合计    记录数：2    卡余额：120.75"_s},
        {u"顾客姓名"_s, u"张"_s, {u"4"_s, u"2"_s}, u"合计    记录数：2    卡余额：105.50"_s},
        {u"顾客电话"_s, u"0003"_s, {u"1"_s}, u"合计    记录数：1    卡余额：0.00"_s},
        {u"会员编码"_s, u"3"_s, {u"3"_s}, u"合计    记录数：1    卡余额：20.25"_s},
        {u"拼音简码"_s, u"zx"_s, {u"4"_s}, u"合计    记录数：1    卡余额：5.00"_s},
        {u"顾客姓名"_s, u"赵"_s, {}, u"合计    记录数：0    卡余额：0.00"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " " + c.text.toStdString());
        form.searchKeyBox()->setCurrentIndex(form.searchKeyBox()->findText(c.key));
        ASSERT_GE(form.searchKeyBox()->currentIndex(), 0);
        form.searchEdit()->setText(c.text);
        // Enter in the value box is "查询".
        QTest::keyClick(form.searchEdit(), Qt::Key_Return);
        EXPECT_EQ(column(form, 1), c.codes);
        EXPECT_EQ(footer(form), c.footer);
    }
    // The one box is the error from the empty value; none of the searches raised one.
    EXPECT_EQ(s.boxes.shown.size(), 1);

    // A search stays in force when the list is read again after an edit.
    form.searchKeyBox()->setCurrentIndex(form.searchKeyBox()->findText(u"顾客姓名"_s));
    form.searchEdit()->setText(u"张"_s);
    click(&form, u"查询"_s);
    // reload keeps the 张 search in force.
    form.reload();
    EXPECT_EQ(column(form, 1), (QStringList{u"4"_s, u"2"_s}));

    click(&form, u"退出查询"_s);
    EXPECT_FALSE(form.searchBar()->isVisible());
    EXPECT_EQ(column(form, 1), (QStringList{u"4"_s, u"3"_s, u"2"_s, u"1"_s}));
    // The full list comes back, with the total 120.75 + 5 = 125.75.
    EXPECT_EQ(footer(form), u"合计    记录数：4    卡余额：125.75"_s);

    // "查找" again hides the bar it showed.
    click(&form, u"查找"_s);
    // A second 查找 hides the bar again.
    click(&form, u"查找"_s);
    EXPECT_FALSE(form.searchBar()->isVisible());
}

TEST(TCutItemForm, DeleteRefusesACardThatHoldsMoneyAndAsksOtherwise)
{
    MemberShop s;
    s.addThree();
    // Member 1 gets two counted item rows and member 2 gets one, so deleting member 1 has to take
    // its own two and leave member 2's.
    s.addItemUses(u"1"_s, u"L1"_s, 5);
    s.addItemUses(u"1"_s, u"L2"_s, 2);
    s.addItemUses(u"2"_s, u"L1"_s, 4);
    TCutItemForm form(s.ctx);
    form.show();

    struct Refused
    {
        QString code, message;
    };
    // Members with a card in use or a lost card are refused before any question is asked. Member
    // 1, who has no card, is the only one that can be deleted.
    const Refused refused[] = {
        {u"2"_s, u"error:正式办理会员卡用户不能删除"_s},
        {u"3"_s, u"error:会员卡已挂失的用户不能删除，请先补卡或激活后销卡"_s},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.code.toStdString());
        s.boxes.shown.clear();
        selectCode(form, r.code);
        click(&form, u"删除"_s);
        // Refused before the question.
        EXPECT_EQ(s.boxes.shown, QStringList{r.message});
        EXPECT_EQ(form.rowCount(), 3);
    }
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH"_s), 3);

    // No keeps the customer; Yes removes it with its counted items.
    selectCode(form, u"1"_s);
    s.boxes.shown.clear();
    // The answers are used in order: the first 删除 is declined, and the second is confirmed.
    s.boxes.answers = {false, true};
    click(&form, u"删除"_s);
    EXPECT_EQ(s.boxes.shown, QStringList{u"ask:是否删除这条记录"_s});
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH WHERE BM = '1'"_s), 1);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH_JC WHERE BM = '1'"_s), 2);
    click(&form, u"删除"_s);
    EXPECT_EQ(s.boxes.shown, (QStringList{u"ask:是否删除这条记录"_s, u"ask:是否删除这条记录"_s}));
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH WHERE BM = '1'"_s), 0);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH_JC WHERE BM = '1'"_s), 0);
    // Member 2's counted item row is still there.
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH_JC"_s), 1);
    EXPECT_EQ(column(form, 1), (QStringList{u"3"_s, u"2"_s}));
    // Member 1 held 0, so the total stays 120.75.
    EXPECT_EQ(footer(form), u"合计    记录数：2    卡余额：120.75"_s);
}

TEST(TCutItemForm, OpensTheEditorInItsModeAndReadsTheListAgain)
{
    MemberShop s;
    s.addThree();
    const qint64 lostId = s.count(u"SELECT ID FROM BASE_KH WHERE BM = '3'"_s);
    const qint64 inUseId = s.count(u"SELECT ID FROM BASE_KH WHERE BM = '2'"_s);
    const qint64 noCardId = s.count(u"SELECT ID FROM BASE_KH WHERE BM = '1'"_s);
    TCutItemForm form(s.ctx);
    RecordingEditor editor;
    form.setEditorOpener(editor.opener());
    form.show();
    // With an editor opener set, these three buttons are enabled.
    for (const QString &caption : {u"增加"_s, u"修改"_s, u"办卡"_s})
        EXPECT_TRUE(findButton<QPushButton>(&form, caption)->isEnabled());

    // Nothing stored: the list stays as it was.
    selectCode(form, u"2"_s);
    click(&form, u"增加"_s);
    click(&form, u"修改"_s);
    // Row 1 is member 2 in the order 3, 2, 1, so the double click edits the member that is already
    // current.
    const QRect cell = form.grid()->visualRect(form.model()->index(1, 2));
    QTest::mouseClick(form.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(form.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(editor.calls.size(), 3);
    EXPECT_EQ(editor.calls.at(0).mode, Mode::New);
    // A new member is requested with ID 0.
    EXPECT_EQ(editor.calls.at(0).id, 0);
    EXPECT_EQ(editor.calls.at(1).mode, Mode::Edit);
    EXPECT_EQ(editor.calls.at(1).id, inUseId);
    EXPECT_EQ(editor.calls.at(2).mode, Mode::Edit);
    EXPECT_EQ(editor.calls.at(2).id, inUseId);

    // "办卡" is refused for a card in use and for a lost card, without the editor.
    editor.calls.clear();
    // The current row is still member 2, whose card is in use, so 办卡 is refused.
    click(&form, u"办卡"_s);
    EXPECT_EQ(s.boxes.shown.last(), u"error:该顾客已办理会员卡"_s);
    selectCode(form, u"3"_s);
    click(&form, u"办卡"_s);
    EXPECT_EQ(s.boxes.shown.last(), u"error:该顾客的会员卡已挂失，请办理补卡或激活"_s);
    EXPECT_TRUE(editor.calls.isEmpty());
    // The refused customer stays current.
    EXPECT_EQ(form.currentRow().value(u"ID"_s).toLongLong(), lostId);

    // A customer without a card gets one: the editor stores, the list shows
    // it and keeps the customer current.
    selectCode(form, u"1"_s);
    editor.stores = true;
    editor.write = [&] {
        // The write issues card C300 with 50 on it, which changes the total to 120.75 + 50 =
        // 170.75 and the status to 正常.
        s.db().exec(u"UPDATE BASE_KH SET KST = '1', CARDNO = 'C300', KYE = 50 WHERE BM = '1'"_s);
    };
    click(&form, u"办卡"_s);
    ASSERT_EQ(editor.calls.size(), 1);
    EXPECT_EQ(editor.calls.at(0).mode, Mode::IssueToExisting);
    EXPECT_EQ(editor.calls.at(0).id, noCardId);
    EXPECT_EQ(form.currentRow().value(u"BM"_s).toString(), u"1"_s);
    EXPECT_EQ(form.currentRow().value(u"CARDNO"_s).toString(), u"C300"_s);
    EXPECT_EQ(form.currentRow().value(u"KST_C"_s).toString(), u"正常"_s);
    EXPECT_EQ(footer(form), u"合计    记录数：3    卡余额：170.75"_s);

    // A new customer stored by "增加" shows up at the top.
    editor.write = [&] { s.add(u"9"_s, u"C900"_s, u"新顾客"_s, {}, Member::CardInUse, u"1"_s); };
    // The new member 9 is listed first, while member 1 stays the current row.
    click(&form, u"增加"_s);
    EXPECT_EQ(column(form, 1).first(), u"9"_s);
    EXPECT_EQ(form.currentRow().value(u"BM"_s).toString(), u"1"_s);
}

TEST(TCutItemForm, CardOperationsOpenTheirNodesAndReadTheListAgain)
{
    MemberShop s;
    s.addThree();
    TCutItemForm form(s.ctx);
    // The node opener also adds 10 to member 2's balance on each call. After two calls the row
    // shows 120.50 and the total 140.75, which proves that the list was read again.
    QStringList opened;
    // Only the deposit and the transfer have windows yet.
    form.setNodeOpener(
        [&](const QString &key) {
            opened << key;
            s.db().exec(u"UPDATE BASE_KH SET KYE = KYE + 10 WHERE BM = '2'"_s);
        },
        [](const QString &key) { return key == u"N2_4"_s || key == u"N2_40"_s; });
    form.show();
    selectCode(form, u"2"_s);

    // Each card operation pairs a button caption with its node key.
    for (const auto &[caption, key] : TCutItemForm::cardOperations()) {
        SCOPED_TRACE(caption.toStdString());
        EXPECT_EQ(findButton<QPushButton>(&form, caption)->isEnabled(),
                  key == u"N2_4"_s || key == u"N2_40"_s);
    }
    click(&form, u"存款"_s);
    click(&form, u"转账"_s);
    EXPECT_EQ(opened, (QStringList{u"N2_4"_s, u"N2_40"_s}));
    EXPECT_EQ(form.currentRow().value(u"BM"_s).toString(), u"2"_s);
    EXPECT_EQ(form.model()->text(form.grid()->currentIndex().row(), 6), u"120.50"_s);
    EXPECT_EQ(footer(form), u"合计    记录数：3    卡余额：140.75"_s);

    // The node keys are the card operations' own.
    QStringList keys;
    for (const auto &operation : TCutItemForm::cardOperations())
        keys << operation.second;
    // The keys come in the same order as the buttons in the second row.
    EXPECT_EQ(keys, (QStringList{u"N2_4"_s, u"N2_5"_s, u"N2_B"_s, u"N2_8"_s, u"N2_6"_s, u"N2_7"_s,
                                 u"N2_9"_s, u"N2_A"_s, u"N2_E"_s, u"N2_40"_s}));
}

// Registered under "N2_1": the dispatcher opens the list, and the list opens
// the card operations through the dispatcher and its permission gate.
TEST(TCutItemForm, OpensFromItsNodeAndDispatchesTheCardOperations)
{
    MemberShop s;
    s.addThree();
    ShellState state;
    NodeDispatcher dispatcher(s.ctx, state);
    ASSERT_TRUE(dispatcher.hasWindow(u"N2_1"_s));
    // A stand-in for the deposit window.
    int deposits = 0;
    // setOpener replaces the window for N2_4. The check confirms that the list form itself is
    // passed as parent.
    dispatcher.setOpener(u"N2_4"_s, [&](QWidget *parent) {
        EXPECT_TRUE(qobject_cast<TCutItemForm *>(parent));
        ++deposits;
    });

    bool seen = false;
    whenModal<TCutItemForm>([&](TCutItemForm *form) {
        seen = true;
        EXPECT_EQ(form->rowCount(), 3);
        EXPECT_TRUE(findButton<QPushButton>(form, u"存款"_s)->isEnabled());
        // Each card operation button is enabled exactly when the dispatcher has a window for its
        // key.
        for (const auto &[caption, key] : TCutItemForm::cardOperations())
            EXPECT_EQ(findButton<QPushButton>(form, caption)->isEnabled(),
                      dispatcher.hasWindow(key))
                << caption.toStdString();
        click(form, u"存款"_s);
        // 退出 closes the modal list, which lets dispatch return.
        click(form, u"退出"_s);
    });
    EXPECT_EQ(dispatcher.dispatch(u"N2_1"_s, nullptr), NodeDispatcher::Outcome::Opened);
    EXPECT_TRUE(seen);
    EXPECT_EQ(deposits, 1);
    EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u'|').toStdString();
}

TEST(TCutItemForm, ExportsTheMemberSheetAndImportsOnlyNewCardNumbers)
{
    MemberShop s;
    s.addThree();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"会员.xlsx"_s);
    QStringList proposals;
    // The save chooser records the file name the list proposes and always returns path, and the
    // open chooser returns the same path, so the import reads the exported sheet.
    SetExchangeSaveChooser([&](QWidget *, const QString &proposed) {
        proposals << proposed;
        return path;
    });
    SetExchangeOpenChooser([&](QWidget *) { return path; });
    TCutItemForm form(s.ctx);
    form.show();

    click(&form, u"导出"_s);
    ASSERT_EQ(proposals.size(), 1);
    // The proposed file name is checked exactly, date part included.
    EXPECT_EQ(QFileInfo(proposals.first()).fileName(), u"会员资料2026_12_11_9305.xlsx"_s);
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:导出成功"_s});

    // 李四 leaves, 张三 is renamed: the import brings 李四 back and leaves
    // 张三 as he is now; 王五 has no card number to be known by.
    s.db().exec(u"DELETE FROM BASE_KH WHERE BM = '3'"_s);
    s.db().exec(u"UPDATE BASE_KH SET NAME = '张三丰' WHERE BM = '2'"_s);
    form.reload();
    ASSERT_EQ(form.rowCount(), 2);
    s.boxes.shown.clear();
    click(&form, u"导入"_s);
    // One member is added, 李四 through card C200. Two are skipped: 张三, whose card C100 already
    // exists, and 王五, who has no card number.
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:导入成功，新增1条，跳过2条"_s});
    // 李四 comes back as the newest row.
    EXPECT_EQ(column(form, 2), (QStringList{u"李四"_s, u"张三丰"_s, u"王五"_s}));
    const Record back = form.model()->record(0);
    EXPECT_EQ(back.value(u"CARDNO"_s).toString(), u"C200"_s);
    // The imported row keeps the lost status and the 20.25 it had when exported.
    EXPECT_EQ(back.value(u"KST_C"_s).toString(), u"挂失"_s);
    EXPECT_EQ(Money::fromDb(back.value(u"KYE"_s)), *Money::parse(u"20.25"));
    EXPECT_EQ(footer(form), u"合计    记录数：3    卡余额：120.75"_s);

    // Importing the same sheet again adds nobody.
    s.boxes.shown.clear();
    click(&form, u"导入"_s);
    // Now C100 and C200 are both known and 王五 still has no card number, so all three rows are
    // skipped.
    EXPECT_EQ(s.boxes.shown, QStringList{u"info:导入成功，新增0条，跳过3条"_s});
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH"_s), 3);

    // Both choosers are cleared so they do not carry into other tests.
    SetExchangeSaveChooser({});
    SetExchangeOpenChooser({});
}

TEST(TCutItemForm, CardInitialisationNeedsAReader)
{
    MemberShop s;
    {
        // The inner scope destroys this form, built without a reader, before the reader is set up.
        TCutItemForm form(s.ctx);
        EXPECT_FALSE(findButton<QPushButton>(&form, u"IC卡初始化"_s)->isEnabled());
    }
    const QString file = SimulatedCardFile::pathIn(s.shop.folder().root());
    SimulatedMifareReader mifare(file);
    SimulatedSle4442Reader sle(file);
    CardReader reader(mifare, sle, {ContactlessMifareReader, u"FFFFFFFFFFFF"_s});
    // The reader is set on ctx before the second form is built, and the button is enabled on that
    // form.
    s.ctx.cardReader = &reader;
    TCutItemForm form(s.ctx);
    form.show();
    ASSERT_TRUE(findButton<QPushButton>(&form, u"IC卡初始化"_s)->isEnabled());
    bool seen = false;
    // IC卡初始化 opens TICQCForm modally, and the callback closes it by rejecting.
    whenModal<TICQCForm>([&](TICQCForm *w) {
        seen = true;
        w->reject();
    });
    click(&form, u"IC卡初始化"_s);
    EXPECT_TRUE(seen);
}
