/*
 * Exercises TableModel over data held either in memory as a Table or in a TempShop database
 * through fillMembers. The tests cover the text and alignment each column Format gives, mapping
 * chosen columns onto a table by name, and dictionary names that are read once until a reset. They
 * also cover a database cursor read in batches as the grid asks, row colours through
 * BackgroundRole, and the QAbstractItemModelTester rules while rows are fetched and the model is
 * reset.
 */
#include "core/dictionary/dictionary.h"
#include "support/temp_shop.h"
#include "ui/widgets/table_model.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using Format = TableModel::Format;

// Table N with `count` rows: ID 1..count, NAME "m<ID>", KIND "1001" for odd IDs.
void fillMembers(Database &db, int count)
{
    db.exec(u"CREATE TABLE N (ID INTEGER PRIMARY KEY, NAME TEXT, KIND TEXT)"_s);
    // A recursive common table expression counts from 1 up to the bound parameter, so one
    // statement fills any number of rows.
    db.exec(u"WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < ?) "
            "INSERT INTO N (ID, NAME, KIND) SELECT i, 'm' || i, "
            "CASE WHEN i % 2 = 1 THEN '1001' ELSE '1002' END FROM s"_s,
            {count});
}

Qt::Alignment horizontal(const QModelIndex &index)
{
    // Only the horizontal bits are kept, so any vertical alignment in the role does not affect the
    // comparison.
    return index.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
}

} // namespace

TEST(TableModel, FormatsEachKindOfColumnAsTheGridShowsIt)
{
    test::TempShop shop;
    const struct
    {
        Format format;
        QVariant value;
        QString text;
        bool right;
    } cases[] = {
        {Format::Text, u"洗剪吹"_s, u"洗剪吹"_s, false},
        {Format::Text, 12.5, u"12.5"_s, false},
        {Format::Money, 1234.5, u"1234.50"_s, true},
        {Format::Money, 0.1 + 0.2, u"0.30"_s, true},
        {Format::Money, u"12.345"_s, u"12.35"_s, true},
        {Format::Money, qint64(-3), u"-3.00"_s, true},
        {Format::Number, 0.1234564, u"0.123456"_s, true}, // a factor to its six places
        {Format::Number, 3.0, u"3"_s, true},
        {Format::Integer, u"42"_s, u"42"_s, true},
        {Format::Flag, 1, u"是"_s, false},
        {Format::Flag, u"1"_s, u"是"_s, false},
        {Format::Flag, 0, u"否"_s, false},
        {Format::Date, u"2026-12-11 09:30:05"_s, u"2026-12-11"_s, false},
        {Format::Date, u"不详"_s, u"不详"_s, false},
        {Format::DateTime, u"2026-12-11 09:30:05"_s, u"2026-12-11 09:30:05"_s, false},
        {Format::DictName, u"1002"_s, u"女"_s, false},
        {Format::DictName, u"9999"_s, QString(), false},
    };
    // All cases share one single-column table, and each case reads back its own row; the extra
    // NULL row is always the last one.
    Table rows({u"V"_s});
    for (const auto &c : cases)
        rows.appendRow({c.value});
    rows.appendRow({QVariant()});

    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        TableModel model;
        model.setDictionary(&shop.db());
        model.setColumns({{u"v"_s, u"值"_s, c.format, 0, Dict::Sex}});
        model.setTable(rows);
        // The case's position in the array, by pointer difference from its start, is its row in
        // the shared table.
        const int row = static_cast<int>(&c - cases);
        EXPECT_EQ(model.index(row, 0).data().toString(), c.text)
            << c.value.toString().toStdString();
        EXPECT_EQ(model.text(row, 0), c.text);
        EXPECT_EQ(horizontal(model.index(row, 0)) == Qt::AlignRight, c.right);
        // A NULL is an empty cell, whatever the format.
        EXPECT_FALSE(model.index(rows.rowCount() - 1, 0).data().isValid());
    }
}

TEST(TableModel, ShowsTheColumnsTheWindowChoosesOrElseTheTablesOwn)
{
    Table rows({u"ID"_s, u"NAME"_s, u"TEL"_s});
    rows.appendRow({1, u"甲"_s, u"110"_s});
    TableModel model;
    model.setTable(rows);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u"NAME"_s);
    EXPECT_EQ(model.index(0, 2).data().toString(), u"110"_s);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // The names tel and name still find the table's TEL and NAME columns. A name the table lacks
    // still makes a column, whose cells hold no value.
    model.setColumns({{u"tel"_s, u"电话"_s}, {u"name"_s, u"联系人"_s}, {u"MISSING"_s, u"备注"_s}});
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), u"电话"_s);
    EXPECT_EQ(model.index(0, 0).data().toString(), u"110"_s);
    EXPECT_EQ(model.index(0, 1).data().toString(), u"甲"_s);
    EXPECT_FALSE(model.index(0, 2).data().isValid());
    // record() keeps every column of the table, not only the shown ones, and a row past the end
    // gives an empty record.
    EXPECT_EQ(model.record(0).value(u"ID"_s).toInt(), 1);
    EXPECT_TRUE(model.record(1).isEmpty());
}

TEST(TableModel, DictionaryNamesAreReadOncePerCategoryAndAgainAfterAReset)
{
    test::TempShop shop;
    Database &db = shop.db();
    fillMembers(db, 600);
    TableModel model;
    model.setDictionary(&db);
    model.setColumns({{u"KIND"_s, u"性别"_s, Format::DictName, 0, Dict::Sex}});
    model.setTable(db.table(u"SELECT * FROM N ORDER BY ID"_s));
    EXPECT_EQ(model.index(0, 0).data().toString(), u"男"_s);

    // Read once for the whole list: a later edit shows only after a reset.
    db.change(u"UPDATE BASE_DICT SET NAME = '先生' WHERE DLB = ? AND BM = '1001'"_s, {Dict::Sex});
    // Rows 598 and 599 are read for the first time only after the dictionary change, yet still
    // show the old names. This shows the names were read once for the whole category, not row by
    // row.
    EXPECT_EQ(model.index(598, 0).data().toString(), u"男"_s);
    EXPECT_EQ(model.index(599, 0).data().toString(), u"女"_s);
    // A new setTable resets the model, and the dictionary is read again.
    model.setTable(db.table(u"SELECT * FROM N ORDER BY ID"_s));
    EXPECT_EQ(model.index(598, 0).data().toString(), u"先生"_s);
}

TEST(TableModel, ACursorShowsItsFirstBatchAndTheRestAsTheGridAsks)
{
    test::TempShop shop;
    Database &db = shop.db();
    fillMembers(db, 100000);
    TableModel model;
    model.setColumns({{u"NAME"_s, u"姓名"_s}, {u"ID"_s, u"编号"_s, Format::Integer}});
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setCursor(db.cursor(u"SELECT * FROM N ORDER BY ID"_s));
    EXPECT_EQ(resets.count(), 1);
    // setCursor reads only the first DefaultBatchSize rows and keeps the cursor open for the rest.
    EXPECT_EQ(model.rowCount(), TableModel::DefaultBatchSize);
    EXPECT_TRUE(model.canFetchMore({}));
    EXPECT_EQ(db.openCursorCount(), 1);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore({});
    ASSERT_EQ(inserted.count(), 1);
    // The rowsInserted arguments are parent, first and last. The range 256 to 511 shows that the
    // first batch, and the one fetched after it, each held 256 rows.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 256);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 511);
    EXPECT_EQ(model.index(511, 0).data().toString(), u"m512"_s);

    // Looking for a row reads on until it turns up.
    EXPECT_EQ(model.findRow(u"ID", 70001), 70000);
    EXPECT_GE(model.rowCount(), 70001);
    EXPECT_LT(model.rowCount(), 70001 + 256);
    // No row holds ID 0, so findRow reads every batch. Afterwards all 100000 rows are in, nothing
    // more can be fetched, and the database reports no open cursor.
    EXPECT_EQ(model.findRow(u"ID", 0), -1);
    EXPECT_EQ(model.rowCount(), 100000);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(db.openCursorCount(), 0);
    EXPECT_EQ(model.index(99999, 1).data().toString(), u"100000"_s);
}

TEST(TableModel, PassesTheItemModelChecksWhileFetchingAndResetting)
{
    test::TempShop shop;
    Database &db = shop.db();
    fillMembers(db, 2000);
    TableModel model;
    model.setBatchSize(300);
    // Fatal reporting stops the test at the first item-model rule the model breaks during the
    // fetches and resets below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setColumns({{u"NAME"_s, u"姓名"_s}, {u"KIND"_s, u"类别"_s}});
    model.setCursor(db.cursor(u"SELECT * FROM N ORDER BY ID"_s));
    while (model.canFetchMore({}))
        model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 2000);
    model.setTable(db.table(u"SELECT * FROM N WHERE ID <= 10"_s));
    EXPECT_EQ(model.rowCount(), 10);
    model.setRowColour([](const Table &, int) { return QColor(Qt::red); });
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(TableModel, RowColourPaintsTheRowsItNames)
{
    Table rows({u"ID"_s, u"YST"_s});
    rows.appendRow({1, u"1001"_s});
    rows.appendRow({2, u"1002"_s});
    TableModel model;
    model.setColumns({{u"ID"_s, u"编号"_s}, {u"YST"_s, u"状态"_s}});
    // Only rows whose YST is 1002 get a colour. An invalid QColor leaves BackgroundRole empty, as
    // row 0 shows.
    model.setRowColour([](const Table &t, int row) {
        return t.value(row, u"YST"_s).toString() == u"1002" ? QColor(Qt::magenta) : QColor();
    });
    model.setTable(rows);
    EXPECT_FALSE(model.index(0, 1).data(Qt::BackgroundRole).isValid());
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(model.index(1, c).data(Qt::BackgroundRole).value<QBrush>().color(),
                  QColor(Qt::magenta));
}
