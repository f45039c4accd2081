/*
 * Drives the staff windows through their widgets against a test shop database: the employee list
 * and its editor, the department grid, and the routes that open them from the dictionary window
 * and from menu nodes. StaffShop extends the window fixture with an EmployeeService on the same
 * database and clock. Records can therefore be seeded before a window is built and read back with
 * SQL after it is used. A modal editor is handled by registering a callback with whenModal before
 * the click that opens it. Message boxes are scripted through s.boxes: its shown list records each
 * box as kind and text, and its answers and choices supply the replies.
 */
#include "core/base/date_time.h"
#include "core/staff/employee_service.h"
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/cards/card_type_set_form.h"
#include "ui/dictionary/data_dictionary_form.h"
#include "ui/shell/node_dispatcher.h"
#include "ui/shell/shell_state.h"
#include "ui/staff/dept_info_set_form.h"
#include "ui/staff/employee_info_form.h"
#include "ui/staff/employee_info_set_form.h"
#include "ui/widgets/optional_date_edit.h"
#include "ui/widgets/ui_context.h"

#include <QApplication>
#include <QBrush>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::findButton;
using test::whenModal;

// Presses the button that findButton locates by its caption anywhere under root.
void click(QWidget *root, const QString &caption)
{
    QTest::mouseClick(findButton(root, caption), Qt::LeftButton);
}

// Chinese text comes in through the input method as committed text.
void typeText(QWidget *w, const QString &text)
{
    // The event carries only committed text and no key, so it inserts the text without going
    // through the editor's key handling. Where a test wants the cell committed, Return is sent
    // separately. sendEvent delivers the event synchronously.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(w, &commit);
}

// Selects an item by its visible text. A fatal gtest assertion inside a void helper only returns
// from the helper; the failure is still recorded, but the calling test goes on.
void choose(QWidget *combo, const QString &name)
{
    auto *box = qobject_cast<QComboBox *>(combo);
    ASSERT_NE(box, nullptr);
    const int i = box->findText(name);
    ASSERT_GE(i, 0) << name.toStdString();
    box->setCurrentIndex(i);
}

// Reads what a line edit or combo box shows; any other kind of widget gives an empty string, which
// is why the wage below is read through its spin box.
QString textOf(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->text();
    if (auto *box = qobject_cast<QComboBox *>(w))
        return box->currentText();
    return {};
}

struct StaffShop : test::WindowFixture
{
    // Declared after the fixture's members, so it reads and writes the same database and uses the
    // same fixed clock that the windows see.
    EmployeeService service{shop.db(), shop.clock()};

    // Seeds one employee through the service, with the card number equal to the employee number as
    // the editor would set it, and returns the stored record's id.
    qint64 addEmployee(const QString &bm, const QString &name, const QString &yst)
    {
        Employee e = service.blank();
        e.BM = bm;
        e.KQK = bm;
        e.NAME = name;
        e.YST = yst;
        return *service.save(e, true);
    }
};

// Display text of one column for every row, top to bottom, so comparing the list checks the grid's
// order as well as its content.
QStringList column(QTableView *grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, col).data().toString();
    return out;
}

} // namespace

TEST(TEmployeeInfoSetForm, MarksFormerEmployeesAndCountsRows)
{
    StaffShop s;
    // The two state codes are chosen so that Y2 is the employee the list shows as 离职 and draws in
    // the former-employee colour.
    s.addEmployee(u"Y1"_s, u"张三"_s, u"1001"_s);
    s.addEmployee(u"Y2"_s, u"李四"_s, u"1002"_s);
    TEmployeeInfoSetForm form(s.ctx);
    form.show();

    EXPECT_EQ(form.windowTitle(), u"员工信息设置"_s);
    EXPECT_EQ(column(form.grid(), 0), (QStringList{u"Y1"_s, u"Y2"_s}));
    EXPECT_EQ(column(form.grid(), 5), (QStringList{u"在职"_s, u"离职"_s}));
    // Reads the background brush of the name column, which is where the colour marking is checked.
    const auto background = [&](int row) {
        return form.model()->index(row, 1).data(Qt::BackgroundRole).value<QBrush>().color();
    };
    EXPECT_EQ(background(1), TEmployeeInfoSetForm::formerColour());
    EXPECT_NE(background(0), TEmployeeInfoSetForm::formerColour());

    // The record count and the colour legend are plain labels, so they are found by their text
    // among all child labels.
    QStringList labels;
    for (QLabel *l : form.findChildren<QLabel *>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(u"记录数：2"_s));
    EXPECT_TRUE(labels.contains(u"颜色"_s));
    EXPECT_TRUE(labels.contains(u"表示员工已离职"_s));
    // The list's operations, in order.
    QStringList buttons;
    // findChildren returns the buttons in the order they were created as children, so comparing
    // the whole list also checks their order.
    for (QPushButton *b : form.findChildren<QPushButton *>())
        buttons << b->text();
    EXPECT_EQ(buttons, (QStringList{u"增加"_s, u"修改"_s, u"删除"_s, u"退出"_s}));
}

TEST(TEmployeeInfoSetForm, AddChangeAndDeleteRoundTrip)
{
    StaffShop s;
    s.addEmployee(u"Y1"_s, u"张三"_s, u"1001"_s);
    TEmployeeInfoSetForm form(s.ctx);
    form.show();

    // "增加": the proposal, the mirrored card number, the defaults.
    bool seen = false;
    // seen guards against the callback never running; without it, the expectations inside the
    // callback would be skipped and the test would still pass.
    whenModal<TEmployeeInfoForm>([&](TEmployeeInfoForm *editor) {
        seen = true;
        // With only Y1 stored, the proposed number is Y2, and the read-only card field mirrors it.
        EXPECT_EQ(textOf(editor->field(u"员工编号"_s)), u"Y2"_s);
        EXPECT_EQ(textOf(editor->field(u"员工卡号"_s)), u"Y2"_s);
        EXPECT_EQ(textOf(editor->field(u"职位状态"_s)), u"在职"_s);
        EXPECT_TRUE(qobject_cast<QLineEdit *>(editor->field(u"员工卡号"_s))->isReadOnly());

        // Without a name "确定" is refused and the editor stays.
        click(editor, u"确定"_s);
        EXPECT_EQ(s.boxes.shown.last(), u"error:员工姓名不能为空"_s);
        EXPECT_TRUE(editor->isVisible());

        auto *number = qobject_cast<QLineEdit *>(editor->field(u"员工编号"_s));
        // selectAll makes the typed keys replace the proposal. Typing key by key rather than
        // calling setText checks that the card field follows each edit, ending at Y20.
        number->selectAll();
        QTest::keyClicks(number, u"Y20"_s);
        EXPECT_EQ(textOf(editor->field(u"员工卡号"_s)), u"Y20"_s);
        qobject_cast<QLineEdit *>(editor->field(u"员工姓名"_s))->setText(u"王五"_s);
        choose(editor->field(u"性别"_s), u"女"_s);
        // If the dictionary lacks an item, choose fails on its own and the editor is still
        // confirmed, so the missing item shows up as a separate failure.
        choose(editor->field(u"入职职位"_s), u"美容师"_s);
        choose(editor->field(u"入职部门"_s), u"美容部"_s);
        click(editor, u"确定"_s);
    });
    click(&form, u"增加"_s);
    ASSERT_TRUE(seen);
    EXPECT_EQ(s.boxes.shown.last(), u"info:操作成功"_s);
    // Y20 sorts after Y1. The saved record becomes the current row, so currentRow reads its stored
    // fields, where YZW_C holds the text of the chosen position.
    EXPECT_EQ(column(form.grid(), 0), (QStringList{u"Y1"_s, u"Y20"_s}));
    EXPECT_EQ(form.currentRow().value(u"BM"_s).toString(), u"Y20"_s);
    EXPECT_EQ(form.currentRow().value(u"YZW_C"_s).toString(), u"美容师"_s);
    EXPECT_EQ(form.currentRow().value(u"KQK"_s).toString(), u"Y20"_s);

    // "修改" by double click on Y1: its number may not become Y20; then it
    // is marked as left and the leaving date is today.
    const int row = 0;
    // Centre of row 0's name cell. The single click selects the row, and the double click on the
    // same point opens the editor for that record.
    const QRect cell = form.grid()->visualRect(form.model()->index(row, 1));
    QTest::mouseClick(form.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    seen = false;
    whenModal<TEmployeeInfoForm>([&](TEmployeeInfoForm *editor) {
        seen = true;
        EXPECT_EQ(textOf(editor->field(u"员工姓名"_s)), u"张三"_s);
        auto *number = qobject_cast<QLineEdit *>(editor->field(u"员工编号"_s));
        // Y20 now belongs to the other record, so this save must be refused with the duplicate
        // message while the editor stays open.
        number->setText(u"Y20"_s);
        click(editor, u"确定"_s);
        EXPECT_EQ(s.boxes.shown.last(), u"info:员工编号重复，请重新录入编码"_s);
        EXPECT_TRUE(editor->isVisible());
        // Restoring the record's own number lets the save pass, and setting 离职 is what gives it a
        // leaving date.
        number->setText(u"Y1"_s);
        choose(editor->field(u"职位状态"_s), u"离职"_s);
        click(editor, u"确定"_s);
    });
    QTest::mouseDClick(form.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(seen);
    EXPECT_EQ(form.model()->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(),
              TEmployeeInfoSetForm::formerColour());
    // The leaving date is read back as database text, parsed by DateTimeText::dateFromDb, and
    // compared with the fixed clock's day.
    EXPECT_EQ(DateTimeText::dateFromDb(
                  s.shop.db().scalar(u"SELECT YLDATE FROM BASE_YG WHERE BM = 'Y1'"_s)),
              QDate(2026, 12, 11));

    // "删除" asks first; No keeps the row, Yes removes it.
    form.grid()->setCurrentIndex(form.model()->index(1, 0));
    // One scripted reply per question: the first 删除 gets No, so the row stays; the second gets
    // Yes.
    s.boxes.answers = {false, true};
    click(&form, u"删除"_s);
    EXPECT_EQ(form.rowCount(), 2);
    click(&form, u"删除"_s);
    EXPECT_EQ(s.boxes.shown.last(), u"ask:是否删除这条记录"_s);
    EXPECT_EQ(column(form.grid(), 0), QStringList{u"Y1"_s});
    // The record-count label must follow the deletion.
    QStringList labels;
    for (QLabel *l : form.findChildren<QLabel *>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(u"记录数：1"_s));
}

TEST(TEmployeeInfoForm, ShowsEveryFieldOfTheRecord)
{
    StaffShop s;
    // Starts from the service's blank record, so every field not set here keeps its default.
    Employee e = s.service.blank();
    e.BM = u"Y5"_s;
    e.KQK.clear(); // follows the number
    e.NAME = u"赵六"_s;
    // These dictionary codes are paired, in the expected list below, with the names the editor
    // must show for them.
    e.YSEX = u"1001"_s;
    e.YDATE = QDate(1990, 5, 6);
    e.YIDCARD = u"110"_s;
    e.YTEL = u"139"_s;
    e.YMAIL = u"a@b.c"_s;
    e.YQQ = u"777"_s;
    e.YADD = u"花园路"_s;
    e.YJL = u"履历"_s;
    // The amount is given in fen: 250050 fen is 2500.50, which the wage spin box must report as
    // 2500.5.
    e.YJBGZ = Money::fromFen(250050);
    e.YXL = u"1006"_s;
    e.YZW = u"1001"_s;
    e.YBM = u"1004"_s;
    e.YPYTYPE = u"1002"_s;
    e.YST = u"1001"_s;
    // Saved before the editor opens, so the editor has to load everything from the database by id.
    const qint64 id = *s.service.save(e, true);

    // These tests open a stored record with false and its id, and a new record with true and no
    // id.
    TEmployeeInfoForm editor(s.ctx, false, id);
    editor.show();
    EXPECT_EQ(editor.windowTitle(), u"员工信息"_s);
    // Pairs each label with the text its field must show. The two spaces in "Q  Q" are part of the
    // label the editor uses.
    const QList<std::pair<QString, QString>> expected = {
        {u"员工编号"_s, u"Y5"_s},   {u"员工姓名"_s, u"赵六"_s},   {u"性别"_s, u"男"_s},
        {u"身份证号"_s, u"110"_s},  {u"电话"_s, u"139"_s},        {u"电子邮箱"_s, u"a@b.c"_s},
        {u"Q  Q"_s, u"777"_s},      {u"家庭地址"_s, u"花园路"_s}, {u"最高学历"_s, u"本科"_s},
        {u"员工卡号"_s, u"Y5"_s},   {u"入职职位"_s, u"店长"_s},   {u"入职部门"_s, u"管理部"_s},
        {u"聘用性质"_s, u"兼职"_s}, {u"职位状态"_s, u"在职"_s},
    };
    for (const auto &[label, value] : expected) {
        QWidget *w = editor.field(label);
        // A missing label ends the test and names the label.
        ASSERT_NE(w, nullptr) << label.toStdString();
        EXPECT_EQ(textOf(w), value) << label.toStdString();
    }
    auto *wage = qobject_cast<QDoubleSpinBox *>(editor.field(u"基本工资"_s));
    ASSERT_NE(wage, nullptr);
    // Exact equality is possible because 2500.5 is exactly representable as a double.
    EXPECT_EQ(wage->value(), 2500.5);
    QStringList labels;
    for (QLabel *l : editor.findChildren<QLabel *>())
        labels << l->text();
    // The date and wage captions end in a full-width colon and the others do not; the label texts
    // must match exactly.
    for (const QString &caption : {u"出生日期："_s, u"入职日期："_s, u"合同到期："_s,
                                   u"基本工资："_s, u"工作简历"_s, u"注：红色为必填项"_s})
        EXPECT_TRUE(labels.contains(caption)) << caption.toStdString();
}

// Uses EXPECT rather than ASSERT because fatal gtest assertions cannot be used in a function that
// returns a value; when the field is missing, the failure is recorded and null is returned.
OptionalDateEdit *dateField(TEmployeeInfoForm &editor, const QString &label)
{
    auto *d = qobject_cast<OptionalDateEdit *>(editor.field(label));
    EXPECT_NE(d, nullptr) << label.toStdString();
    return d;
}

TEST(TEmployeeInfoForm, TypedBirthDatesAreStoredAsShownAndEmptyIsNone)
{
    // One typed birth date, the text the field must show after focus leaves it, and the text
    // stored in BASE_YG.
    struct Case
    {
        QString typed;
        QString shown;
        QString stored; // empty: NULL
    };
    // Three spellings of the same day normalise to one shown form and one stored midnight
    // timestamp. The empty entry must be stored as NULL, not as empty text.
    const Case cases[] = {
        {u"1990-05-06"_s, u"1990-05-06"_s, u"1990-05-06 00:00:00"_s},
        {u"19900506"_s, u"1990-05-06"_s, u"1990-05-06 00:00:00"_s},
        {u"1990/5/6"_s, u"1990-05-06"_s, u"1990-05-06 00:00:00"_s},
        {QString(), QString(), QString()},
    };
    StaffShop s;
    int n = 0;
    for (const Case &c : cases) {
        // Each case saves its own record, Y1 to Y4, so a duplicate number never refuses a save.
        const QString bm = u"Y%1"_s.arg(++n);
        TEmployeeInfoForm editor(s.ctx, true);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        qobject_cast<QLineEdit *>(editor.field(u"员工编号"_s))->setText(bm);
        qobject_cast<QLineEdit *>(editor.field(u"员工姓名"_s))->setText(u"王五"_s);
        OptionalDateEdit *birth = dateField(editor, u"出生日期"_s);
        birth->setFocus();
        // The date is typed key by key into the inner line edit. Tab then moves focus out, and
        // only after that is the shown text checked for normalisation.
        QTest::keyClicks(birth->lineEdit(), c.typed);
        QTest::keyClick(birth->lineEdit(), Qt::Key_Tab);
        EXPECT_EQ(birth->lineEdit()->text(), c.shown) << c.typed.toStdString();
        click(&editor, u"确定"_s);
        EXPECT_EQ(s.boxes.shown.last(), u"info:操作成功"_s);
        const QVariant stored = s.db().scalar(u"SELECT YDATE FROM BASE_YG WHERE BM = ?"_s, {bm});
        // Separates NULL from empty text: only the empty case may be null. For that case, toString
        // of a null value gives the empty string the case expects.
        EXPECT_EQ(stored.isNull(), c.stored.isEmpty()) << c.typed.toStdString();
        EXPECT_EQ(stored.toString(), c.stored) << c.typed.toStdString();
    }

    // Opened again, the record shows what was stored, and keeps it.
    const qint64 id = s.db().scalar(u"SELECT ID FROM BASE_YG WHERE BM = 'Y2'"_s).toLongLong();
    TEmployeeInfoForm again(s.ctx, false, id);
    again.show();
    EXPECT_EQ(dateField(again, u"出生日期"_s)->lineEdit()->text(), u"1990-05-06"_s);
    click(&again, u"确定"_s);
    EXPECT_EQ(s.db().scalar(u"SELECT YDATE FROM BASE_YG WHERE BM = 'Y2'"_s).toString(),
              u"1990-05-06 00:00:00"_s);
}

TEST(TEmployeeInfoForm, ABirthDateThatIsNoDateIsRefusedNotDropped)
{
    StaffShop s;
    TEmployeeInfoForm editor(s.ctx, true);
    editor.show();
    // Activated and awaited because QApplication::focusWidget reports focus only within the active
    // window, and this test checks where the refusal puts focus.
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    qobject_cast<QLineEdit *>(editor.field(u"员工姓名"_s))->setText(u"王五"_s);
    OptionalDateEdit *birth = dateField(editor, u"出生日期"_s);
    // Month 13 has the right shape but is not a date. setText skips typing, so the raw text
    // reaches the save unchanged.
    birth->lineEdit()->setText(u"1990-13-01"_s);

    click(&editor, u"确定"_s);
    EXPECT_EQ(s.boxes.shown.last(),
              u"error:出生日期不正确，请按“1990-05-06”的格式输入日期，不详可留空"_s);
    // Refused rather than stored as empty: the editor stays open, focus returns to the date text,
    // and no row is written.
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), birth->lineEdit());
    EXPECT_EQ(s.db().scalar(u"SELECT COUNT(*) FROM BASE_YG"_s).toInt(), 0);

    // Correcting the same field lets the same editor save.
    birth->lineEdit()->setText(u"1990-12-01"_s);
    click(&editor, u"确定"_s);
    EXPECT_EQ(s.boxes.shown.last(), u"info:操作成功"_s);
    EXPECT_EQ(s.db().scalar(u"SELECT YDATE FROM BASE_YG"_s).toString(), u"1990-12-01 00:00:00"_s);
}

TEST(TEmployeeInfoForm, EveryDateIsOptionalAndItsCalendarOpensNearTheDate)
{
    StaffShop s;
    TEmployeeInfoForm editor(s.ctx, true);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // A new record: joining today, the contract for a year, no birth date.
    EXPECT_EQ(dateField(editor, u"出生日期"_s)->date(), std::nullopt);
    EXPECT_EQ(dateField(editor, u"入职日期"_s)->lineEdit()->text(), u"2026-12-11"_s);
    EXPECT_EQ(dateField(editor, u"合同到期"_s)->lineEdit()->text(), u"2027-12-11"_s);

    // The empty birth date opens thirty years back; an empty working date
    // opens at today's month.
    struct Case
    {
        QString label;
        int year;
        int month;
    };
    // Cleared first, so that the contract case exercises the empty path.
    dateField(editor, u"合同到期"_s)->setDate(std::nullopt);
    // Worked cases: the empty birth date opens at 2026 minus 30, which is 1996, in the clock's
    // month. The cleared contract opens at the clock's own month. The joining date still holds
    // today and opens there.
    for (const Case &c : {Case{u"出生日期"_s, 1996, 12}, Case{u"合同到期"_s, 2026, 12},
                          Case{u"入职日期"_s, 2026, 12}}) {
        OptionalDateEdit *d = dateField(editor, c.label);
        d->showCalendar();
        EXPECT_EQ(d->calendar()->yearShown(), c.year) << c.label.toStdString();
        EXPECT_EQ(d->calendar()->monthShown(), c.month) << c.label.toStdString();
        // Each calendar is hidden through its own popup window before the next field's calendar
        // opens.
        d->calendar()->window()->hide();
    }

    // The working dates may be left empty too.
    qobject_cast<QLineEdit *>(editor.field(u"员工姓名"_s))->setText(u"王五"_s);
    // The joining date is cleared here and the contract date above, and a new employee has no
    // leaving date, so all three must be stored as NULL.
    dateField(editor, u"入职日期"_s)->setDate(std::nullopt);
    click(&editor, u"确定"_s);
    EXPECT_EQ(s.boxes.shown.last(), u"info:操作成功"_s);
    const Record row = s.db().row(u"SELECT YRDATE, YHDQDATE, YLDATE FROM BASE_YG"_s);
    EXPECT_TRUE(row.value(u"YRDATE"_s).isNull());
    EXPECT_TRUE(row.value(u"YHDQDATE"_s).isNull());
    EXPECT_TRUE(row.value(u"YLDATE"_s).isNull());
}

TEST(TDeptInfoSetForm, AddNameFunctionAndUnnamedRowRefused)
{
    StaffShop s;
    TDeptInfoSetForm form(s.ctx);
    form.show();
    QTableWidget *grid = form.grid();
    // ASSERT because the item lookups below would otherwise touch rows that may not exist.
    ASSERT_EQ(grid->rowCount(), 4); // the delivered departments
    EXPECT_EQ(grid->item(0, 1)->text(), u"美发部"_s);
    EXPECT_EQ(grid->item(0, 2)->text(), u"美发服务"_s);
    // The code column is not editable; only the name and function cells are typed into.
    EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);

    click(&form, u"增加"_s);
    ASSERT_EQ(grid->rowCount(), 5);
    // The new row gets the next code after the four delivered ones.
    EXPECT_EQ(grid->item(4, 0)->text(), u"1005"_s);
    // A second "增加" while the new row has no name.
    click(&form, u"增加"_s);
    // The second 增加 is refused with the name message and adds no row.
    EXPECT_EQ(s.boxes.shown.last(), u"error:名称不能为空"_s);
    EXPECT_EQ(grid->rowCount(), 5);

    // The inline editor that 增加 opens on the new name cell is found as the index widget of the
    // current cell.
    auto *line = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(line, nullptr) << "增加 leaves the name open for typing";
    typeText(line, u"收银部"_s);
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents(); // Return commits the cell through a queued call
    // The function cell is opened by hand: it is selected first, then editItem starts its editor.
    grid->setCurrentCell(4, 2);
    grid->editItem(grid->item(4, 2));
    line = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(line, nullptr);
    typeText(line, u"收银与对账"_s);
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();

    // Both typed cells are already in the database, although no save button was pressed.
    const Record stored =
        s.shop.db().row(u"SELECT NAME, BZN FROM BASE_DICT WHERE DLB = 12 AND BM = '1005'"_s);
    EXPECT_EQ(stored.value(u"NAME"_s).toString(), u"收银部"_s);
    EXPECT_EQ(stored.value(u"BZN"_s).toString(), u"收银与对账"_s);

    // Delete after the question.
    grid->setCurrentCell(4, 1);
    click(&form, u"删除"_s);
    EXPECT_EQ(s.boxes.shown.last(), u"ask:是否删除这条记录"_s);
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(s.shop.db().scalar(u"SELECT COUNT(*) FROM BASE_DICT WHERE DLB = 12"_s).toInt(), 4);
}

// Every typed cell is stored at once; what could not be stored yet (a new
// row with a function but no name) makes closing ask "是否保存".
TEST(TDeptInfoSetForm, ClosingWithARowNotStoredAsksWhetherToSave)
{
    using Answer = MessageBox::Answer;
    // Counts rows with the same filter that matches the four delivered departments, so 4 means the
    // new row was not stored and 5 means it was.
    const QString count = u"SELECT COUNT(*) FROM BASE_DICT WHERE DLB = 12"_s;
    {
        // A new row left untouched goes without a question.
        StaffShop s;
        TDeptInfoSetForm form(s.ctx);
        form.show();
        // An added row with nothing typed: closing shows no box and stores nothing.
        click(&form, u"增加"_s);
        form.close();
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u'|').toStdString();
        EXPECT_EQ(s.shop.db().scalar(count).toInt(), 4);
    }
    // Each reply to the three-way question runs on a fresh shop and window, so a row stored in one
    // case cannot affect the next.
    for (const Answer answer : {Answer::Yes, Answer::No, Answer::Cancel}) {
        // Puts the reply's number into any failure message.
        SCOPED_TRACE(int(answer));
        StaffShop s;
        TDeptInfoSetForm form(s.ctx);
        form.show();
        QTableWidget *grid = form.grid();
        click(&form, u"增加"_s);
        const int row = grid->rowCount() - 1;
        // The function is set through the item without a name, which leaves a row that cannot be
        // stored yet.
        grid->item(row, 2)->setText(u"收银与对账"_s);
        // The single scripted reply for the 是否保存 question.
        s.boxes.choices = {answer};
        form.close();
        if (answer == Answer::Yes) {
            // Storing it is refused for want of a name: the window stays.
            EXPECT_EQ(s.boxes.shown, (QStringList{u"choose:是否保存"_s, u"error:名称不能为空"_s}));
            EXPECT_TRUE(form.isVisible());
            // Naming the row lets the second close store it without asking again, and the count
            // rises to 5.
            grid->item(row, 1)->setText(u"收银部"_s);
            s.boxes.shown.clear();
            form.close();
            EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u'|').toStdString();
            EXPECT_EQ(s.shop.db().scalar(count).toInt(), 5);
        } else {
            EXPECT_EQ(s.boxes.shown, QStringList{u"choose:是否保存"_s});
            // No closes the window without storing. Cancel keeps the window open and the typed
            // function in its cell.
            EXPECT_EQ(form.isVisible(), answer == Answer::Cancel);
            EXPECT_EQ(s.shop.db().scalar(count).toInt(), 4);
            if (answer == Answer::Cancel) {
                EXPECT_EQ(grid->item(row, 2)->text(), u"收银与对账"_s);
            }
        }
    }
}

TEST(TDeptInfoSetForm, ReachedFromTheDictionaryWindow)
{
    StaffShop s;
    TDataDictionaryForm dictionary(s.ctx);
    dictionary.show();
    bool opened = false;
    // reject closes the modal department window, so the click on the dictionary window can return.
    whenModal<TDeptInfoSetForm>([&](TDeptInfoSetForm *depts) {
        opened = true;
        EXPECT_EQ(depts->windowTitle(), u"部门设置"_s);
        depts->reject();
    });
    click(&dictionary, u"部门设置"_s);
    EXPECT_TRUE(opened);
}

TEST(StaffAndCardWindows, OpenedFromTheirMenuNodes)
{
    StaffShop s;
    // The login name is set on the context before the dispatcher is built on it.
    s.ctx.loginName = u"admin"_s;
    ShellState state;
    NodeDispatcher dispatcher(s.ctx, state);
    QStringList titles;
    whenModal<TEmployeeInfoSetForm>([&](TEmployeeInfoSetForm *w) {
        titles << w->windowTitle();
        w->reject();
    });
    // A callback is registered before each dispatch, and each node is dispatched with no parent
    // widget. The titles list checks that both windows opened, in this order.
    EXPECT_EQ(dispatcher.dispatch(u"NB_3"_s, nullptr), NodeDispatcher::Outcome::Opened);
    whenModal<TCardTypeSetForm>([&](TCardTypeSetForm *w) {
        titles << w->windowTitle();
        w->reject();
    });
    EXPECT_EQ(dispatcher.dispatch(u"NB_8"_s, nullptr), NodeDispatcher::Outcome::Opened);
    EXPECT_EQ(titles, (QStringList{u"员工信息设置"_s, u"会员卡类型设置"_s}));
}
