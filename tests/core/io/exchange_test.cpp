// Master data exchanged with workbooks: the readers behind import (.xls and
// .xlsx), export to .xlsx, and import with its skipping and refusals. Fixture
// workbooks are written by the tests themselves (support/spreadsheet_fixtures).
#include "core/base/password_hash.h"
#include "core/db/database.h"
#include "core/io/exchange_kind.h"
#include "core/io/spreadsheet_reader.h"
#include "core/io/table_exchange.h"
#include "core/io/xlsx_reader.h"
#include "core/money/money.h"
#include "support/hostile_files.h"
#include "support/qt_printers.h"
#include "support/spreadsheet_fixtures.h"
#include "support/temp_shop.h"
#include "support/xlsx_content.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace velora {
namespace {

using test::FixtureSheet;
using test::TempShop;

// Builds a local QDateTime from a date and an optional time, which defaults to midnight. The same
// helper gives both the cell values written into fixtures and the values the reads are compared
// against, so both sides are built from the same parts.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// The formats a shop's workbook may come in.
enum class Format { XlsxShared, XlsxInline, Xls };

// Gives the label that SCOPED_TRACE prints, so a failure says which workbook writer produced the
// file. The final return covers a value outside the three enumerators, which the switch does not
// list.
const char *formatName(Format f)
{
    switch (f) {
    case Format::XlsxShared:
        return "xlsx with shared strings";
    case Format::XlsxInline:
        return "xlsx with inline strings";
    case Format::Xls:
        return "xls";
    }
    return "";
}

// Lists each Format once, so a loop over it runs a case against all three ways a shop's workbook
// may be stored.
constexpr Format kFormats[] = {Format::XlsxShared, Format::XlsxInline, Format::Xls};

// Writes the sheets into dir under a new name and returns the path. The static serial keeps
// growing across every call in the process: the first call gives book1.xlsx and a second Xls call
// gives book2.xls. So workbooks written into one directory never replace each other. A failed
// write only records a test failure and the path is still returned, so the caller's read then
// fails as well.
QString writeWorkbook(const QTemporaryDir &dir, Format format, const QList<FixtureSheet> &sheets)
{
    static int serial = 0;
    const bool xls = format == Format::Xls;
    // Only Format::Xls gets the .xls extension. Both xlsx variants get .xlsx and differ only in
    // how their strings are stored.
    const QString path = dir.filePath(u"book%1.%2"_s.arg(++serial).arg(xls ? u"xls"_s : u"xlsx"_s));
    // The xlsx writer is told whether text goes into the shared-string table or inline in each
    // cell. The xls writer takes no such choice.
    const bool ok =
        xls ? test::WriteXlsFixture(path, sheets)
            : test::WriteXlsxFixture(path, sheets,
                                     format == Format::XlsxInline ? test::XlsxStrings::Inline
                                                                  : test::XlsxStrings::Shared);
    EXPECT_TRUE(ok) << "fixture not written: " << path.toStdString();
    return path;
}

// Shows a null as ∅, so a null column and an empty string give different lines when snapshots are
// compared.
QString text(const QVariant &v)
{
    return v.isNull() ? u"∅"_s : v.toString();
}

// Every column of every row, in ID order, one line per row.
QStringList wholeTable(Database &db, const QString &table)
{
    // Reads SELECT * ordered by ID, so the snapshot holds every column, including those no
    // exchange carries. Comparing two snapshots therefore catches any change to any stored row.
    QStringList lines;
    QSqlQuery q = db.exec(u"SELECT * FROM %1 ORDER BY ID"_s.arg(table));
    while (q.next()) {
        QStringList fields;
        // The column count is taken from each row's record and joined with '|', one line per row.
        for (int i = 0; i < q.record().count(); ++i)
            fields << text(q.value(i));
        lines << fields.join(u'|');
    }
    return lines;
}

// The exchanged columns of every row, by key.
QStringList exchangedRows(Database &db, const ExchangeKind &kind)
{
    // Selects only the columns the kind exchanges, ordered by its key column rather than by ID.
    // After a delete and a re-import the IDs change, so only this view can be compared across a
    // round trip.
    QStringList columns;
    for (const ExchangeColumn &c : kind.columns)
        columns << c.column;
    QStringList lines;
    QSqlQuery q = db.exec(
        u"SELECT %1 FROM %2 ORDER BY %3"_s.arg(columns.join(u", "_s), kind.table, kind.keyColumn));
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < columns.size(); ++i)
            fields << text(q.value(i));
        lines << fields.join(u'|');
    }
    return lines;
}

// Looks a row up by its BM column whatever the kind's key column is. The returned Record is empty
// when no row matches, which callers check with isEmpty().
Record rowByKey(Database &db, const QString &table, const QString &key)
{
    return db.row(u"SELECT * FROM %1 WHERE BM = ?"_s.arg(table), {key});
}

int rowCount(Database &db, const QString &table)
{
    // COUNT(*) of the whole table, converted to int.
    return db.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(table)).toInt();
}

void addServiceItem(Database &db, const QString &code, const QString &name, double price)
{
    // Each service item is stored enabled (FZT 1) with a fixed creation time. The table snapshots
    // taken before and after an import therefore hold known values.
    db.exec(u"INSERT INTO BASE_FW (BM, NAME, FJG, FZT, MDATE) VALUES (?, ?, ?, 1, ?)"_s,
            {code, name, price, u"2026-01-02 03:04:05"_s});
}

// ---------------------------------------------------------------------------

TEST(ExchangeFileName, IsBaseNameAndTimeStampInPlainNumbers)
{
    // The time stamp is year_month_day_ followed by hour, minute and second as plain numbers, with
    // no padding and no separator. 09:30:05 becomes "9305" and 13:04:59 becomes "13459".
    EXPECT_EQ(ExchangeFileName(u"服务资料"_s, at(2026, 12, 11, 9, 30, 5)),
              u"服务资料2026_12_11_9305.xlsx"_s);
    EXPECT_EQ(ExchangeFileName(u"产品资料"_s, at(2027, 1, 2, 13, 4, 59)),
              u"产品资料2027_1_2_13459.xlsx"_s);
}

// A number with no fraction loses its decimals: 1001.0 gives "1001", and a 13-digit bar code gives
// its digits without an exponent. 0.1 + 0.2 is not exactly 0.3 as a double, yet it gives "0.3". A
// boolean gives "1", text is trimmed, a date and time gives yyyy-MM-dd HH:mm:ss, and an empty cell
// gives a null QString.
TEST(ExchangeCellText, GivesTextColumnsNumbersWithoutDecimalsAndTrimmedText)
{
    struct Case
    {
        SheetCell cell;
        QString expected;
    };
    const Case cases[] = {
        {SheetCell::fromNumber(1001.0), u"1001"_s},
        {SheetCell::fromNumber(6901234567890.0),
         u"6901234567890"_s}, // a bar code typed as a number
        {SheetCell::fromNumber(-7), u"-7"_s},
        {SheetCell::fromNumber(12.5), u"12.5"_s},
        {SheetCell::fromNumber(0.1 + 0.2), u"0.3"_s},
        {SheetCell::fromBoolean(true), u"1"_s},
        {SheetCell::fromText(u"  L1 "_s), u"L1"_s},
        {SheetCell::fromDateTime(at(2026, 12, 11, 9, 30, 5)), u"2026-12-11 09:30:05"_s},
        {SheetCell(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExchangeCellText(c.cell), c.expected);
}

// The integer part of a serial counts days and the fraction is the time of day. For example,
// 0.39589120370370373 × 86400 is about 34205 seconds, which is 9:30:05. With the second argument
// true, the 1904 system applies and serial 0 is 1 January 1904. A negative serial gives an invalid
// QDateTime.
TEST(SpreadsheetSerialToDateTime, CountsDaysFromTheWorkbookEpoch)
{
    EXPECT_EQ(SpreadsheetSerialToDateTime(1), at(1900, 1, 1));
    // Serial 60 is the 29 February 1900 the 1900 system counts; 61 is 1 March.
    EXPECT_EQ(SpreadsheetSerialToDateTime(61), at(1900, 3, 1));
    EXPECT_EQ(SpreadsheetSerialToDateTime(46367.39589120370370373), at(2026, 12, 11, 9, 30, 5));
    EXPECT_EQ(SpreadsheetSerialToDateTime(0, true), at(1904, 1, 1));
    EXPECT_FALSE(SpreadsheetSerialToDateTime(-1).isValid());
}

// ---------------------------------------------------------------------------

TEST(SpreadsheetReader, ReadsTheNamedSheetWithItsCellTypesInEveryFormat)
{
    // A null QVariant in a fixture row stands for a cell left empty.
    const QVariant none;
    // The first sheet is a decoy named Sheet1, and the wanted sheet is stored as "SHEET2" but
    // asked for as "sheet2". The sheet name is therefore matched ignoring case and returned as
    // stored. The empty third row is left out of the result.
    const QList<FixtureSheet> sheets = {
        {u"Sheet1"_s, {{u"不是这张表"_s, 1.0}}},
        {u"SHEET2"_s,
         {
             {u"编码"_s, u"数"_s, u"是否"_s, u"日期"_s},
             {u"0012"_s, 12.5, true, at(2026, 12, 11, 9, 30, 5)},
             {},
             {none, u"乙"_s, none, none, 7},
         }},
    };
    // Each format gets its own temporary directory and a fresh workbook with the same content.
    for (Format format : kFormats) {
        SCOPED_TRACE(formatName(format));
        QTemporaryDir dir;
        const Result<SheetData> r =
            ReadSpreadsheetSheet(writeWorkbook(dir, format, sheets), u"sheet2"_s);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(r->name, u"SHEET2"_s);
        ASSERT_EQ(r->rows.size(), 3);
        // number is the sheet's 1-based row number, not the position in rows. The skipped empty
        // row shows as the jump from 2 to 4.
        EXPECT_EQ(r->rows.at(0).number, 1);
        EXPECT_EQ(r->rows.at(1).number, 2);
        EXPECT_EQ(r->rows.at(2).number, 4);

        // Header text must come through as plain characters even when the writer stores it in a
        // form the reader must take apart, as the failure message says.
        EXPECT_EQ(r->rows.at(0).cell(0).text, u"编码"_s) << "rich text or phonetic guide misread";
        EXPECT_EQ(r->rows.at(0).cell(3).text, u"日期"_s);

        // The code "0012" must stay text with its leading zeros, while 12.5 stays a number. The
        // boolean and the date keep their own kinds.
        const SheetRow &row2 = r->rows.at(1);
        EXPECT_EQ(row2.cell(0).kind, SheetCell::Kind::Text);
        EXPECT_EQ(row2.cell(0).text, u"0012"_s);
        EXPECT_EQ(row2.cell(1).kind, SheetCell::Kind::Number);
        EXPECT_EQ(row2.cell(1).number, 12.5);
        // For xls only the value of the boolean cell is checked, not its kind.
        if (format == Format::Xls) {
            // libfreexl hands boolean cells out as the number they hold.
            EXPECT_EQ(row2.cell(2).number, 1);
        } else {
            EXPECT_EQ(row2.cell(2).kind, SheetCell::Kind::Boolean);
            EXPECT_EQ(row2.cell(2).number, 1);
        }
        EXPECT_EQ(row2.cell(3).kind, SheetCell::Kind::DateTime);
        EXPECT_EQ(row2.cell(3).dateTime, at(2026, 12, 11, 9, 30, 5));

        // The fourth sheet row has its first column empty and a number in column E. cell(0) is
        // Empty, and so is any index the row does not hold.
        const SheetRow &row4 = r->rows.at(2);
        EXPECT_EQ(row4.cell(0).kind, SheetCell::Kind::Empty);
        EXPECT_EQ(row4.cell(1).text, u"乙"_s);
        EXPECT_EQ(row4.cell(4).kind, SheetCell::Kind::Number);
        EXPECT_EQ(row4.cell(4).number, 7);
    }
}

TEST(SpreadsheetReader, RefusesWhatItCannotReadWithAReason)
{
    QTemporaryDir dir;
    // Writes raw bytes under a name in dir, for files whose content does not match their
    // extension.
    auto file = [&dir](const QString &name, const QByteArray &content) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    };
    // Writes a real zip archive with the given entries, for files that unpack but are not
    // workbooks.
    auto zip = [&dir](const QString &name, const QList<QPair<QString, QByteArray>> &entries) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(test::WriteZipFixture(path, entries));
        return path;
    };
    // A readable workbook whose only sheet is not sheet2.
    const QList<FixtureSheet> otherSheet = {{u"Sheet1"_s, {{u"编码"_s}, {u"L1"_s}}}};
    // A good workbook whose bytes are read here so that the cut-off case can keep just the first
    // half of them.
    const QString good =
        writeWorkbook(dir, Format::XlsxShared, {{u"sheet2"_s, {{u"编码"_s}, {u"L1"_s}}}});
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = goodFile.readAll();

    const QString notWorkbook = u"文件不是Excel工作簿（.xls或.xlsx格式）"_s;
    const QString noSheet = u"文件中没有名为“sheet2”的工作表"_s;
    struct Case
    {
        const char *what;
        QString path;
        QString expected; // the message, or its beginning when it ends in a detail
    };
    // The missing-file message goes on with a detail after its colon, hence the prefix match. In
    // the broken-XML case, workbook.xml and its relationships point rId1 at worksheets/s.xml, and
    // that XML stops inside a row.
    const Case cases[] = {
        {"missing file", dir.filePath(u"none.xlsx"_s), u"无法打开文件："_s},
        {"text saved as .xlsx", file(u"list.xlsx"_s, "编码,名称\nL1,洗发\n"), notWorkbook},
        {"zip that is no workbook", zip(u"a.xlsx"_s, {{u"readme.txt"_s, "hello"}}), notWorkbook},
        {"cut-off xlsx", file(u"cut.xlsx"_s, goodBytes.left(goodBytes.size() / 2)), notWorkbook},
        {"compound document that is no workbook",
         file(u"cfb.xls"_s,
              QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(1000, '\0')),
         notWorkbook},
        {"xlsx without sheet2", writeWorkbook(dir, Format::XlsxShared, otherSheet), noSheet},
        {"xls without sheet2", writeWorkbook(dir, Format::Xls, otherSheet), noSheet},
        {"xlsx whose sheet is broken XML",
         zip(u"broken.xlsx"_s,
             {{u"xl/workbook.xml"_s,
               "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "relationships\"><sheets><sheet name=\"sheet2\" "
               "r:id=\"rId1\"/></sheets></workbook>"},
              {u"xl/_rels/workbook.xml.rels"_s,
               "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
               "Target=\"worksheets/s.xml\"/></Relationships>"},
              {u"xl/worksheets/s.xml"_s, "<worksheet><sheetData><row r=\"1\"><c r=\"A1\">"}}),
         u"Excel文件已损坏，无法读取"_s},
    };
    // Every case asks for sheet2. It must fail, and its message must begin with the expected text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Result<SheetData> r = ReadSpreadsheetSheet(c.path, u"sheet2"_s);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.message.startsWith(c.expected)) << r.message.toStdString();
    }
}

// Files built to exhaust the reader: each must be refused at once, with the
// message naming what it broke, instead of crashing or eating the memory.
TEST(SpreadsheetReader, RefusesHostileFilesQuicklyNamingTheLimit)
{
    QTemporaryDir dir;
    // Runs a fixture writer on a path in dir, checks that it succeeded and returns the path.
    auto built = [&dir](const QString &name, const std::function<bool(const QString &)> &write) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(write(path)) << name.toStdString();
        return path;
    };
    // Small limits of 1 MB unpacked and 1000 cells. Cases that give {} use the default
    // SheetLimits.
    SheetLimits small;
    small.maxUnpackedBytes = 1024 * 1024;
    small.maxCells = 1000;
    struct Case
    {
        const char *what;
        QString path;
        SheetLimits limits;
        QString expected;
    };
    // Each message names the limit it hit. The nesting case names the part and the 32 levels
    // allowed. Column ZZZ is column 26·676 + 26·26 + 26 = 18278, past the 16384 columns allowed.
    // The unpacked size of 3 MB is past the 1 MB limit, 1001 cells is past the 1000 allowed, and
    // the xls file's stated row count is past 65536.
    const Case cases[] = {
        {"100 000 nested rich-text runs",
         built(u"deep.xlsx"_s,
               [](const QString &p) { return test::WriteDeeplyNestedXlsx(p, 100000); }),
         {},
         u"Excel文件已损坏，无法读取（xl/sharedStrings.xml：文本嵌套超过32层）"_s},
        {"one cell in column ZZZ on 50 000 rows",
         built(u"zzz.xlsx"_s,
               [](const QString &p) { return test::WriteFarColumnXlsx(p, u"ZZZ"_s, 50000); }),
         {},
         u"Excel文件过大，无法读取（超过16384列）"_s},
        {"a row beyond the format's last",
         built(u"row.xlsx"_s,
               [](const QString &p) {
                   // A row numbered 2147483647 is followed by a row without an r attribute, which
                   // would come after it. That row falls beyond the 1048576 rows allowed.
                   return test::WriteZipFixture(
                       p, {{u"xl/workbook.xml"_s,
                            "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/"
                            "2006/relationships\"><sheets><sheet name=\"sheet2\" "
                            "r:id=\"rId1\"/></sheets></workbook>"},
                           {u"xl/_rels/workbook.xml.rels"_s,
                            "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
                            "Target=\"worksheets/s.xml\"/></Relationships>"},
                           {u"xl/worksheets/s.xml"_s,
                            "<worksheet><sheetData><row r=\"2147483647\"/><row/>"
                            "</sheetData></worksheet>"}});
               }),
         {},
         u"Excel文件过大，无法读取（超过1048576行）"_s},
        {"sheet unpacking past the limit",
         built(u"bomb.xlsx"_s,
               [](const QString &p) { return test::WriteZipBombXlsx(p, 3 * 1024 * 1024); }),
         small, u"Excel文件过大，无法读取（解压后超过1 MB）"_s},
        {"more cells than the limit",
         built(u"cells.xlsx"_s,
               [](const QString &p) { return test::WriteFarColumnXlsx(p, u"B"_s, 1001); }),
         small, u"Excel文件过大，无法读取（超过1000个单元格）"_s},
        {"xls claiming 1.86 billion rows",
         built(u"forged.xls"_s,
               [](const QString &p) { return test::WriteForgedRowCountXls(p, 1860000000u); }),
         {},
         u"Excel文件过大，无法读取（超过65536行）"_s},
    };
    // Every case is read with its own limits and timed. It must fail within five seconds with
    // exactly the expected message.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer timer;
        timer.start();
        const Result<SheetData> r = ReadSpreadsheetSheet(c.path, u"sheet2"_s, c.limits);
        EXPECT_LT(timer.elapsed(), 5000);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.message, c.expected);
    }
}

// A note far to the right costs one cell, not one per column before it; the
// last column of the format and the limits themselves are still accepted.
TEST(SpreadsheetReader, ReadsSparseRowsUpToTheLimits)
{
    QTemporaryDir dir;
    const QString far = dir.filePath(u"far.xlsx"_s);
    // 20000 rows, each with one value in XFD, the last column (index 16383). The row still stores
    // a single cell, and cell(16382) before it reads as Empty.
    ASSERT_TRUE(test::WriteFarColumnXlsx(far, u"XFD"_s, 20000));
    const Result<SheetData> r = ReadSpreadsheetSheet(far, u"sheet2"_s);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    ASSERT_EQ(r->rows.size(), 20000);
    EXPECT_EQ(r->rows.constLast().number, 20000);
    EXPECT_EQ(r->rows.constLast().cells.size(), 1);
    EXPECT_EQ(r->rows.constLast().cell(16383).number, 1);
    EXPECT_EQ(r->rows.constLast().cell(16382).kind, SheetCell::Kind::Empty);

    // These are the limits used by the refusal cases above. Exactly 1000 cells passes where 1001
    // was refused, and 900 KB unpacked passes under the 1 MB limit.
    SheetLimits limits;
    limits.maxUnpackedBytes = 1024 * 1024;
    limits.maxCells = 1000;
    const QString atLimit = dir.filePath(u"limit.xlsx"_s);
    ASSERT_TRUE(test::WriteFarColumnXlsx(atLimit, u"B"_s, 1000));
    EXPECT_TRUE(ReadSpreadsheetSheet(atLimit, u"sheet2"_s, limits).ok());
    const QString bigButUnderLimit = dir.filePath(u"big.xlsx"_s);
    ASSERT_TRUE(test::WriteZipBombXlsx(bigButUnderLimit, 900 * 1024));
    EXPECT_TRUE(ReadSpreadsheetSheet(bigButUnderLimit, u"sheet2"_s, limits).ok());
}

// ---------------------------------------------------------------------------

TEST(TableExchange, ExportWritesSheet2WithTheHeadersAndNaturalCellTypes)
{
    TempShop shop;
    Database &db = shop.db();
    // One product with the code "0012", a cost of 12.5, a shelf life of 24 and supplier G01. Its
    // bar code and commission method are not set.
    db.exec(u"INSERT INTO BASE_CP (BM, NAME, FCB, FZT, MDATE, FBZQ, FGHS) "
            "VALUES ('0012', '洗发水', 12.5, 1, '2026-12-11 09:30:05', 24, 'G01')"_s);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"产品.xlsx"_s);

    // The result holds the number of data rows written, here 1.
    const Result<int> r = ExportTable(db, ProductExchange(), path);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(*r, 1);

    // Parses the written workbook back into cells by reference, for example "A2".
    const test::XlsxContent x = test::ReadXlsx(path);
    ASSERT_TRUE(x.ok()) << x.error.toStdString();
    // The export writes a single sheet, and it carries the name the import looks for.
    EXPECT_EQ(x.sheetNames, QStringList{u"sheet2"_s});
    // Nineteen headers in a fixed order, which fixes the letters used below. A is the code, G the
    // cost, J enabled, M the creation date, O the commission method, P the supplier and Q the
    // shelf life.
    EXPECT_EQ(x.rowTexts(1),
              (QStringList{u"编码"_s, u"名称"_s, u"条码"_s, u"简拼"_s, u"产品类别"_s, u"计量单位"_s,
                           u"成本"_s, u"价格"_s, u"备注"_s, u"产品是否启用"_s, u"产品是否打折"_s,
                           u"产品是否积分"_s, u"建立日期"_s, u"提成金额"_s, u"提成方式"_s,
                           u"供货商编码"_s, u"产品保质期（月）"_s, u"库存上限"_s, u"库存下限"_s}));
    // Only the header row and the one data row exist in the sheet.
    EXPECT_EQ(x.rows, (QList<int>{1, 2}));
    // The code keeps its leading zeros as a text cell; amounts are numbers.
    EXPECT_EQ(x.text(u"A2"_s), u"0012"_s);
    // Number format "@" marks A2 as a text cell, which keeps "0012" from being read back as 12.
    EXPECT_EQ(x.formatCode(u"A2"_s), u"@"_s);
    EXPECT_EQ(x.text(u"G2"_s), u"12.5"_s);
    // A numeric cell has either no type attribute or type "n".
    EXPECT_TRUE(x.cells.value(u"G2"_s).type.isEmpty() || x.cells.value(u"G2"_s).type == u"n"_s);
    EXPECT_EQ(x.text(u"J2"_s), u"1"_s);
    EXPECT_EQ(x.text(u"M2"_s), u"2026-12-11 09:30:05"_s);
    // TC_TYPE was not inserted, and the sheet names the method as 无提成. That is the text the
    // commission test below expects for method 0.
    EXPECT_EQ(x.text(u"O2"_s), u"无提成"_s);
    EXPECT_EQ(x.text(u"P2"_s), u"G01"_s);
    EXPECT_EQ(x.text(u"Q2"_s), u"24"_s);
    // A null column leaves the cell without a value instead of writing an empty string.
    EXPECT_FALSE(x.cells.value(u"C2"_s).hasValue) << "a null bar code written as a value";
}

// Fills a kind's table with rows that use every column, plus one with only
// its key, so that the round trip shows each type and each null.
void fillEveryColumn(Database &db, const ExchangeKind &kind)
{
    // Rows 1 to 3 set every column and row 4 sets only its key. Text keys are "01" to "04", and
    // other text is "<column>值<i>". A real is i·1.5 + 0.01, so row 2 gives 3.01. A date for row 3
    // is "2026-03-13 08:03:03". The commission method is i, so it runs from 1 to 3.
    for (int i = 1; i <= 4; ++i) {
        QStringList columns;
        QVariantList values;
        for (const ExchangeColumn &c : kind.columns) {
            const bool key = c.column == kind.keyColumn;
            // On row 4 every non-key column is left out, so it keeps its table default or null.
            if (i == 4 && !key)
                continue;
            columns << c.column;
            switch (c.type) {
            case ExchangeColumn::Type::Text:
                values << (key ? u"0%1"_s.arg(i) : u"%1值%2"_s.arg(c.column).arg(i));
                break;
            case ExchangeColumn::Type::Int:
                values << i;
                break;
            case ExchangeColumn::Type::Real:
                values << i * 1.5 + 0.01;
                break;
            case ExchangeColumn::Type::DateTime:
                values << u"2026-0%1-1%1 08:0%1:0%1"_s.arg(i);
                break;
            case ExchangeColumn::Type::Password:
                values << PasswordHash::make(u"pw%1"_s.arg(i));
                break;
            case ExchangeColumn::Type::CommissionMethod:
                values << i;
                break;
            }
        }
        // One placeholder per chosen column. The table and column names are formatted into the SQL
        // and the values are bound.
        QStringList marks;
        for (int k = 0; k < columns.size(); ++k)
            marks << u"?"_s;
        db.exec(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(kind.table, columns.join(u','),
                                                         marks.join(u',')),
                values);
    }
}

TEST(TableExchange, ExportThenImportRefillsAnEmptyTableWithTheSameValues)
{
    const std::pair<const char *, const ExchangeKind *> kinds[] = {
        {"service items", &ServiceItemExchange()},
        {"products", &ProductExchange()},
        {"members", &MemberExchange()},
    };
    // Each kind runs in a fresh shop, so the rows of one kind never meet another's.
    for (const auto &[name, kind] : kinds) {
        SCOPED_TRACE(name);
        TempShop shop;
        Database &db = shop.db();
        fillEveryColumn(db, *kind);
        const QStringList before = exchangedRows(db, *kind);
        ASSERT_EQ(before.size(), 4);

        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.xlsx"_s);
        // Export reports its progress once per row, so four rows give four calls, ending with (4,
        // 4).
        QList<std::pair<int, int>> exportSteps;
        const Result<int> exported = ExportTable(db, *kind, path, [&](int done, int total) {
            exportSteps << std::pair{done, total};
        });
        ASSERT_TRUE(exported.ok()) << exported.message.toStdString();
        EXPECT_EQ(*exported, 4);
        ASSERT_EQ(exportSteps.size(), 4);
        EXPECT_EQ(exportSteps.last(), (std::pair{4, 4}));

        // The table is emptied, so every sheet row is new and must be added.
        db.exec(u"DELETE FROM %1"_s.arg(kind->table));
        int lastDone = 0;
        // Import reports the same total of 4 on every call, and its last done value is 4.
        const Result<ImportCounts> imported =
            ImportTable(db, *kind, path, [&](int done, int total) {
                EXPECT_EQ(total, 4);
                lastDone = done;
            });
        ASSERT_TRUE(imported.ok()) << imported.message.toStdString();
        EXPECT_EQ(imported->added, 4);
        EXPECT_EQ(imported->skipped, 0);
        EXPECT_EQ(lastDone, 4);
        // The exchanged values come back the same, including reals, dates, password hashes and the
        // nulls of row 4.
        EXPECT_EQ(exchangedRows(db, *kind), before);
    }
}

// Service items and products keep their commission method and amount through
// an export and an import; the sheet names the method as the item screens do.
TEST(TableExchange, CommissionMethodAndAmountSurviveExportAndImport)
{
    const std::pair<const char *, const ExchangeKind *> kinds[] = {
        {"service items", &ServiceItemExchange()},
        {"products", &ProductExchange()},
    };
    // Methods 0 to 3 with the amounts stored and the words the sheet must show for each.
    const struct
    {
        const char *code;
        int method;
        double amount;
        const char16_t *sheetText;
    } items[] = {
        {"T0", 0, 0, u"无提成"},
        {"T1", 1, 5, u"固定提成"},
        {"T2", 2, 10, u"按价格提成比率"},
        {"T3", 3, 12.5, u"扣除成本后提成比率"},
    };
    for (const auto &[name, kind] : kinds) {
        SCOPED_TRACE(name);
        TempShop shop;
        Database &db = shop.db();
        for (const auto &i : items) {
            db.exec(u"INSERT INTO %1 (BM, NAME, TC_TYPE, TCJE) VALUES (?, '项目', ?, ?)"_s.arg(
                        kind->table),
                    {QString::fromLatin1(i.code), i.method, i.amount});
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.xlsx"_s);
        ASSERT_TRUE(ExportTable(db, *kind, path).ok());

        const test::XlsxContent x = test::ReadXlsx(path);
        ASSERT_TRUE(x.ok()) << x.error.toStdString();
        // The method column is found by its header text, not by a letter, because the two kinds do
        // not lay out their columns the same way.
        const qsizetype methodColumn = x.rowTexts(1).indexOf(u"提成方式"_s);
        ASSERT_GE(methodColumn, 0) << "no method column in the sheet";
        // Sheet row r + 2 holds items[r], since the data starts on row 2 and the codes T0 to T3
        // are in order.
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(x.rowTexts(r + 2).value(methodColumn), QString::fromUtf16(items[r].sheetText))
                << items[r].code;
        }

        db.exec(u"DELETE FROM %1"_s.arg(kind->table));
        const Result<ImportCounts> imported = ImportTable(db, *kind, path);
        ASSERT_TRUE(imported.ok()) << imported.message.toStdString();
        EXPECT_EQ(imported->added, 4);
        // No row counts as a fixed commission, because each row carries its own method.
        EXPECT_EQ(imported->fixedCommission, 0);
        for (const auto &i : items) {
            const Record r = rowByKey(db, kind->table, QString::fromLatin1(i.code));
            EXPECT_EQ(r.value(u"TC_TYPE"_s).toInt(), i.method) << i.code;
            EXPECT_EQ(r.value(u"TCJE"_s).toDouble(), i.amount) << i.code;
        }
    }
}

// A sheet that gives a commission amount and no method (written before the
// method was exchanged, or typed by hand) brings the item in with a fixed
// commission, and the counts say how many.
TEST(TableExchange, AnAmountWithoutAMethodComesInAsFixedCommission)
{
    const QVariant none;
    // With no method column, a non-zero amount gives method 1 and is counted, while a zero or
    // empty amount gives 0. With a method column, an empty or blank method with an amount also
    // gives 1 and is counted. A stated method is kept, whether given as its name, its code, the
    // dictionary's name or code text. F1 and F2 make up the count of 2.
    const struct
    {
        const char *what;
        QList<QVariantList> rows;
        QList<std::pair<QString, int>> expected; // code → method
        int fixed;
    } cases[] = {
        {"no method column",
         {
             {u"编码"_s, u"名称"_s, u"提成金额"_s},
             {u"F1"_s, u"洗剪吹"_s, 5},
             {u"F2"_s, u"烫发"_s, u"12.5"_s},
             {u"F3"_s, u"剪发"_s, 0},
             {u"F4"_s, u"染发"_s, none},
         },
         {{u"F1"_s, 1}, {u"F2"_s, 1}, {u"F3"_s, 0}, {u"F4"_s, 0}},
         2},
        {"methods given, some empty",
         {
             {u"编码"_s, u"名称"_s, u"提成方式"_s, u"提成金额"_s},
             {u"F1"_s, u"洗剪吹"_s, none, 5},
             {u"F2"_s, u"烫发"_s, u"  "_s, 8},
             {u"F3"_s, u"剪发"_s, u"按价格提成比率"_s, 10},
             {u"F4"_s, u"染发"_s, u"无提成"_s, 6}, // said so: kept
             {u"F5"_s, u"护理"_s, 3, 15},          // the method code
             {u"F6"_s, u"修眉"_s, u"固定"_s, 2},   // the dictionary's name
             {u"F7"_s, u"洗头"_s, u"2"_s, 1},
             {u"F8"_s, u"吹发"_s, none, none},
         },
         {{u"F1"_s, 1},
          {u"F2"_s, 1},
          {u"F3"_s, 2},
          {u"F4"_s, 0},
          {u"F5"_s, 3},
          {u"F6"_s, 1},
          {u"F7"_s, 2},
          {u"F8"_s, 0}},
         2},
        {"no amount column", {{u"编码"_s, u"名称"_s}, {u"F1"_s, u"洗剪吹"_s}}, {{u"F1"_s, 0}}, 0},
    };
    // Every case is written in every format into a new shop, always on sheet2.
    for (Format format : kFormats) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(formatName(format)) + ", " + c.what);
            TempShop shop;
            Database &db = shop.db();
            QTemporaryDir dir;
            const Result<ImportCounts> r = ImportTable(
                db, ServiceItemExchange(), writeWorkbook(dir, format, {{u"sheet2"_s, c.rows}}));
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            // Every sheet row is added, so the added count equals the number of codes listed.
            EXPECT_EQ(r->added, c.expected.size());
            EXPECT_EQ(r->fixedCommission, c.fixed);
            for (const auto &[code, method] : c.expected) {
                EXPECT_EQ(rowByKey(db, u"BASE_FW"_s, code).value(u"TC_TYPE"_s).toInt(), method)
                    << code.toStdString();
            }
        }
    }

    // A method the program does not know refuses the file.
    TempShop shop;
    // An unknown method on sheet row 3 refuses the whole file. The valid P1 on row 2 is not
    // written either, so BASE_CP stays empty.
    QTemporaryDir dir;
    const Result<ImportCounts> r =
        ImportTable(shop.db(), ProductExchange(),
                    writeWorkbook(dir, Format::XlsxShared,
                                  {{u"sheet2"_s,
                                    {{u"编码"_s, u"提成方式"_s, u"提成金额"_s},
                                     {u"P1"_s, u"固定提成"_s, 5},
                                     {u"P2"_s, u"按人头"_s, 5}}}}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message, u"第3行“提成方式”列的内容“按人头”不是有效的提成方式"_s);
    EXPECT_EQ(rowCount(shop.db(), u"BASE_CP"_s), 0);
}

TEST(TableExchange, ImportMessageTellsTheCountsAndTheFixedCommissions)
{
    // The counts are, in order, added, skipped and fixed commission. The clause about fixed
    // commissions appears only when that count is non-zero.
    const struct
    {
        ImportCounts counts;
        QString expected;
    } cases[] = {
        {{3, 1, 0}, u"导入成功，新增3条，跳过1条"_s},
        {{0, 0, 0}, u"导入成功，新增0条，跳过0条"_s},
        {{5, 0, 2}, u"导入成功，新增5条，跳过0条，其中2条按固定提成导入"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImportMessage(c.counts), c.expected);
}

TEST(TableExchange, ImportSkipsExistingAndRepeatedKeysAndNeverChangesARow)
{
    // The sheet's rows 2 and 3 match existing items. 1001.0 becomes the text "1001", so it matches
    // the stored code. " L3 " is trimmed to the new key L3, row 5 is empty, and row 6 repeats L3.
    // Row 7 has no code, and row 8 brings 1002 with 是 as its flag and a date typed as text.
    const QVariant none;
    // Headers in another order, one unknown, several of ours missing (成本, 备注 ...).
    const QList<FixtureSheet> sheets = {{
        u"sheet2"_s,
        {
            {u"名称"_s, u"库存"_s, u"价格"_s, u"编码"_s, u"产品是否启用"_s, u"建立日期"_s,
             u"条码"_s},
            {u"新名称"_s, u"x"_s, 99, u"L1"_s, 0, none, none}, // in the table
            {u"一千零一"_s, u"x"_s, 5, 1001.0, 0, none, none}, // in the table as "1001"
            {u"剪发"_s, u"x"_s, 25.5, u" L3 "_s, 1, at(2026, 3, 5, 10, 0, 0), 6901234567890.0},
            {},
            {u"重复的剪发"_s, u"x"_s, 1, u"L3"_s, 0, none, none}, // repeats the row above
            {u"没有编码"_s, u"x"_s, 1, none, 0, none, none},      // no key
            {u"烫发"_s, none, u"38"_s, 1002.0, u"是"_s, u"2026/3/6"_s, none},
        },
    }};
    // Each format is imported into its own new shop holding the two existing items.
    for (Format format : kFormats) {
        SCOPED_TRACE(formatName(format));
        TempShop shop;
        Database &db = shop.db();
        addServiceItem(db, u"L1"_s, u"旧名称"_s, 30);
        addServiceItem(db, u"1001"_s, u"旧的一千零一"_s, 40);
        const QStringList existing = wholeTable(db, u"BASE_FW"_s);
        QTemporaryDir dir;

        const Result<ImportCounts> r =
            ImportTable(db, ServiceItemExchange(), writeWorkbook(dir, format, sheets));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        // L3 and 1002 are added. L1, 1001, the repeated L3 and the row without a code make the
        // four skipped. The empty row is counted in neither.
        EXPECT_EQ(r->added, 2);
        EXPECT_EQ(r->skipped, 4);
        EXPECT_EQ(rowCount(db, u"BASE_FW"_s), 4);
        // The two rows that existed before come first in ID order, and they must be unchanged.
        EXPECT_EQ(wholeTable(db, u"BASE_FW"_s).mid(0, 2), existing) << "an existing row changed";

        // The first L3 row gives the values: its price, its flag, its date as "2026-03-05
        // 10:00:00", and its bar code as digits without an exponent.
        const Record l3 = rowByKey(db, u"BASE_FW"_s, u"L3"_s);
        ASSERT_FALSE(l3.isEmpty());
        EXPECT_EQ(l3.value(u"NAME"_s), u"剪发"_s) << "the first of repeated rows counts";
        EXPECT_EQ(l3.value(u"FJG"_s).toDouble(), 25.5);
        EXPECT_EQ(l3.value(u"FZT"_s).toInt(), 1);
        EXPECT_EQ(l3.value(u"MDATE"_s), u"2026-03-05 10:00:00"_s);
        EXPECT_EQ(l3.value(u"FTM"_s), u"6901234567890"_s);
        // Columns with no header in the sheet take what the table gives: 0 for cost, null for FSM.
        EXPECT_EQ(l3.value(u"FCB"_s).toDouble(), 0.0) << "a missing header keeps the default";
        EXPECT_TRUE(l3.value(u"FSM"_s).isNull());

        // For 1002, 是 becomes flag 1, the text "2026/3/6" becomes midnight on that day, and an
        // empty bar code stays null.
        const Record typedByHand = rowByKey(db, u"BASE_FW"_s, u"1002"_s);
        ASSERT_FALSE(typedByHand.isEmpty()) << "a numeric code must come in as \"1002\"";
        EXPECT_EQ(typedByHand.value(u"FJG"_s).toDouble(), 38.0);
        EXPECT_EQ(typedByHand.value(u"FZT"_s).toInt(), 1);
        EXPECT_EQ(typedByHand.value(u"MDATE"_s), u"2026-03-06 00:00:00"_s);
        EXPECT_TRUE(typedByHand.value(u"FTM"_s).isNull());
    }
}

TEST(TableExchange, ASheetOfExistingKeysAddsNothingAndChangesNothing)
{
    TempShop shop;
    Database &db = shop.db();
    addServiceItem(db, u"L1"_s, u"洗发"_s, 30);
    addServiceItem(db, u"L2"_s, u"剪发"_s, 20.5);
    addServiceItem(db, u"0003"_s, u"烫发"_s, 180);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"昨天的导出.xlsx"_s);
    ASSERT_TRUE(ExportTable(db, ServiceItemExchange(), path).ok());
    // The shop edits a row after exporting; importing the old file must not undo it.
    db.exec(u"UPDATE BASE_FW SET NAME = '男士剪发', FJG = 25 WHERE BM = 'L2'"_s);
    const QStringList before = wholeTable(db, u"BASE_FW"_s);
    // The table list is kept, so an import that left a table behind would show up.
    const QStringList tables = db.tableNames();

    const Result<ImportCounts> r = ImportTable(db, ServiceItemExchange(), path);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r->added, 0);
    EXPECT_EQ(r->skipped, 3);
    // All three keys exist, so nothing is added and every stored row is unchanged.
    EXPECT_EQ(wholeTable(db, u"BASE_FW"_s), before);
    EXPECT_EQ(db.tableNames(), tables);
}

TEST(TableExchange, RefusesAFileItCannotUseAndWritesNothing)
{
    const QVariant none;
    QTemporaryDir dir;
    // Comma-separated text saved under an .xlsx name.
    const QString csv = dir.filePath(u"list.xlsx"_s);
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("编码,名称\nL9,洗发\n");
    }
    // One workbook lacks sheet2 entirely, and the other has sheet2 but no 编码 header.
    const QList<FixtureSheet> noSheet2 = {
        {u"Sheet1"_s, {{u"编码"_s, u"名称"_s}, {u"L9"_s, u"洗发"_s}}}};
    const QList<FixtureSheet> noKey = {{u"sheet2"_s, {{u"名称"_s, u"价格"_s}, {u"洗发"_s, 10}}}};
    // Puts the header row first and a valid L8 row second. The faulty row given then lands on
    // sheet row 3, which is why each message below names 第3行.
    auto withRows = [&none](QList<QVariantList> rows) {
        rows.prepend(
            QVariantList{u"编码"_s, u"名称"_s, u"价格"_s, u"产品是否启用"_s, u"建立日期"_s});
        // A good row first: it must not be written either.
        rows.insert(1, QVariantList{u"L8"_s, u"好的一行"_s, 10, 1, none});
        return QList<FixtureSheet>{{u"sheet2"_s, rows}};
    };

    struct Case
    {
        const char *what;
        QString path;
        QString expected;
    };
    // Each message names the row, the header and the content that could not be read. An empty
    // sheet2 is reported as missing the key column.
    const Case cases[] = {
        {"not a workbook", csv, u"文件不是Excel工作簿（.xls或.xlsx格式）"_s},
        {"xlsx without sheet2", writeWorkbook(dir, Format::XlsxShared, noSheet2),
         u"文件中没有名为“sheet2”的工作表"_s},
        {"xls without sheet2", writeWorkbook(dir, Format::Xls, noSheet2),
         u"文件中没有名为“sheet2”的工作表"_s},
        {"xlsx without the key header", writeWorkbook(dir, Format::XlsxShared, noKey),
         u"工作表“sheet2”中没有“编码”列"_s},
        {"xls without the key header", writeWorkbook(dir, Format::Xls, noKey),
         u"工作表“sheet2”中没有“编码”列"_s},
        {"empty sheet2", writeWorkbook(dir, Format::XlsxInline, {{u"sheet2"_s, {}}}),
         u"工作表“sheet2”中没有“编码”列"_s},
        {"a price in words",
         writeWorkbook(dir, Format::XlsxShared,
                       withRows({{u"L9"_s, u"剪发"_s, u"十元"_s, 1, none}})),
         u"第3行“价格”列的内容“十元”不是有效的数字"_s},
        {"a flag that is no whole number",
         writeWorkbook(dir, Format::Xls, withRows({{u"L9"_s, u"剪发"_s, 10, 1.5, none}})),
         u"第3行“产品是否启用”列的内容“1.5”不是有效的整数"_s},
        {"a date that is none",
         writeWorkbook(dir, Format::XlsxInline, withRows({{u"L9"_s, u"剪发"_s, 10, 1, u"明天"_s}})),
         u"第3行“建立日期”列的内容“明天”不是有效的日期"_s},
    };
    // Each case gets a new shop with one item. After the refusal the table and the table list are
    // as before, and no transaction is left open.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempShop shop;
        Database &db = shop.db();
        addServiceItem(db, u"L1"_s, u"洗发"_s, 30);
        const QStringList before = wholeTable(db, u"BASE_FW"_s);
        const QStringList tables = db.tableNames();

        const Result<ImportCounts> r = ImportTable(db, ServiceItemExchange(), c.path);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.message, c.expected);
        EXPECT_EQ(wholeTable(db, u"BASE_FW"_s), before);
        EXPECT_EQ(db.tableNames(), tables);
        EXPECT_EQ(db.transactionDepth(), 0);
    }
}

// Cancelling midway takes back the rows already added: nothing is written.
TEST(TableExchange, ACancelledImportWritesNothing)
{
    TempShop shop;
    Database &db = shop.db();
    addServiceItem(db, u"L1"_s, u"洗发"_s, 30);
    const QStringList before = wholeTable(db, u"BASE_FW"_s);
    QTemporaryDir dir;
    const QString path = writeWorkbook(dir, Format::XlsxShared,
                                       {{u"sheet2"_s,
                                         {{u"编码"_s, u"名称"_s},
                                          {u"A1"_s, u"一"_s},
                                          {u"A2"_s, u"二"_s},
                                          {u"A3"_s, u"三"_s},
                                          {u"A4"_s, u"四"_s}}}});
    // The progress callback records how far the import got. Once three rows are done, the cancel
    // callback answers true.
    int lastDone = 0;
    const Result<ImportCounts> r = ImportTable(
        db, ServiceItemExchange(), path, [&lastDone](int done, int) { lastDone = done; },
        [&lastDone] { return lastDone >= 3; });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message, ImportCancelledMessage());
    // No progress was reported after the cancel, so the fourth row was never processed.
    EXPECT_EQ(lastDone, 3) << "went on after the cancel";
    // The three rows added before the cancel are taken back, leaving only L1.
    EXPECT_EQ(wholeTable(db, u"BASE_FW"_s), before);
    EXPECT_EQ(db.transactionDepth(), 0);
}

TEST(TableExchange, MatchesHeadersTypedWithHalfWidthBracketsOrSpaces)
{
    TempShop shop;
    Database &db = shop.db();
    QTemporaryDir dir;
    // Spaces around 编码, ASCII brackets in 产品保质期(月) and a space inside 库存 上限 must still match the
    // headers 产品保质期（月） and 库存上限.
    const QString path = writeWorkbook(
        dir, Format::XlsxShared,
        {{u"sheet2"_s, {{u" 编码 "_s, u"产品保质期(月)"_s, u"库存 上限"_s}, {u"P1"_s, 18, 50}}}});

    const Result<ImportCounts> r = ImportTable(db, ProductExchange(), path);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r->added, 1);
    const Record p1 = rowByKey(db, u"BASE_CP"_s, u"P1"_s);
    EXPECT_EQ(p1.value(u"FBZQ"_s).toInt(), 18);
    EXPECT_EQ(p1.value(u"FKCSX"_s).toInt(), 50);
}

TEST(TableExchange, MemberImportHashesPlainPasswordsAndSkipsATakenMemberCode)
{
    TempShop shop;
    Database &db = shop.db();
    // An existing member with card 8001 and member code H1.
    db.exec(u"INSERT INTO BASE_KH (CARDNO, BM, NAME) VALUES ('8001', 'H1', '老会员')"_s);
    const QVariant none;
    QTemporaryDir dir;
    // Card 8002 reuses the taken code H1. Card 8003 and its password are typed as numbers. Card
    // 8004 repeats the H2 of the row above. Cards 8005 and 8006 have no member code.
    const QString path =
        writeWorkbook(dir, Format::XlsxShared,
                      {{u"sheet2"_s,
                        {
                            {u"卡号"_s, u"会员编码"_s, u"姓名"_s, u"密码"_s, u"卡余额"_s},
                            {u"8002"_s, u"H1"_s, u"撞了编码"_s, u"123"_s, 10},
                            {8003.0, u"H2"_s, u"新会员"_s, 123456.0, 100},
                            {u"8004"_s, u"H2"_s, u"编码重复"_s, none, 0},
                            {u"8005"_s, none, u"没有编码"_s, none, 0},
                            {u"8006"_s, none, u"也没有编码"_s, none, 0},
                        }}});

    const Result<ImportCounts> r = ImportTable(db, MemberExchange(), path);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // 8003, 8005 and 8006 are added. 8002 and 8004 are skipped for their codes, but two empty
    // member codes are not treated as a repeat.
    EXPECT_EQ(r->added, 3);
    EXPECT_EQ(r->skipped, 2);
    // The existing H1 keeps its name.
    EXPECT_EQ(db.scalar(u"SELECT NAME FROM BASE_KH WHERE BM = 'H1'"_s), u"老会员"_s);

    const Record added = db.row(u"SELECT * FROM BASE_KH WHERE CARDNO = '8003'"_s);
    ASSERT_FALSE(added.isEmpty());
    EXPECT_EQ(added.value(u"KYE"_s).toDouble(), 100.0);
    // The numeric password 123456.0 is taken as the text "123456" and stored as a hash of it.
    const QString stored = added.value(u"CARDPWD"_s).toString();
    EXPECT_NE(stored, u"123456"_s) << "a card password stored as typed";
    EXPECT_TRUE(PasswordHash::verify(u"123456"_s, stored));
    // The initials the member search finds him by, which no sheet carries.
    EXPECT_EQ(added.value(u"PY"_s).toString(), u"XHY"_s);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM BASE_KH WHERE BM IS NULL"_s).toInt(), 2);
}

// Balances and spending come in to the fen as every amount the program
// keeps; points are whole.
TEST(TableExchange, MemberImportReadsAmountsToTheFenAndWholePoints)
{
    const QVariant none;
    // The three money columns and the points column, read into members K1 to K3.
    const QVariantList headers{u"卡号"_s,   u"会员编码"_s, u"姓名"_s,
                               u"卡余额"_s, u"会员积分"_s, u"消费总金额"_s};
    {
        TempShop shop;
        Database &db = shop.db();
        QTemporaryDir dir;
        // K1 gives 0.1 + 0.2, which becomes 30 fen, and 1234.565, which becomes 123457 fen. K2
        // gives text with a thousands comma and a yuan sign. "1,234.567" becomes 123457 fen and
        // "￥28.9999996" becomes 2900 fen. K3 leaves all three empty, which gives 0.
        const QString path = writeWorkbook(
            dir, Format::XlsxShared,
            {{u"sheet2"_s,
              {headers,
               {u"8101"_s, u"K1"_s, u"甲"_s, 0.1 + 0.2, 12.0, 1234.565},
               {u"8102"_s, u"K2"_s, u"乙"_s, u"1,234.567"_s, u"30"_s, u"￥28.9999996"_s},
               {u"8103"_s, u"K3"_s, u"丙"_s, none, none, none}}}});
        const Result<ImportCounts> r = ImportTable(db, MemberExchange(), path);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        const struct
        {
            QString code;
            qint64 balanceFen, points, spentFen;
        } expected[] = {{u"K1"_s, 30, 12, 123457}, {u"K2"_s, 123457, 30, 2900}, {u"K3"_s, 0, 0, 0}};
        for (const auto &e : expected) {
            const Record m =
                db.row(u"SELECT KYE, KJF, XFSUM FROM BASE_KH WHERE BM = ?"_s, {e.code});
            EXPECT_EQ(Money::fromDb(m.value(u"KYE"_s)), Money::fromFen(e.balanceFen))
                << e.code.toStdString();
            // Points are compared as text, so 12.0 must be stored as "12" and not as "12.0".
            EXPECT_EQ(m.value(u"KJF"_s).toString(), QString::number(e.points))
                << e.code.toStdString();
            EXPECT_EQ(Money::fromDb(m.value(u"XFSUM"_s)), Money::fromFen(e.spentFen))
                << e.code.toStdString();
        }
    }
    {
        // Half a point does not exist: the sheet is refused and nothing is written.
        TempShop shop;
        Database &db = shop.db();
        QTemporaryDir dir;
        // Here the only data row is sheet row 2, so the message names 第2行.
        const QString path =
            writeWorkbook(dir, Format::Xls,
                          {{u"sheet2"_s, {headers, {u"8104"_s, u"K4"_s, u"丁"_s, 10, 12.5, 0}}}});
        const Result<ImportCounts> r = ImportTable(db, MemberExchange(), path);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.message, u"第2行“会员积分”列的内容“12.5”不是有效的整数"_s);
        EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM BASE_KH"_s).toInt(), 0);
    }
}

// Hashing a password is slow on purpose: it happens before the write lock is
// taken, so another desk can save while a long member list is read.
TEST(TableExchange, MemberImportHashesBeforeTakingTheWriteLock)
{
    TempShop shop;
    QTemporaryDir dir;
    // Three members with plain passwords, each of which needs a slow hash.
    QList<QVariantList> rows = {{u"卡号"_s, u"会员编码"_s, u"姓名"_s, u"密码"_s}};
    for (int i = 1; i <= 3; ++i)
        rows.append({u"90%1"_s.arg(i), u"M%1"_s.arg(i), u"会员%1"_s.arg(i), u"pw%1"_s.arg(i)});
    const QString path = writeWorkbook(dir, Format::XlsxShared, {{u"sheet2"_s, rows}});

    // No patience at all: a write lock held by the import makes it fail.
    Database otherDesk;
    // A second connection to the same database file. The 0 gives it, as the comment above says, no
    // patience for a held write lock.
    ASSERT_TRUE(otherDesk.open(shop.db().location(), nullptr, nullptr, 0));
    int savedMeanwhile = 0;
    QString refused;
    // On each progress call the second connection tries a write transaction. A DbError keeps its
    // message for the failure output.
    auto progress = [&](int, int) {
        try {
            Transaction tx(otherDesk);
            otherDesk.exec(u"UPDATE BASE_SHOP SET NAME = NAME"_s);
            tx.commit();
            ++savedMeanwhile;
        } catch (const DbError &e) {
            refused = e.message();
        }
    };
    const Result<ImportCounts> r = ImportTable(shop.db(), MemberExchange(), path, progress);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r->added, 3);
    // All three writes succeeded. So whenever progress was reported, the import held no write
    // lock.
    EXPECT_EQ(savedMeanwhile, 3) << refused.toStdString();
}

// A hash in the sheet is taken as it is only when this program could have
// made it; one with another scheme's shape or a planted round count is
// refused by the import and never verified.
TEST(TableExchange, MemberImportTakesOnlyHashesOfOurOwnScheme)
{
    // Lowers the round count for the hashes made here, so that the real round count is small next
    // to the planted one.
    PasswordHash::setIterationsForTests(1000);
    const QString own = PasswordHash::make(u"secret"_s);
    // The hash splits on '$' into four parts. The second is the round count, replaced by 10000000
    // in planted. The fourth is replaced by "AAAA" in shortKey.
    const QStringList parts = own.split(u'$');
    const QString planted = QStringList{parts[0], u"10000000"_s, parts[2], parts[3]}.join(u'$');
    const QString shortKey = QStringList{parts[0], parts[1], parts[2], u"AAAA"_s}.join(u'$');
    EXPECT_TRUE(PasswordHash::isOwnHash(own));
    EXPECT_FALSE(PasswordHash::isOwnHash(planted));
    EXPECT_FALSE(PasswordHash::isOwnHash(shortKey));
    // verify must answer false within a second, so the planted 10000000 rounds are never run.
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(PasswordHash::verify(u"secret"_s, planted));
    EXPECT_LT(timer.elapsed(), 1000) << "a planted round count was run";

    QTemporaryDir dir;
    // Each hash is put in a sheet's 密码 column. The own hash is stored as it stands, not hashed
    // again. The other two refuse the file with a message quoting the hash, and no member is
    // written.
    for (const auto &[hash, accepted] :
         {std::pair{own, true}, std::pair{planted, false}, std::pair{shortKey, false}}) {
        TempShop shop;
        const QString path = writeWorkbook(dir, Format::XlsxShared,
                                           {{u"sheet2"_s,
                                             {{u"卡号"_s, u"会员编码"_s, u"姓名"_s, u"密码"_s},
                                              {u"9101"_s, u"M1"_s, u"甲"_s, hash}}}});
        const Result<ImportCounts> r = ImportTable(shop.db(), MemberExchange(), path);
        EXPECT_EQ(r.ok(), accepted) << hash.toStdString() << " " << r.message.toStdString();
        if (accepted) {
            EXPECT_EQ(shop.db().scalar(u"SELECT CARDPWD FROM BASE_KH WHERE CARDNO = '9101'"_s),
                      own);
        } else {
            EXPECT_EQ(r.message,
                      u"第2行“密码”列的内容“%1”不是有效的密码（散列不是本程序生成的）"_s.arg(hash));
            EXPECT_EQ(shop.db().scalar(u"SELECT COUNT(*) FROM BASE_KH"_s).toInt(), 0);
        }
    }
}

} // namespace
} // namespace velora
