/*
 * Drives the treatment record window, TDataManagementForm, for both the perm and the dye kind
 * through its own widgets, and checks what each action leaves in the database tables and on
 * screen. Each test builds a TreatmentShop, whose staff, product and member rows feed the form's
 * choices and card lookup. It then opens a form on the shop's context and acts on buttons, fields
 * and keys found by caption or column name. Message boxes take their replies from the fixture's
 * answers and choices lists and are recorded in its shown list as "info:", "ask:" or "choose:"
 * entries, which the tests compare. The helpers in the anonymous namespace assert on each lookup,
 * so a missing widget fails at the line that needed it.
 */
#include "core/accounts/treatment_records.h"
#include "core/base/date_time.h"
#include "core/staff/employee_service.h"
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/accounts/data_management_form.h"
#include "ui/shell/node_dispatcher.h"
#include "ui/shell/shell_state.h"
#include "ui/widgets/optional_date_edit.h"
#include "ui/widgets/table_model.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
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

// A shop with three employees, two products, a member whose card is in use
// and one whose card is lost.
struct TreatmentShop : test::WindowFixture
{
    // Saves three employees through EmployeeService so the staff choices can list them by name and
    // store their codes Y1 to Y3. Products and members are inserted directly with SQL.
    TreatmentShop()
    {
        EmployeeService staff(db(), shop.clock());
        for (const auto &[code, name] :
             {std::pair{u"Y1"_s, u"张三"_s}, std::pair{u"Y2"_s, u"李娜"_s},
              std::pair{u"Y3"_s, u"王五"_s}}) {
            // Each employee starts from blank() and uses the same code for BM and KQK. If a save
            // fails, the later choose() calls for 张三, 李娜 or 王五 fail as well.
            Employee e = staff.blank();
            e.BM = code;
            e.KQK = code;
            e.NAME = name;
            EXPECT_TRUE(staff.save(e, true));
        }
        db().exec(u"INSERT INTO BASE_CP (BM, NAME) VALUES ('P1', '冷烫水'), ('P2', '染膏')"_s);
        // Member K1 has card C1 and sex 1002, which the lookup test expects to show as 女. K2's
        // card C2 carries a different KST and is the one the lookup reports as lost.
        db().exec(u"INSERT INTO BASE_KH (BM, CARDNO, NAME, TEL, SEX, QQ, KST) VALUES "
                  "('K1', 'C1', '赵敏', '13811112222', '1002', '10001', '1'), "
                  "('K2', 'C2', '钱多', '13933334444', '1001', '10002', '2')"_s);
    }

    // A stored record of a walk-in customer with name, card and telephone.
    qint64 addRecord(TreatmentKind kind, const QString &name, const QString &card = {},
                     const QString &tel = {})
    {
        TreatmentRecords records(db(), shop.clock(), kind);
        // The record is added with type 1002, the code the form stores for 散客, and loaded back so
        // the name, card and phone can be set and saved over the new row.
        TreatmentRecord t = *records.load(*records.add(u"1002"_s));
        t.KH_NAME = name;
        t.KH_CARDNO = card;
        t.KH_TEL = tel;
        EXPECT_TRUE(records.save(t));
        // The id lets a test find or select this exact row later, for example with moveTo or a
        // WHERE ID query.
        return t.id;
    }
};

// Presses a button found by caption and fails if it is missing or disabled, so a test never clicks
// a button a user could not. An ASSERT in a void helper returns only from the helper, so the
// caller goes on after a failed click.
void click(QWidget *root, const QString &caption)
{
    QPushButton *b = findButton<QPushButton>(root, caption);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << caption.toStdString();
    b->click();
}

// Looks up the editor for a database column and casts it to the expected widget type. A missing
// field and a wrong type both give null with a failure naming the column, and the caller receives
// that null.
template <typename W> W *fieldOf(const TDataManagementForm &form, const QString &column)
{
    auto *w = qobject_cast<W *>(form.field(column));
    EXPECT_NE(w, nullptr) << column.toStdString();
    return w;
}

QLineEdit *line(const TDataManagementForm &form, const QString &column)
{
    return fieldOf<QLineEdit>(form, column);
}

QComboBox *combo(const TDataManagementForm &form, const QString &column)
{
    return fieldOf<QComboBox>(form, column);
}

// Selects by shown text, as a user would, so the tests check the mapping from shown names to
// stored codes. A text that is not in the list fails rather than silently keeping the old
// selection.
void choose(QComboBox *box, const QString &name)
{
    ASSERT_NE(box, nullptr);
    const int i = box->findText(name);
    ASSERT_GE(i, 0) << name.toStdString();
    box->setCurrentIndex(i);
}

// Reads one list column as text for every row the model holds right now, which is what the list
// shows and may differ from what the table stores.
QStringList column(const TDataManagementForm &form, int col)
{
    QStringList out;
    for (int r = 0; r < form.model()->rowCount(); ++r)
        out << form.model()->text(r, col);
    return out;
}

// Gathers both label texts and group box titles, so a caption counts whichever way the form shows
// it.
QStringList labelsOf(const QWidget &w)
{
    QStringList out;
    for (const QLabel *l : w.findChildren<QLabel *>())
        out << l->text();
    for (const QGroupBox *g : w.findChildren<QGroupBox *>())
        out << g->title();
    return out;
}

// Waits for the window to become active, because the keyboard test needs real focus changes, which
// an inactive window does not get.
void open(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Perm records live in KH_TF_ZL and every other kind in KH_RF_ZL.
QString tableOf(TreatmentKind kind)
{
    return kind == TreatmentKind::Perm ? u"KH_TF_ZL"_s : u"KH_RF_ZL"_s;
}

} // namespace

TEST(TDataManagementForm, AddStoresAtOnceAndSaveWritesEveryFieldOfEachKind)
{
    // Runs the same scenario once per kind, each pass with a fresh shop, so rows from the first
    // pass cannot affect the counts in the second.
    for (const TreatmentKind kind : {TreatmentKind::Perm, TreatmentKind::Dye}) {
        const bool perm = kind == TreatmentKind::Perm;
        SCOPED_TRACE(perm ? "perm" : "dye");
        TreatmentShop s;
        TDataManagementForm form(s.ctx, kind);
        form.show();
        // Reads the clock before adding, so the stored TF_DATE can be compared with the moment the
        // row was created and, after saving, with that moment plus one hour.
        const QDateTime opened = s.shop.clock().now();
        const QString table = tableOf(kind);
        const QString other = tableOf(perm ? TreatmentKind::Dye : TreatmentKind::Perm);

        // Nothing to edit until there is a record.
        EXPECT_EQ(form.currentId(), 0);
        EXPECT_FALSE(form.field(u"KH_NAME"_s)->isEnabled());
        EXPECT_FALSE(form.button(u"保存"_s)->isEnabled());

        // "增加" stores the row at once, with the customer type shown.
        click(&form, u"增加"_s);
        ASSERT_NE(form.currentId(), 0);
        // A SELECT with no WHERE is enough because the fresh shop has no other rows in this table.
        const Record added = s.db().row(u"SELECT * FROM %1"_s.arg(table));
        // A new row starts as type 1001, the code that choosing 会员 stores, with status 0 and a
        // zero price.
        EXPECT_EQ(added.value(u"KH_TYPE"_s).toString(), u"1001"_s);
        EXPECT_EQ(DateTimeText::fromDb(added.value(u"TF_DATE"_s)), opened);
        EXPECT_EQ(added.value(u"ST"_s).toInt(), 0);
        EXPECT_EQ(Money::fromDb(added.value(u"JG"_s)), Money());
        // While the new row is being edited, 增加 stays disabled and the customer type can still be
        // changed.
        EXPECT_FALSE(form.button(u"增加"_s)->isEnabled());
        EXPECT_TRUE(form.field(u"KH_TYPE"_s)->isEnabled());

        choose(combo(form, u"KH_TYPE"_s), u"散客"_s);
        line(form, u"KH_NAME"_s)->setText(u"李四"_s);
        choose(combo(form, u"KH_SEX"_s), u"女"_s);
        line(form, u"KH_TEL"_s)->setText(u"13900000000"_s);
        line(form, u"QQ"_s)->setText(u"123456"_s);
        line(form, u"KH_SM"_s)->setText(u"第一次来"_s);
        line(form, u"YQQT"_s)->setText(u"自然"_s);
        line(form, u"JTJG"_s)->setText(u"效果好"_s);
        fieldOf<OptionalDateEdit>(form, u"YY_DATE"_s)->lineEdit()->setText(u"2027-01-15"_s);
        choose(combo(form, u"SJ_MAN"_s), u"张三"_s);
        choose(combo(form, u"ZL_MAN"_s), u"李娜"_s);
        choose(combo(form, u"QT_MAN"_s), u"王五"_s);
        choose(combo(form, u"KH_MYD"_s), u"满意"_s);
        fieldOf<QSpinBox>(form, u"DXTM"_s)->setValue(20);
        fieldOf<QSpinBox>(form, u"DXTM1"_s)->setValue(15);
        fieldOf<QSpinBox>(form, u"DXTM2"_s)->setValue(10);
        fieldOf<QDoubleSpinBox>(form, u"JG"_s)->setValue(288.8);
        // Every column of this kind only: a choice takes its last entry, a
        // text its own name.
        QHash<QString, QString> details;
        // detailColumns() gives the columns only this kind has. Filling each one with a distinct
        // value and reading the whole row back shows that none is dropped or written into another
        // column.
        const QStringList detailColumns =
            TreatmentRecords(s.db(), s.shop.clock(), kind).detailColumns();
        for (const QString &c : detailColumns) {
            QWidget *w = form.field(c);
            ASSERT_NE(w, nullptr) << c.toStdString();
            if (auto *box = qobject_cast<QComboBox *>(w)) {
                // Takes the last entry of each choice. Its item data, not its text, is what the
                // table must hold; for the product choice that data is P2, the code of 染膏.
                box->setCurrentIndex(box->count() - 1);
                details.insert(c, box->currentData().toString());
            } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
                e->setText(c.toLower());
                details.insert(c, c.toLower());
            } else if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
                e->setPlainText(u"第一行\n第二行"_s);
                details.insert(c, u"第一行\n第二行"_s);
            }
        }
        // Each detail column must be a combo box, line edit or plain text editor. Any other widget
        // leaves details short and fails here.
        ASSERT_EQ(details.size(), detailColumns.size());
        // Products are chosen by name and stored by code.
        EXPECT_EQ(details.value(perm ? u"TFCP"_s : u"RFCP"_s), u"P2"_s);
        EXPECT_TRUE(form.isModified());

        // Moves the clock on by 3600 seconds before saving, which shows that saving rewrites
        // TF_DATE to the save time, the opening time plus one hour.
        s.shop.clock().advanceSecs(3600);
        click(&form, u"保存"_s);
        EXPECT_EQ(s.boxes.shown.last(), u"info:操作成功"_s);
        EXPECT_FALSE(form.isModified());

        ASSERT_EQ(s.db().scalar(u"SELECT COUNT(*) FROM %1"_s.arg(table)).toInt(), 1);
        // Saving touches only this kind's table; the other kind's table stays empty.
        EXPECT_EQ(s.db().scalar(u"SELECT COUNT(*) FROM %1"_s.arg(other)).toInt(), 0);
        const Record r = s.db().row(u"SELECT * FROM %1"_s.arg(table));
        // Names chosen in combo boxes are stored as codes: 散客, 女 and 满意 as 1002, and the three
        // staff as Y1, Y2 and Y3 in the order they were chosen.
        const QList<std::pair<QString, QString>> texts = {
            {u"KH_TYPE"_s, u"1002"_s},       {u"KH_NAME"_s, u"李四"_s}, {u"KH_SEX"_s, u"1002"_s},
            {u"KH_TEL"_s, u"13900000000"_s}, {u"QQ"_s, u"123456"_s},    {u"KH_SM"_s, u"第一次来"_s},
            {u"YQQT"_s, u"自然"_s},          {u"JTJG"_s, u"效果好"_s},  {u"SJ_MAN"_s, u"Y1"_s},
            {u"ZL_MAN"_s, u"Y2"_s},          {u"QT_MAN"_s, u"Y3"_s},    {u"KH_MYD"_s, u"1002"_s},
        };
        for (const auto &[c, expected] : texts)
            EXPECT_EQ(r.value(c).toString(), expected) << c.toStdString();
        for (auto it = details.cbegin(); it != details.cend(); ++it)
            EXPECT_EQ(r.value(it.key()).toString(), it.value()) << it.key().toStdString();
        // The card number stays empty because the customer is a walk-in one.
        EXPECT_TRUE(r.value(u"KH_CARDNO"_s).toString().isEmpty());
        EXPECT_EQ(DateTimeText::dateFromDb(r.value(u"YY_DATE"_s)), QDate(2027, 1, 15));
        EXPECT_EQ(r.value(u"DXTM"_s).toInt(), 20);
        EXPECT_EQ(r.value(u"DXTM1"_s).toInt(), 15);
        EXPECT_EQ(r.value(u"DXTM2"_s).toInt(), 10);
        // The spin box was set to 288.8 and is compared with Money parsed from 288.80, so the
        // stored amount must read back as the same value.
        EXPECT_EQ(Money::fromDb(r.value(u"JG"_s)), *Money::parse(u"288.80"));
        EXPECT_EQ(DateTimeText::fromDb(r.value(u"TF_DATE"_s)), opened.addSecs(3600));
        EXPECT_EQ(r.value(u"ST"_s).toInt(), 0);

        // "增加" is back; the type of a stored record is fixed.
        EXPECT_TRUE(form.button(u"增加"_s)->isEnabled());
        EXPECT_FALSE(form.field(u"KH_TYPE"_s)->isEnabled());
        // The time field shows the TF_DATE written by the save, not the time the row was added.
        EXPECT_EQ(line(form, u"TF_DATE"_s)->text(), u"2026-12-11 10:30:05"_s);
        // The list holds one row: the name, the shown name of the type, and the date part of
        // TF_DATE.
        EXPECT_EQ(column(form, 0), QStringList{u"李四"_s});
        EXPECT_EQ(column(form, 1), QStringList{u"散客"_s});
        EXPECT_EQ(column(form, 2), QStringList{u"2026-12-11"_s});
    }
}

TEST(TDataManagementForm, EachKindShowsItsOwnCaptionsAndLabels)
{
    // One shop serves both forms, since this test only reads captions and changes nothing.
    TreatmentShop s;
    // Labels that belong to one kind only. Each form must show all of its own and none of the
    // other kind's.
    const QStringList permOnly = {u"顾客预期烫发效果"_s, u"烫发信息"_s,       u"烫发时间："_s,
                                  u"顾客发量："_s,       u"顾客发质："_s,     u"发型效果："_s,
                                  u"头发卷度："_s,       u"烫发类型："_s,     u"烫前处理："_s,
                                  u"烫中处理："_s,       u"烫后处理："_s,     u"烫发价格："_s,
                                  u"烫发剂："_s,         u"中和定型产品："_s, u"中和定型时间："_s,
                                  u"一剂药水定型："_s,   u"二剂药水定型："_s};
    const QStringList dyeOnly = {
        u"顾客预期染发效果"_s, u"染发信息"_s,   u"染发时间："_s, u"自然发色："_s, u"白发比例："_s,
        u"头发色度："_s,       u"头发色调："_s, u"染发类型："_s, u"发根配比："_s, u"发中配比："_s,
        u"发尾配比："_s,       u"染发价格："_s, u"染发产品："_s, u"时间："_s};
    const struct
    {
        TreatmentKind kind;
        QString title, listDate;
        QStringList own, others;
    } cases[] = {
        {TreatmentKind::Perm, u"烫发资料管理"_s, u"烫发日期"_s, permOnly, dyeOnly},
        {TreatmentKind::Dye, u"染发资料管理"_s, u"染发日期"_s, dyeOnly, permOnly},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        TDataManagementForm form(s.ctx, c.kind);
        EXPECT_EQ(form.windowTitle(), c.title);
        EXPECT_EQ(form.captionLabel()->text(), c.title);
        QStringList headers;
        for (int i = 0; i < form.model()->columnCount(); ++i)
            headers << form.model()->headerData(i, Qt::Horizontal).toString();
        EXPECT_EQ(headers, (QStringList{u"顾客姓名"_s, u"顾客类型"_s, c.listDate}));
        const QStringList labels = labelsOf(form);
        for (const QString &l : c.own)
            EXPECT_TRUE(labels.contains(l)) << l.toStdString();
        for (const QString &l : c.others)
            EXPECT_FALSE(labels.contains(l)) << l.toStdString();
        // Labels shared by both kinds.
        for (const QString &l : {u"顾客类别："_s, u"会员卡号："_s, u"顾客姓名："_s, u"性别："_s,
                                 u"联系电话："_s, u"QQ号码："_s, u"下次预约日期："_s, u"设计师："_s,
                                 u"助理："_s, u"顾客满意度："_s, u"检讨结果："_s})
            EXPECT_TRUE(labels.contains(l)) << l.toStdString();
        QStringList buttons;
        for (const QPushButton *b : form.findChildren<QPushButton *>())
            buttons << b->text();
        // Every action button must be present on both kinds.
        for (const QString &b : {u"增加"_s, u"删除"_s, u"保存"_s, u"首笔"_s, u"上笔"_s, u"下笔"_s,
                                 u"尾笔"_s, u"查询"_s, u"查"_s, u"退出"_s})
            EXPECT_TRUE(buttons.contains(b)) << b.toStdString();
        QStringList searchColumns;
        for (int i = 0; i < form.searchColumn()->count(); ++i)
            searchColumns << form.searchColumn()->itemText(i);
        // The search column choice lists exactly these three entries in this order; the search
        // test selects them by these texts.
        EXPECT_EQ(searchColumns,
                  (QStringList{u"顾客会员卡号"_s, u"顾客姓名"_s, u"顾客手机号码"_s}));
    }
}

TEST(TDataManagementForm, NavigationButtonsMoveThroughTheRowsToTheLastInTheDatabase)
{
    TreatmentShop s;
    // More rows than the list reads at first.
    const int count = TableModel::DefaultBatchSize + 44;
    // Names are zero-padded to three digits, so row 5 is 顾客005. The unpadded arg(count) checks
    // below match only because count has at least three digits.
    s.db().transact([&] {
        for (int i = 1; i <= count; ++i)
            s.db().insert(u"INSERT INTO KH_RF_ZL (KH_TYPE, KH_NAME, TF_DATE, DXTM, DXTM1, DXTM2, "
                          "ST, JG) VALUES ('1002', ?, '2026-12-01 10:00:00', 0, 0, 0, 0, 0)"_s,
                          {u"顾客%1"_s.arg(i, 3, 10, QChar(u'0'))});
    });
    TDataManagementForm form(s.ctx, TreatmentKind::Dye);
    form.show();
    const auto shown = [&] { return line(form, u"KH_NAME"_s)->text(); };

    // The form opens on the first row, so both backward buttons start disabled.
    EXPECT_EQ(shown(), u"顾客001"_s);
    EXPECT_FALSE(form.button(u"首笔"_s)->isEnabled());
    EXPECT_FALSE(form.button(u"上笔"_s)->isEnabled());
    click(&form, u"下笔"_s);
    EXPECT_EQ(shown(), u"顾客002"_s);
    EXPECT_EQ(form.grid()->currentIndex().row(), 1);
    // 尾笔 reaches the last stored row, not just the last row read so far, and the grid's current
    // row follows to count - 1.
    click(&form, u"尾笔"_s);
    EXPECT_EQ(shown(), u"顾客%1"_s.arg(count));
    EXPECT_EQ(form.grid()->currentIndex().row(), count - 1);
    EXPECT_FALSE(form.button(u"下笔"_s)->isEnabled());
    EXPECT_FALSE(form.button(u"尾笔"_s)->isEnabled());
    click(&form, u"上笔"_s);
    EXPECT_EQ(shown(), u"顾客%1"_s.arg(count - 1));
    click(&form, u"首笔"_s);
    EXPECT_EQ(shown(), u"顾客001"_s);

    // A click in the list loads that row, and so do the arrows in it.
    form.grid()->setCurrentIndex(form.model()->index(4, 0));
    EXPECT_EQ(shown(), u"顾客005"_s);
    QTest::keyClick(form.grid(), Qt::Key_Down);
    EXPECT_EQ(shown(), u"顾客006"_s);
    QTest::keyClick(form.grid(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(shown(), u"顾客%1"_s.arg(count));
    // Navigation never raises a message box.
    EXPECT_TRUE(s.boxes.shown.isEmpty());
}

TEST(TDataManagementForm, SearchesByEachColumnThenEmptiesTheValue)
{
    TreatmentShop s;
    s.addRecord(TreatmentKind::Perm, u"Lucy"_s, u"VIP01"_s, u"13800001111"_s);
    s.addRecord(TreatmentKind::Perm, u"王丽"_s, u"vip02"_s, u"13900002222"_s);
    // This record has no card and a phone number ending in 1111, so the card searches leave it
    // out.
    s.addRecord(TreatmentKind::Perm, u"lucy wang"_s, {}, u"1111"_s);
    TDataManagementForm form(s.ctx, TreatmentKind::Perm);
    form.show();

    // Each case picks a search column, types a value and runs the search with Enter or the button;
    // names is the list expected afterwards, in stored order. The cases show matching by part of
    // the text and ignoring case: vip0 finds VIP01 and vip02, and LUCY finds Lucy and lucy wang.
    const struct
    {
        QString column, value;
        bool byEnter;
        QStringList names;
    } cases[] = {
        {u"顾客会员卡号"_s, u"vip0"_s, false, {u"Lucy"_s, u"王丽"_s}},
        {u"顾客姓名"_s, u"LUCY"_s, true, {u"Lucy"_s, u"lucy wang"_s}},
        {u"顾客手机号码"_s, u"2222"_s, false, {u"王丽"_s}},
        {u"顾客姓名"_s, u"没有"_s, true, {}},
        // An empty value lists everything again.
        {u"顾客会员卡号"_s, {}, false, {u"Lucy"_s, u"王丽"_s, u"lucy wang"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.column + u' ' + c.value).toStdString());
        choose(form.searchColumn(), c.column);
        form.searchValue()->setText(c.value);
        if (c.byEnter)
            QTest::keyClick(form.searchValue(), Qt::Key_Return);
        else
            click(&form, u"查询"_s);
        // When nothing matches, names.value(0) is an empty string, so the editor must then be
        // empty as well.
        EXPECT_EQ(column(form, 0), c.names);
        // The value box is cleared after every search, so each case starts from an empty box.
        EXPECT_TRUE(form.searchValue()->text().isEmpty());
        // The editor follows the list.
        EXPECT_EQ(line(form, u"KH_NAME"_s)->text(), c.names.value(0));
    }
}

TEST(TDataManagementForm, CustomerTypeDecidesWhichDetailsAreTypedAndWhichComeFromTheCard)
{
    TreatmentShop s;
    TDataManagementForm form(s.ctx, TreatmentKind::Perm);
    form.show();
    click(&form, u"增加"_s);
    QLineEdit *card = line(form, u"KH_CARDNO"_s);
    QPushButton *lookup = form.button(u"查"_s);
    // typed(true) means the details are typed by hand: name, phone and QQ are editable, sex is
    // enabled, the card is read-only and 查 is disabled. typed(false) is the reverse, for a member
    // whose details come from the card.
    const auto typed = [&](bool expected) {
        for (const QString &c : {u"KH_NAME"_s, u"KH_TEL"_s, u"QQ"_s})
            EXPECT_EQ(line(form, c)->isReadOnly(), !expected) << c.toStdString();
        EXPECT_EQ(form.field(u"KH_SEX"_s)->isEnabled(), expected);
        EXPECT_EQ(card->isReadOnly(), expected);
        EXPECT_EQ(lookup->isEnabled(), !expected);
    };

    choose(combo(form, u"KH_TYPE"_s), u"会员"_s);
    typed(false);
    // A card number entered while 会员 is chosen must be cleared when the type switches to 散客.
    card->setText(u"C9"_s);
    choose(combo(form, u"KH_TYPE"_s), u"散客"_s);
    typed(true);
    // A walk-in customer has no card number.
    EXPECT_TRUE(card->text().isEmpty());
    choose(combo(form, u"KH_TYPE"_s), u"会员"_s);
    typed(false);

    // Stored, the type is fixed but a member's card may still be looked up.
    click(&form, u"保存"_s);
    // After saving, the type is disabled but the member keeps the card field and 查. The stored
    // type is 1001, the code for 会员.
    EXPECT_FALSE(form.field(u"KH_TYPE"_s)->isEnabled());
    typed(false);
    EXPECT_EQ(s.db().scalar(u"SELECT KH_TYPE FROM KH_TF_ZL"_s).toString(), u"1001"_s);
}

TEST(TDataManagementForm, CardLookupFillsOnlyFromACardInUse)
{
    TreatmentShop s;
    TDataManagementForm form(s.ctx, TreatmentKind::Dye);
    form.show();
    click(&form, u"增加"_s);
    choose(combo(form, u"KH_TYPE"_s), u"会员"_s);
    QLineEdit *card = line(form, u"KH_CARDNO"_s);

    // A lost card fills nothing, and says so.
    card->setText(u"C2"_s);
    // C2 belongs to K2, whose status makes the lookup report a lost card and leave name, phone, QQ
    // and sex empty.
    click(&form, u"查"_s);
    EXPECT_EQ(s.boxes.shown.last(), u"info:该会员卡号已挂失"_s);
    for (const QString &c : {u"KH_NAME"_s, u"KH_TEL"_s, u"QQ"_s})
        EXPECT_TRUE(line(form, c)->text().isEmpty()) << c.toStdString();
    EXPECT_EQ(combo(form, u"KH_SEX"_s)->currentText(), QString());
    // An unknown number gets its own message, and pressing Enter in the card field runs the same
    // lookup as 查.
    card->setText(u"C404"_s);
    QTest::keyClick(card, Qt::Key_Return);
    EXPECT_EQ(s.boxes.shown.last(), u"info:会员卡号不存在"_s);
    EXPECT_TRUE(line(form, u"KH_NAME"_s)->text().isEmpty());

    // Enter on the number looks it up as "查" does.
    card->setText(u" C1 "_s);
    // The spaces around C1 are trimmed and written back into the field before the lookup finds K1.
    QTest::keyClick(card, Qt::Key_Return);
    EXPECT_EQ(card->text(), u"C1"_s);
    EXPECT_EQ(line(form, u"KH_NAME"_s)->text(), u"赵敏"_s);
    EXPECT_EQ(line(form, u"KH_TEL"_s)->text(), u"13811112222"_s);
    EXPECT_EQ(line(form, u"QQ"_s)->text(), u"10001"_s);
    EXPECT_EQ(combo(form, u"KH_SEX"_s)->currentText(), u"女"_s);
    // Exactly two messages in total: a successful lookup adds none.
    EXPECT_EQ(s.boxes.shown.size(), 2);

    // Saving stores the filled values; K1's sex, shown as 女, is stored as 1002.
    click(&form, u"保存"_s);
    const Record r = s.db().row(u"SELECT * FROM KH_RF_ZL"_s);
    EXPECT_EQ(r.value(u"KH_CARDNO"_s).toString(), u"C1"_s);
    EXPECT_EQ(r.value(u"KH_NAME"_s).toString(), u"赵敏"_s);
    EXPECT_EQ(r.value(u"KH_SEX"_s).toString(), u"1002"_s);
    EXPECT_EQ(r.value(u"KH_TEL"_s).toString(), u"13811112222"_s);
    EXPECT_EQ(r.value(u"QQ"_s).toString(), u"10001"_s);
}

TEST(TDataManagementForm, DeleteAsksAndDeletesOnlyTheCurrentRowOnYes)
{
    TreatmentShop s;
    s.addRecord(TreatmentKind::Perm, u"甲"_s);
    const qint64 b = s.addRecord(TreatmentKind::Perm, u"乙"_s);
    s.addRecord(TreatmentKind::Perm, u"丙"_s);
    // A dye record with the same name checks that deleting touches only the perm table.
    s.addRecord(TreatmentKind::Dye, u"乙"_s);
    TDataManagementForm form(s.ctx, TreatmentKind::Perm);
    form.show();
    // moveTo(1) selects the second list row, 乙, in stored order.
    form.moveTo(1);
    ASSERT_EQ(form.currentId(), b);

    // Replies are used in order: the first 删除 gets No and changes nothing, and the second gets
    // Yes.
    s.boxes.answers = {false, true};
    click(&form, u"删除"_s);
    EXPECT_EQ(s.boxes.shown.last(), u"ask:是否删除这条记录"_s);
    EXPECT_EQ(s.db().scalar(u"SELECT COUNT(*) FROM KH_TF_ZL"_s).toInt(), 3);
    EXPECT_EQ(form.currentId(), b);

    click(&form, u"删除"_s);
    EXPECT_EQ(s.boxes.shown.last(), u"ask:是否删除这条记录"_s);
    EXPECT_EQ(s.db().scalar(u"SELECT COUNT(*) FROM KH_TF_ZL WHERE ID = ?"_s, {b}).toInt(), 0);
    // The list drops only the deleted row and keeps the order of the others.
    EXPECT_EQ(column(form, 0), (QStringList{u"甲"_s, u"丙"_s}));
    // The cursor goes on to the next record; the other kind is untouched.
    EXPECT_EQ(line(form, u"KH_NAME"_s)->text(), u"丙"_s);
    EXPECT_EQ(s.db().scalar(u"SELECT COUNT(*) FROM KH_RF_ZL"_s).toInt(), 1);
}

TEST(TDataManagementForm, LeavingChangesNotStoredAsksWhetherToStoreThem)
{
    TreatmentShop s;
    const qint64 a = s.addRecord(TreatmentKind::Perm, u"甲"_s);
    s.addRecord(TreatmentKind::Perm, u"乙"_s);
    TDataManagementForm form(s.ctx, TreatmentKind::Perm);
    form.show();
    const auto stored = [&] {
        return s.db().scalar(u"SELECT KH_NAME FROM KH_TF_ZL WHERE ID = ?"_s, {a}).toString();
    };
    const auto name = [&] { return line(form, u"KH_NAME"_s); };

    name()->setText(u"甲一"_s);
    // Cancel stays on the record with the change.
    s.boxes.choices = {MessageBox::Answer::Cancel};
    click(&form, u"下笔"_s);
    EXPECT_EQ(s.boxes.shown.last(), u"choose:是否保存"_s);
    EXPECT_EQ(form.currentId(), a);
    // Cancel leaves both the current id and the grid row unchanged.
    EXPECT_EQ(form.grid()->currentIndex().row(), 0);
    EXPECT_EQ(name()->text(), u"甲一"_s);
    // No drops it.
    s.boxes.choices = {MessageBox::Answer::No};
    // No discards the edit and moves on, and the table still holds 甲.
    click(&form, u"下笔"_s);
    EXPECT_EQ(name()->text(), u"乙"_s);
    EXPECT_EQ(stored(), u"甲"_s);

    // Yes stores it, also when the list is clicked.
    form.moveTo(0);
    name()->setText(u"甲二"_s);
    s.boxes.choices = {MessageBox::Answer::Yes};
    // Changing the grid selection asks the same question as the buttons. Yes saves before moving,
    // and the list then shows the saved name.
    form.grid()->setCurrentIndex(form.model()->index(1, 0));
    EXPECT_EQ(stored(), u"甲二"_s);
    EXPECT_EQ(name()->text(), u"乙"_s);
    EXPECT_EQ(column(form, 0), (QStringList{u"甲二"_s, u"乙"_s}));

    // Closing asks too; Cancel keeps the window open.
    name()->setText(u"乙一"_s);
    s.boxes.choices = {MessageBox::Answer::Cancel};
    // 退出 asks as well: Cancel keeps the form visible, and No closes it.
    click(&form, u"退出"_s);
    EXPECT_TRUE(form.isVisible());
    s.boxes.choices = {MessageBox::Answer::No};
    click(&form, u"退出"_s);
    EXPECT_FALSE(form.isVisible());
}

TEST(TDataManagementForm, KeyboardFollowsTheScreenAndEnterOnTheLastFieldSaves)
{
    TreatmentShop s;
    TDataManagementForm form(s.ctx, TreatmentKind::Perm);
    // Focus and key presses act as they would for a user only once the window is active.
    open(form);
    click(&form, u"增加"_s);
    choose(combo(form, u"KH_TYPE"_s), u"散客"_s);
    // Choosing a type leaves focus on the type choice, which is where the tab chain starts.
    ASSERT_EQ(QApplication::focusWidget(), form.field(u"KH_TYPE"_s));

    // The column of the field that has the focus.
    const auto focused = [&]() -> QString {
        // Walks up from the focused widget to the first ancestor that is the form field for its
        // own object name, so focus inside a compound editor such as the date edit's line edit
        // still reports the column. Otherwise it falls back to the accessible name, or "(none)".
        for (QWidget *w = QApplication::focusWidget(); w && w != &form; w = w->parentWidget()) {
            if (form.field(w->objectName()) == w)
                return w->objectName();
        }
        QWidget *w = QApplication::focusWidget();
        return w ? w->accessibleName() : u"(none)"_s;
    };
    // Read-only and locked fields (the card number of a walk-in customer,
    // the treatment time) are passed by.
    const QStringList chain = {
        u"KH_TYPE"_s, u"KH_NAME"_s, u"KH_SEX"_s, u"KH_TEL"_s, u"QQ"_s,    u"KH_FL"_s,
        u"KH_FZ"_s,   u"KH_SM"_s,   u"FXXG"_s,   u"TFJD"_s,   u"YQQT"_s,  u"YY_DATE"_s,
        u"TFLX"_s,    u"SJ_MAN"_s,  u"ZL_MAN"_s, u"QT_MAN"_s, u"TFCP"_s,  u"DXCP"_s,
        u"JG"_s,      u"TQCL"_s,    u"DXTM"_s,   u"TZCL"_s,   u"DXTM1"_s, u"THCL"_s,
        u"DXTM2"_s,   u"TSM"_s,     u"KH_MYD"_s, u"JTJG"_s,
    };
    // Starts from the current focus and presses Tab once for each remaining chain entry, recording
    // where focus lands each time.
    QStringList tabbed{focused()};
    for (int i = 1; i < chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabbed << focused();
    }
    EXPECT_EQ(tabbed, chain);
    // The multi-line note passed Tab on without taking it.
    EXPECT_TRUE(fieldOf<QPlainTextEdit>(form, u"TSM"_s)->toPlainText().isEmpty());

    // Enter moves on like Tab, and on the last field stores the record.
    form.field(u"KH_NAME"_s)->setFocus();
    // Types abc into the name field; Enter then moves to KH_SEX instead of saving, because KH_NAME
    // is not the last field.
    QTest::keyClicks(QApplication::focusWidget(), u"abc"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(focused(), u"KH_SEX"_s);
    form.field(u"JTJG"_s)->setFocus();
    // Enter on JTJG, the last field in the chain, saves the record, and the stored name shows that
    // the earlier typing was kept.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(s.boxes.shown.last(), u"info:操作成功"_s);
    EXPECT_EQ(s.db().scalar(u"SELECT KH_NAME FROM KH_TF_ZL"_s).toString(), u"abc"_s);
}

TEST(TDataManagementForm, NodesOpenTheirKind)
{
    TreatmentShop s;
    ShellState state;
    NodeDispatcher dispatcher(s.ctx, state);
    const struct
    {
        QString key, title;
        TreatmentKind kind;
    } cases[] = {
        {u"N3_1"_s, u"烫发资料管理"_s, TreatmentKind::Perm},
        {u"N3_2"_s, u"染发资料管理"_s, TreatmentKind::Dye},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        bool seen = false;
        // The callback checks the title and kind of the form opened for the node, then rejects it.
        // seen shows that the callback ran.
        whenModal<TDataManagementForm>([&](TDataManagementForm *form) {
            seen = true;
            EXPECT_EQ(form->windowTitle(), c.title);
            EXPECT_EQ(form->kind(), c.kind);
            form->reject();
        });
        // N3_1 opens the perm kind and N3_2 the dye kind, and each dispatch reports Opened.
        EXPECT_EQ(dispatcher.dispatch(c.key, nullptr), NodeDispatcher::Outcome::Opened);
        EXPECT_TRUE(seen);
    }
}
