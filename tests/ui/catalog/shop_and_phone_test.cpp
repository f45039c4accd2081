/*
 * Tests for the shop information dialog, the phone book dialog and the main window's phone list,
 * each run against the database that WindowFixture sets up. Fixture seeds BASE_TEL directly and
 * reads it back as "NAME=TEL" strings in ID order. gridRows renders the dialog's model in the same
 * format, so the grid and the table compare with one EXPECT_EQ. typeInto drives the grid's
 * in-place editor the way a user does. Message boxes are recorded in boxes.shown as "kind:text"
 * entries and in boxes.titles. They are answered from boxes.answers for yes/no questions and
 * boxes.choices for three-way ones.
 */
#include "core/db/database.h"
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/catalog/shop_info_set_form.h"
#include "ui/catalog/tel_form.h"
#include "ui/shell/main_form.h"
#include "ui/shell/node_dispatcher.h"
#include "ui/shell/shell_state.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace velora;
using namespace velora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Every test builds its own Fixture, so the database and the message box queues start fresh.
struct Fixture : WindowFixture
{
    // The shop name passed here is the name the shop info test expects to find stored before it
    // edits anything.
    Fixture() : WindowFixture(u"我的美发店"_s, u"张三"_s) {}

    void addPhone(const QString &name, const QString &tel)
    {
        // Writes past the dialog, so a dialog opened afterwards must load this row from the table
        // to show it.
        shop.db().insert(u"INSERT INTO BASE_TEL (NAME, TEL) VALUES (?, ?)"_s, {name, tel});
    }
    QStringList phones()
    {
        QStringList list;
        // Ordering by ID puts rows in insertion order, so a row saved from the grid is expected
        // last.
        for (const Record &r : shop.db().table(u"SELECT NAME, TEL FROM BASE_TEL ORDER BY ID"_s))
            list << r.value(u"NAME"_s).toString() + u'=' + r.value(u"TEL"_s).toString();
        return list;
    }
};

// Every model row must hold items in both columns, because item() is dereferenced for each one.
QStringList gridRows(const TTelForm &w)
{
    QStringList list;
    for (int r = 0; r < w.model()->rowCount(); ++r)
        list << w.model()->item(r, 0)->text() + u'=' + w.model()->item(r, 1)->text();
    return list;
}

// Types into the cell through its in-place editor, as a user does.
void typeInto(TTelForm &w, int row, int column, const QString &text)
{
    const QModelIndex index = w.model()->index(row, column);
    // Making the cell current first moves off any previous row, which the phone book treats as
    // leaving that row.
    w.grid()->setCurrentIndex(index);
    if (!w.grid()->indexWidget(index)) // "增加" opens the first cell already
        w.grid()->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(w.grid()->indexWidget(index));
    // An ASSERT inside a void helper returns only from the helper; the calling test carries on.
    ASSERT_NE(editor, nullptr);
    // Only the editor's text is set and nothing is committed, so the typed value stays pending in
    // the open editor.
    editor->setText(text);
}

} // namespace

TEST(ShopInfoSetForm, ShowsTheShopRowAndStoresAllSixFields)
{
    Fixture f;
    // Seeds address and phone so that two fields have non-empty starting values; fax, contact and
    // email start empty.
    f.shop.db().change(u"UPDATE BASE_SHOP SET daddr = '老街1号', dtel = '010-1'"_s);
    TShopInfoSetForm w(f.ctx);
    w.show();
    EXPECT_EQ(w.windowTitle(), u"店面信息设置"_s);

    // label is the edit's accessible name, before and after are its text on opening and the text
    // typed, and column is where after must be stored.
    struct FieldCase
    {
        QString label, before, after, column;
    };
    const FieldCase fields[] = {
        {u"单位名称："_s, u"我的美发店"_s, u"丽影发型"_s, u"name"_s},
        {u"单位地址："_s, u"老街1号"_s, u"新街2号"_s, u"daddr"_s},
        {u"单位电话："_s, u"010-1"_s, u"010-2"_s, u"dtel"_s},
        {u"单位传真："_s, u""_s, u"010-3"_s, u"dfax"_s},
        {u"联系人："_s, u""_s, u"李老板"_s, u"dlxr"_s},
        {u"电子邮件："_s, u""_s, u"shop@example.com"_s, u"demail"_s},
    };
    QList<QLineEdit *> edits;
    for (const FieldCase &c : fields) {
        QLineEdit *e = nullptr;
        // Every line edit is searched and the last match wins; a null pointer means no edit
        // carries that label.
        for (QLineEdit *candidate : w.findChildren<QLineEdit *>())
            if (candidate->accessibleName() == c.label)
                e = candidate;
        ASSERT_NE(e, nullptr) << c.label.toStdString();
        EXPECT_EQ(e->text(), c.before) << c.label.toStdString();
        e->setText(c.after);
    }

    // "退出" of a second window stores nothing.
    {
        // A second window over the same context: filling all its edits and pressing 退出 must leave
        // the stored name unchanged, even while the first window holds unsaved changes.
        TShopInfoSetForm other(f.ctx);
        for (QLineEdit *e : other.findChildren<QLineEdit *>())
            e->setText(u"x"_s);
        QTest::mouseClick(findButton(&other, u"退出"_s), Qt::LeftButton);
        EXPECT_EQ(f.shop.db().scalar(u"SELECT name FROM BASE_SHOP"_s).toString(), u"我的美发店"_s);
    }

    QTest::mouseClick(findButton(&w, u"确定"_s), Qt::LeftButton);
    // 确定 shows exactly one info box, titled 信息提示, then accepts and hides the dialog.
    EXPECT_EQ(f.boxes.shown, QStringList{u"info:操作成功"_s});
    EXPECT_EQ(f.boxes.titles, QStringList{u"信息提示"_s});
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());

    // Still exactly one row, so 确定 updates the shop row rather than adding one.
    ASSERT_EQ(f.shop.db().scalar(u"SELECT COUNT(*) FROM BASE_SHOP"_s).toInt(), 1);
    const Record row = f.shop.db().row(u"SELECT * FROM BASE_SHOP"_s);
    for (const FieldCase &c : fields)
        EXPECT_EQ(row.value(c.column).toString(), c.after) << c.column.toStdString();

    // Shown again as stored.
    TShopInfoSetForm again(f.ctx);
    QStringList texts;
    // A fresh window loads from the table; only two of the six stored values are checked among its
    // edits.
    for (QLineEdit *e : again.findChildren<QLineEdit *>())
        texts << e->text();
    EXPECT_TRUE(texts.contains(u"丽影发型"_s));
    EXPECT_TRUE(texts.contains(u"shop@example.com"_s));
}

TEST(TelForm, GridColumnsAndAddSaveDelete)
{
    Fixture f;
    f.addPhone(u"张师傅"_s, u"13800000000"_s);
    f.addPhone(u"供货商李"_s, u"021-5555"_s);
    TTelForm w(f.ctx);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), u"常用电话号码设定"_s);
    EXPECT_EQ(w.model()->headerData(0, Qt::Horizontal).toString(), u"联系人"_s);
    EXPECT_EQ(w.model()->headerData(1, Qt::Horizontal).toString(), u"电话"_s);
    EXPECT_EQ(gridRows(w), (QStringList{u"张师傅=13800000000"_s, u"供货商李=021-5555"_s}));

    // "增加" appends an empty row and nothing is stored until it is saved.
    QTest::mouseClick(findButton(&w, u"增加"_s), Qt::LeftButton);
    // 增加 appends row index 2 and makes it current, while the table still holds two rows.
    ASSERT_EQ(w.model()->rowCount(), 3);
    EXPECT_EQ(w.grid()->currentIndex().row(), 2);
    EXPECT_EQ(f.phones().size(), 2);
    typeInto(w, 2, 0, u"王姐"_s);
    typeInto(w, 2, 1, u"139"_s);
    // The saved row gets the next ID, so it comes last in phones(), and the cursor stays on it.
    QTest::mouseClick(findButton(&w, u"保存"_s), Qt::LeftButton);
    EXPECT_EQ(f.phones(),
              (QStringList{u"张师傅=13800000000"_s, u"供货商李=021-5555"_s, u"王姐=139"_s}));
    EXPECT_EQ(gridRows(w), f.phones());
    EXPECT_EQ(w.grid()->currentIndex().row(), 2);

    // Edited in place; "保存" stores the current row.
    typeInto(w, 0, 1, u"13800000001"_s);
    QTest::mouseClick(findButton(&w, u"保存"_s), Qt::LeftButton);
    EXPECT_EQ(f.phones().first(), u"张师傅=13800000001"_s);

    // Leaving an edited row stores it as well.
    typeInto(w, 1, 0, u"供货商老李"_s);
    // Moving the cursor off row 1 stores its pending edit without any button being pressed.
    w.grid()->setCurrentIndex(w.model()->index(0, 0));
    EXPECT_EQ(f.phones().at(1), u"供货商老李=021-5555"_s);

    // "删除" asks; No keeps the row, Yes deletes it.
    EXPECT_TRUE(f.boxes.shown.isEmpty()) << f.boxes.shown.join(u'|').toStdString();
    // Answers are consumed in order: the first 删除 gets No, the second gets Yes.
    f.boxes.answers = {false, true};
    w.grid()->setCurrentIndex(w.model()->index(1, 0));
    QTest::mouseClick(findButton(&w, u"删除"_s), Qt::LeftButton);
    EXPECT_EQ(f.phones().size(), 3);
    QTest::mouseClick(findButton(&w, u"删除"_s), Qt::LeftButton);
    EXPECT_EQ(f.boxes.shown, (QStringList{u"ask:是否删除这条记录"_s, u"ask:是否删除这条记录"_s}));
    EXPECT_EQ(f.phones(), (QStringList{u"张师傅=13800000001"_s, u"王姐=139"_s}));
    EXPECT_EQ(gridRows(w), f.phones());

    // A row added and deleted before it was saved never reaches the table.
    QTest::mouseClick(findButton(&w, u"增加"_s), Qt::LeftButton);
    QTest::mouseClick(findButton(&w, u"删除"_s), Qt::LeftButton);
    EXPECT_EQ(w.model()->rowCount(), 2);
    EXPECT_EQ(f.phones().size(), 2);

    // Nothing left unsaved: "退出" closes without a question.
    f.boxes.shown.clear();
    QTest::mouseClick(findButton(&w, u"退出"_s), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(f.boxes.shown.isEmpty()) << f.boxes.shown.join(u'|').toStdString();
}

// A row typed (new or changed) and not stored yet: closing asks "是否保存".
// Yes stores it and closes, No drops it and closes, Cancel stays with the
// edit in place; the title bar's close asks the same.
TEST(TelForm, ClosingWithUnsavedEditsAsksWhetherToSave)
{
    using Answer = MessageBox::Answer;
    // newRow chooses between adding a row and changing the existing one. answer is queued for the
    // 是否保存 box, byTitleBar closes through close() instead of 退出, and stored is the expected table.
    struct Case
    {
        const char *name;
        bool newRow;
        Answer answer;
        bool byTitleBar;
        QStringList stored;
    };
    const QStringList before{u"张师傅=13800000000"_s};
    // New rows are closed with 退出 and changed rows with the title bar, so each close path is tried
    // with all three answers.
    const Case cases[] = {
        {"new, yes", true, Answer::Yes, false, {u"张师傅=13800000000"_s, u"王姐=0571-8765"_s}},
        {"new, no", true, Answer::No, false, before},
        {"new, cancel", true, Answer::Cancel, false, before},
        {"changed, yes", false, Answer::Yes, true, {u"张师傅=0571-8765"_s}},
        {"changed, no", false, Answer::No, true, before},
        {"changed, cancel", false, Answer::Cancel, true, before},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.addPhone(u"张师傅"_s, u"13800000000"_s);
        TTelForm w(f.ctx);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        if (c.newRow) {
            QTest::mouseClick(findButton(&w, u"增加"_s), Qt::LeftButton);
            typeInto(w, 1, 0, u"王姐"_s);
            typeInto(w, 1, 1, u"0571-8765"_s);
        } else {
            typeInto(w, 0, 1, u"0571-8765"_s); // still in its editor
        }

        // One queued choice answers exactly one three-way box; shown must then hold that single
        // question.
        f.boxes.choices = {c.answer};
        if (c.byTitleBar)
            w.close();
        else
            QTest::mouseClick(findButton(&w, u"退出"_s), Qt::LeftButton);
        EXPECT_EQ(f.boxes.shown, QStringList{u"choose:是否保存"_s});
        EXPECT_EQ(f.phones(), c.stored);
        // Only Cancel leaves the window visible; Yes and No both close it.
        EXPECT_EQ(w.isVisible(), c.answer == Answer::Cancel);
        if (c.answer != Answer::Cancel)
            continue;

        // Still there to be corrected, and asked about again.
        EXPECT_EQ(gridRows(w).last(), c.newRow ? u"王姐=0571-8765"_s : u"张师傅=0571-8765"_s);
        f.boxes.shown.clear();
        f.boxes.choices = {Answer::Yes};
        QTest::mouseClick(findButton(&w, u"退出"_s), Qt::LeftButton);
        EXPECT_EQ(f.boxes.shown, QStringList{u"choose:是否保存"_s});
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(f.phones().last(), c.newRow ? u"王姐=0571-8765"_s : u"张师傅=0571-8765"_s);
    }
}

// A row added and left empty is no edit: it goes without a question.
TEST(TelForm, AnEmptyAddedRowIsDroppedSilently)
{
    Fixture f;
    TTelForm w(f.ctx);
    w.show();
    QTest::mouseClick(findButton(&w, u"增加"_s), Qt::LeftButton);
    QTest::mouseClick(findButton(&w, u"退出"_s), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(f.boxes.shown.isEmpty()) << f.boxes.shown.join(u'|').toStdString();
    // The fixture's BASE_TEL starts empty here, so the empty added row must not have been stored.
    EXPECT_TRUE(f.phones().isEmpty());
}

TEST(TelForm, ColumnsFitTheirContent)
{
    Fixture f;
    const QString longName = u"杭州丽影美发用品批发有限公司"_s;
    const QString longTel = u"0571-87654321 转 8001"_s;
    f.addPhone(longName, longTel);
    TTelForm w(f.ctx);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Widths are compared with the grid font's advance for the text, strictly greater, so no text
    // is cut off.
    const QFontMetrics fm(w.grid()->font());
    EXPECT_GT(w.grid()->columnWidth(0), fm.horizontalAdvance(longName));
    EXPECT_GT(w.grid()->columnWidth(1), fm.horizontalAdvance(longTel));

    // A longer number typed in widens its column too.
    const QString longer = longTel + u" / 0571-87654322"_s;
    typeInto(w, 0, 1, longer);
    // Moving the cursor closes the editor, and only then is the column expected to have widened
    // for the longer number.
    w.grid()->setCurrentIndex(w.model()->index(0, 0)); // the editor closes
    EXPECT_GT(w.grid()->columnWidth(1), fm.horizontalAdvance(longer));
}

TEST(TelForm, TheMainWindowsListIsRefreshedWhenThePhoneBookCloses)
{
    Fixture f;
    f.addPhone(u"张师傅"_s, u"1"_s);
    ShellState state;
    TMainForm form(f.ctx, state);
    // Fills the QTreeWidget named phoneBook from BASE_TEL before the phone book dialog is opened.
    form.loadPhoneBook();
    auto *list = form.findChild<QTreeWidget *>(u"phoneBook"_s);
    ASSERT_EQ(list->topLevelItemCount(), 1);

    bool opened = false;
    // Registers a callback to run once a TTelForm is shown modally; it adds and saves a row, then
    // presses 退出 so the modal call below returns.
    whenModal<TTelForm>([&](TTelForm *w) {
        opened = true;
        QTest::mouseClick(findButton(w, u"增加"_s), Qt::LeftButton);
        typeInto(*w, 1, 0, u"新供应商"_s);
        QTest::mouseClick(findButton(w, u"保存"_s), Qt::LeftButton);
        QTest::mouseClick(findButton(w, u"退出"_s), Qt::LeftButton);
    });
    QWidget *panel = form.findChild<QWidget *>(u"reminderPanel"_s);
    ASSERT_NE(panel, nullptr);
    // The 常用电话号码 button in the reminder panel opens the phone book modally and returns when the
    // dialog closes.
    QTest::mouseClick(findButton(panel, u"常用电话号码"_s), Qt::LeftButton);

    EXPECT_TRUE(opened);
    // The list now holds two rows without another loadPhoneBook call, so closing the phone book
    // refreshed it.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), u"新供应商"_s);
}

TEST(TelForm, TheMainWindowsListShowsNameAndNumber)
{
    Fixture f;
    const QString longTel = u"0571-87654321 转 8001"_s;
    f.addPhone(u"张师傅"_s, u"13800000000"_s);
    f.addPhone(u"供货商李"_s, longTel);
    ShellState state;
    TMainForm form(f.ctx, state);
    // The main window is shown and exposed before loading, so the column widths checked below
    // apply to a laid-out tree.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.loadPhoneBook();
    auto *list = form.findChild<QTreeWidget *>(u"phoneBook"_s);
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), u"联系人"_s);
    EXPECT_EQ(list->headerItem()->text(1), u"电话"_s);
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + u'=' + list->topLevelItem(i)->text(1);
    EXPECT_EQ(rows, (QStringList{u"张师傅=13800000000"_s, u"供货商李="_s + longTel}));
    // Nothing is cut: the number column is as wide as its longest number.
    EXPECT_GT(list->columnWidth(1), QFontMetrics(list->font()).horizontalAdvance(longTel));
}
