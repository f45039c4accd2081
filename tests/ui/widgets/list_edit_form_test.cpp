/*
 * Tests TListEditForm, a list window that reads rows through the loadRows override and shows the
 * chosen columns. Its standard buttons, and a double click on a row, lead to the openEditor and
 * removeRow overrides. PhoneList reads all of BASE_TEL at once and records what its editor was
 * called with. LongPhoneList reads through a cursor, so rows arrive as they are needed. Fixture
 * provides a temporary shop database holding three entries, 甲, 乙 and 丙, plus a UI context; message
 * boxes are scripted, so delete questions need no dialog.
 */
#include "support/qt_printers.h"
#include "support/scripted_message_boxes.h"
#include "support/temp_shop.h"
#include "support/xlsx_content.h"
#include "ui/widgets/grid_export.h"
#include "ui/widgets/list_edit_form.h"
#include "ui/widgets/ui_context.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;

namespace {

// A list of the phone book with an editor that renames the current entry.
class PhoneList : public TListEditForm
{
public:
    explicit PhoneList(UiContext &ctx) : TListEditForm(ctx)
    {
        setWindowTitle(QStringLiteral("常用电话"));
        // Each pair is a field name and its caption; ID is selected by loadRows but not shown as a
        // column.
        setColumns({{QStringLiteral("NAME"), QStringLiteral("联系人")},
                    {QStringLiteral("TEL"), QStringLiteral("电话")}});
        addStandardButtons();
        // Reloading in the constructor gives the grid its rows before it is first shown.
        reload();
    }
    // The name written by the next add or edit; the tests change it between clicks.
    QString nextName = QStringLiteral("新联系人");
    bool lastIsAdd = false;
    Record lastRow;
    bool failDelete = false;

protected:
    TableCursor loadRows() override
    {
        return context().db.table(QStringLiteral("SELECT ID, NAME, TEL FROM BASE_TEL ORDER BY ID"));
    }
    bool openEditor(bool isAdd, const Record &current) override
    {
        lastIsAdd = isAdd;
        lastRow = current;
        // An add inserts a new row named nextName, and an edit renames the current row by its ID.
        // After the call the form reloads and the test finds the new name on the current row.
        if (isAdd)
            context().db.insert(QStringLiteral("INSERT INTO BASE_TEL (NAME, TEL) VALUES (?, '1')"),
                                {nextName});
        else
            context().db.change(QStringLiteral("UPDATE BASE_TEL SET NAME = ? WHERE ID = ?"),
                                {nextName, current.value(QStringLiteral("ID"))});
        return true;
    }
    Result<void> removeRow(const Record &current) override
    {
        if (failDelete)
            return Result<void>::refuse(QStringLiteral("不能删除"));
        context().db.change(QStringLiteral("DELETE FROM BASE_TEL WHERE ID = ?"),
                            {current.value(QStringLiteral("ID"))});
        return Result<void>::success();
    }
};

struct Fixture
{
    test::TempShop shop;
    UiContext ctx{shop.db(),
                  shop.clock(),
                  shop.folder(),
                  QStringLiteral("丽影"),
                  QStringLiteral("张三"),
                  QStringLiteral("admin")};
    Fixture()
    {
        // With the table otherwise empty these rows take IDs 1 to 3, in this order.
        for (const char16_t *name : {u"甲", u"乙", u"丙"})
            shop.db().insert(QStringLiteral("INSERT INTO BASE_TEL (NAME, TEL) VALUES (?, '1')"),
                             {QString::fromUtf16(name)});
    }
};

} // namespace

TEST(ListEditForm, AddEditAndDoubleClickGoThroughTheEditorAndKeepTheCursor)
{
    Fixture f;
    PhoneList w(f.ctx);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_EQ(w.rowCount(), 3);
    for (const char *caption : {"增加", "修改", "删除", "打印", "退出"})
        EXPECT_NE(w.button(QString::fromUtf8(caption)), nullptr) << caption;

    // Row 1 is 乙, the record the editor should receive.
    w.grid()->setCurrentIndex(w.model()->index(1, 0));
    QTest::mouseClick(w.button(QStringLiteral("修改")), Qt::LeftButton);
    EXPECT_FALSE(w.lastIsAdd);
    EXPECT_EQ(w.lastRow.value(QStringLiteral("NAME")).toString(), QStringLiteral("乙"));
    // Reloaded, still on the edited row, now showing the new name.
    EXPECT_EQ(w.currentRow().value(QStringLiteral("NAME")).toString(), QStringLiteral("新联系人"));

    w.nextName = QStringLiteral("丁");
    QTest::mouseClick(w.button(QStringLiteral("增加")), Qt::LeftButton);
    EXPECT_TRUE(w.lastIsAdd);
    EXPECT_EQ(w.rowCount(), 4);

    w.nextName = QStringLiteral("戊");
    const QRect cell = w.grid()->visualRect(w.model()->index(0, 0));
    // A double click follows a press on the same cell, as with a real mouse.
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(w.lastIsAdd);
    EXPECT_EQ(f.shop.db()
                  .scalar(QStringLiteral("SELECT NAME FROM BASE_TEL ORDER BY ID LIMIT 1"))
                  .toString(),
              QStringLiteral("戊"));
}

TEST(ListEditForm, DeleteAsksFirstAndShowsARefusal)
{
    Fixture f;
    PhoneList w(f.ctx);
    test::ScriptedMessageBoxes boxes;
    // Answers in order: decline the first delete, accept the second, and accept the third, whose
    // removeRow refuses; that makes three questions and then one error box.
    boxes.answers = {false, true, true};
    QTest::mouseClick(w.button(QStringLiteral("删除")), Qt::LeftButton);
    EXPECT_EQ(w.rowCount(), 3);
    QTest::mouseClick(w.button(QStringLiteral("删除")), Qt::LeftButton);
    EXPECT_EQ(w.rowCount(), 2);
    w.failDelete = true;
    QTest::mouseClick(w.button(QStringLiteral("删除")), Qt::LeftButton);
    EXPECT_EQ(w.rowCount(), 2);
    EXPECT_EQ(
        boxes.shown,
        (QStringList{QStringLiteral("ask:是否删除这条记录"), QStringLiteral("ask:是否删除这条记录"),
                     QStringLiteral("ask:是否删除这条记录"), QStringLiteral("error:不能删除")}));
    EXPECT_EQ(boxes.titles.value(0), QStringLiteral("信息提示"));
}

namespace {

// The phone book read through a cursor, as a long list would be.
class LongPhoneList : public TListEditForm
{
public:
    explicit LongPhoneList(UiContext &ctx) : TListEditForm(ctx)
    {
        setWindowTitle(QStringLiteral("常用电话"));
        setColumns({{QStringLiteral("NAME"), QStringLiteral("联系人")},
                    {QStringLiteral("ID"), QStringLiteral("编号"), Format::Integer}});
        addStandardButtons();
        reload();
    }
    qint64 renameId = 0;

protected:
    TableCursor loadRows() override
    {
        // A cursor instead of a table, so the form reads rows in batches rather than all at once.
        return context().db.cursor(QStringLiteral("SELECT ID, NAME FROM BASE_TEL ORDER BY ID"));
    }
    bool openEditor(bool, const Record &current) override
    {
        context().db.change(QStringLiteral("UPDATE BASE_TEL SET NAME = '改' WHERE ID = ?"),
                            {current.value(QStringLiteral("ID"))});
        return true;
    }
    Result<void> removeRow(const Record &) override { return Result<void>::success(); }
};

void addPhones(Database &db, int count)
{
    // The recursive CTE counts i from 1 to count and inserts rows named p1 to p<count>, each with
    // TEL '1'.
    db.exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                           "WHERE i < ?) INSERT INTO BASE_TEL (NAME, TEL) SELECT 'p' || i, "
                           "'1' FROM s"),
            {count});
}

} // namespace

TEST(ListEditForm, AReloadResetsTheGridInOneGo)
{
    Fixture f;
    addPhones(f.shop.db(), 500);
    PhoneList w(f.ctx);
    // The spies start after construction, so they see only the explicit reload, which must be one
    // modelReset with no row insertions or data changes. The 503 rows are 500 added plus the
    // fixture's 3.
    QSignalSpy resets(w.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(w.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(w.model(), &QAbstractItemModel::dataChanged);
    w.reload();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(w.rowCount(), 503);
}

TEST(ListEditForm, ALongListReadsOnAsNeededAndSurvivesAWriteWhileReading)
{
    Fixture f;
    addPhones(f.shop.db(), 1000); // IDs 4..1003
    LongPhoneList w(f.ctx);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // rowCount reports only the rows read so far, which must be fewer than the 1003 in the table.
    EXPECT_LT(w.rowCount(), 1003) << "the whole list was read at once";
    EXPECT_EQ(w.currentRow().value(QStringLiteral("NAME")).toString(), QStringLiteral("甲"));

    // A row beyond what was read is found by reading on.
    ASSERT_TRUE(w.selectKey(600));
    EXPECT_EQ(w.currentRow().value(QStringLiteral("NAME")).toString(), QStringLiteral("p597"));
    EXPECT_LT(w.rowCount(), 1003);

    // Another program writes while our list still has rows to read; our own
    // edit must still go through, and the list comes back on the same row.
    Database other;
    ASSERT_TRUE(other.open(f.shop.db().location()));
    other.insert(QStringLiteral("INSERT INTO BASE_TEL (NAME, TEL) VALUES ('外', '2')"));
    test::ScriptedMessageBoxes boxes;
    QTest::mouseClick(w.button(QStringLiteral("修改")), Qt::LeftButton);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(u'|').toStdString();
    EXPECT_EQ(w.currentRow().value(QStringLiteral("ID")).toInt(), 600);
    EXPECT_EQ(w.currentRow().value(QStringLiteral("NAME")).toString(), QStringLiteral("改"));

    // Export reads the rest of the list.
    const QString file = f.shop.path(QStringLiteral("list.xlsx"));
    ASSERT_TRUE(ExportGridToFile(w.grid(), file, &w));
    const test::XlsxContent x = test::ReadXlsx(file);
    ASSERT_TRUE(x.ok()) << x.error.toStdString();
    // Title row plus 1003 original rows plus 外 make 1005 sheet rows; 外 has ID 1004 and comes last
    // in ID order, with columns NAME then ID.
    EXPECT_EQ(x.rows.size(), 1 + 1004);
    EXPECT_EQ(x.rowTexts(1005), (QStringList{QStringLiteral("外"), QStringLiteral("1004")}));
}
