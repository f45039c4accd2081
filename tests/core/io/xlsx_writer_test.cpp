// Writes workbooks and reads them back from the zip package, so the checks see
// what a spreadsheet program would open.
#include "core/db/database.h"
#include "core/io/xlsx_model_export.h"
#include "core/io/xlsx_writer.h"
#include "support/qt_printers.h"
#include "support/xlsx_content.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace velora {
namespace {

using test::ReadXlsx;
using test::XlsxContent;

// A plain list as a grid would show it: header titles and cell values, where
// an invalid QVariant stands for a null field.
class ListModel : public QAbstractTableModel
{
public:
    // Takes the titles and rows by value and moves them in; each row is a QVariantList read by
    // column position.
    ListModel(QStringList titles, QList<QVariantList> rows)
        : m_titles(std::move(titles)), m_rows(std::move(rows))
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // Any valid parent has no children, so the model stays a flat table and the exporter only
        // sees top-level rows.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_titles.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only DisplayRole carries values, which is the role the export reads cell text from in
        // these tests.
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // QList::value returns an invalid QVariant for a column past the row's end, so a short row
        // reads as nulls rather than going out of range.
        return m_rows.at(index.row()).value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // Only horizontal DisplayRole headers have titles; value() gives an empty string for a
        // section with no title.
        if (role != Qt::DisplayRole || o != Qt::Horizontal)
            return {};
        return m_titles.value(section);
    }

private:
    QStringList m_titles;
    QList<QVariantList> m_rows;
};

// Builds count rows with "K1" to "K<count>" in column 0 and the 1-based number in column 1, e.g. 3
// gives K1/1, K2/2, K3/3; a count of 0 leaves only the two titles.
ListModel numberedRows(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantList{u"K%1"_s.arg(i), i};
    return ListModel({u"卡号"_s, u"序号"_s}, rows);
}

// The column list {2, 0, 3} both reorders and drops model column 1, so sheet column A holds model
// column 2, B holds column 0 and C holds column 3.
TEST(XlsxModelExport, WritesChosenColumnsAsTextWithNullsLeftEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"会员.xlsx"_s);
    // Column 1 (姓名) is hidden in the grid and column 2 is shown first.
    ListModel model(
        {u"卡号"_s, u"姓名"_s, u"余额"_s, u"登记日期"_s},
        {
            {u"0012"_s, u"张三"_s, 0.29, QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5))},
            {u"0013"_s, u"李四"_s, QVariant(), QDate(2026, 1, 2)},
        });

    // Counts callback calls: one per data row and none for the title row, so two rows give 2.
    int progress = 0;
    // MaxRows keeps the row limit out of play here.
    const Result<int> r = ExportModelToXlsx(model, {2, 0, 3}, path, u"Sheet1"_s,
                                            XlsxWriter::MaxRows, [&] { ++progress; });
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(*r, 2);
    EXPECT_EQ(progress, 2);

    const XlsxContent x = ReadXlsx(path);
    ASSERT_TRUE(x.ok()) << x.error.toStdString();
    EXPECT_EQ(x.sheetNames, QStringList{u"Sheet1"_s});
    // Row numbers 1 to 3 are the title row and the two data rows, with no gap.
    EXPECT_EQ(x.rows, (QList<int>{1, 2, 3}));

    // Every value, numbers and dates included, is expected as text: a double in its shortest form,
    // a date-time as yyyy-MM-dd HH:mm:ss, and a plain QDate without a time part.
    const QMap<QString, QString> expected = {
        {u"A1"_s, u"余额"_s}, {u"B1"_s, u"卡号"_s}, {u"C1"_s, u"登记日期"_s},
        {u"A2"_s, u"0.29"_s}, {u"B2"_s, u"0012"_s}, {u"C2"_s, u"2026-12-11 09:30:05"_s},
        {u"A3"_s, u""_s},     {u"B3"_s, u"0013"_s}, {u"C3"_s, u"2026-01-02"_s},
    };
    // Comparing the keys catches both an extra column and a missing cell.
    EXPECT_EQ(x.cells.keys(), expected.keys()) << "hidden column written or gap left";
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(x.text(it.key()), it.value());
        // The "@" number format marks the cell as text, so a spreadsheet program keeps "0012" as
        // typed instead of reading it as 12.
        EXPECT_EQ(x.formatCode(it.key()), u"@"_s);
        EXPECT_NE(x.cells.value(it.key()).type, u"n"_s) << "stored as a number";
    }
    // A3 is still among the keys and carries the text format; only its value is absent.
    EXPECT_FALSE(x.cells.value(u"A3"_s).hasValue) << "null written as a value";
}

// The limit counts the title row: 5 rows with a limit of 3 write the title plus 2 data rows, and a
// limit of 1 writes the title alone.
TEST(XlsxModelExport, StopsAtTheSheetRowLimitCountingTheHeader)
{
    struct Case
    {
        int dataRows;
        int maxSheetRows;
        int expectedDataRows;
    };
    const Case cases[] = {
        {5, 3, 2},            // title row and limit - 1 data rows
        {5, 6, 5},            // exactly fits
        {5, 5, 4}, {5, 1, 0}, // only the title row
        {0, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dataRows << " rows, limit " << c.maxSheetRows);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.xlsx"_s);
        ListModel model = numberedRows(c.dataRows);
        int progress = 0;
        const Result<int> r = ExportModelToXlsx(model, {0, 1}, path, u"Sheet1"_s, c.maxSheetRows,
                                                [&] { ++progress; });
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(*r, c.expectedDataRows);
        EXPECT_EQ(progress, c.expectedDataRows);
        const XlsxContent x = ReadXlsx(path);
        ASSERT_TRUE(x.ok()) << x.error.toStdString();
        // The +1 is the title row, which is written even when no data row fits.
        EXPECT_EQ(x.rows.size(), c.expectedDataRows + 1);
        EXPECT_EQ(x.text(u"A1"_s), u"卡号"_s);
        const QString last = u"A%1"_s.arg(c.expectedDataRows + 1);
        // With no data rows the last filled cell in column A is A1, the title itself.
        EXPECT_EQ(x.text(last), c.expectedDataRows ? u"K%1"_s.arg(c.expectedDataRows) : u"卡号"_s);
    }
}

// A query model hands out its rows in batches; the export must not stop at the
// first batch, and SQL NULL must come out as an empty cell.
TEST(XlsxModelExport, FetchesEveryRowOfAQueryModel)
{
    QTemporaryDir dir;
    Database db;
    ASSERT_TRUE(db.open(dir.filePath(u"list.db"_s)));
    QSqlQueryModel model;
    model.setQuery(
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
        "SELECT i AS NO, CASE WHEN i % 2 = 0 THEN NULL ELSE 'x' || i END AS NOTE FROM n"_s,
        db.connection());
    ASSERT_FALSE(model.lastError().isValid()) << model.lastError().text().toStdString();
    // Guards the premise: a model that had already fetched all 600 rows would not show whether the
    // export fetches further batches.
    ASSERT_LT(model.rowCount(), 600) << "the model is expected to fetch lazily";

    const QString path = dir.filePath(u"q.xlsx"_s);
    const Result<int> r = ExportModelToXlsx(model, {0, 1}, path);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(*r, 600);
    EXPECT_EQ(FetchAllRows(model), 600);

    const XlsxContent x = ReadXlsx(path);
    ASSERT_TRUE(x.ok()) << x.error.toStdString();
    // 601 is the title row plus the 600 query rows.
    EXPECT_EQ(x.rows.size(), 601);
    EXPECT_EQ(x.text(u"A1"_s), u"NO"_s);
    EXPECT_EQ(x.text(u"A601"_s), u"600"_s);
    // Sheet row n holds query row i = n - 1; row 600 holds i = 599, odd, so 'x599', and row 601
    // holds i = 600, even, so NULL, written as a text-formatted cell with no value.
    EXPECT_EQ(x.text(u"B600"_s), u"x599"_s);
    EXPECT_FALSE(x.cells.value(u"B601"_s).hasValue);
    EXPECT_EQ(x.formatCode(u"B601"_s), u"@"_s);
}

TEST(XlsxModelExport, ReportsWhyTheFileCouldNotBeWritten)
{
    QTemporaryDir dir;
    ListModel model = numberedRows(2);
    // The parent folder does not exist and the export is expected not to create it, so saving
    // fails.
    const QString path = dir.filePath(u"missing-folder/a.xlsx"_s);
    const Result<int> r = ExportModelToXlsx(model, {0}, path);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message.contains(u"无法保存文件"_s)) << r.message.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(XlsxWriter, RefusesAnInvalidSheetNameWithoutLeavingAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.xlsx"_s);
    // A sheet name with '/' is refused when the writer is built, so it never opens a file.
    XlsxWriter out(path, u"a/b"_s);
    EXPECT_FALSE(out.isOpen());
    out.writeText(0, 0, u"x"_s); // ignored, must not crash
    // close() still reports the refusal, and the message names the rejected sheet.
    const Result<void> st = out.close();
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(st.message.contains(u"a/b"_s)) << st.message.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(XlsxWriter, CutsTextLongerThanACellHoldsInsteadOfFailing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.xlsx"_s);
    {
        // The writer lives in its own scope so it is closed and gone before the file is read back.
        XlsxWriter out(path, u"备注"_s);
        ASSERT_TRUE(out.isOpen());
        out.writeText(0, 0, QString(40000, u'长'));
        out.writeText(0, 1, u"后面"_s);
        const Result<void> st = out.close();
        ASSERT_TRUE(st.ok()) << st.message.toStdString();
    }
    const XlsxContent x = ReadXlsx(path);
    ASSERT_TRUE(x.ok()) << x.error.toStdString();
    EXPECT_EQ(x.sheetNames, QStringList{u"备注"_s});
    // 40000 characters come back as 32767, the most an xlsx cell holds, and the next cell is still
    // written.
    EXPECT_EQ(x.text(u"A1"_s).size(), 32767);
    EXPECT_EQ(x.text(u"B1"_s), u"后面"_s);
}

} // namespace
} // namespace velora
