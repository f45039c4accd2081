/*
 * Tests exporting a table view to an xlsx workbook. The exported columns and their order follow
 * what the view shows, and the target path comes from an injected file chooser. Message boxes are
 * scripted, so the questions about overwriting a file or cutting a list too long for a sheet are
 * answered without a dialog. MemberGrid builds a four-column grid with one hidden column and one
 * moved section. ChosenFile replaces the save dialog while it lives and records the proposed name.
 * BigModel reports row counts near the worksheet limit without storing any items.
 */
#include "ui/widgets/grid_export.h"

#include "support/qt_printers.h"
#include "support/scripted_message_boxes.h"
#include "support/xlsx_content.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace velora {
namespace {

// A member list as a window shows it: 姓名 hidden, 余额 dragged to the front.
class MemberGrid
{
public:
    explicit MemberGrid(int rows = 2) : model(0, 4)
    {
        model.setHorizontalHeaderLabels({u"卡号"_s, u"姓名"_s, u"余额"_s, u"备注"_s});
        for (int r = 0; r < rows; ++r) {
            QList<QStandardItem *> items;
            // Card numbers are zero-padded to width 4, so row 0 gives "0001" and row 1 gives
            // "0002"; the export must keep the leading zeros as text.
            items << new QStandardItem(u"%1"_s.arg(r + 1, 4, 10, QChar(u'0')))
                  << new QStandardItem(u"会员%1"_s.arg(r + 1)) << new QStandardItem
                  << new QStandardItem; // 备注: null in the first row
            // 余额 is set as a double in the display role, so the cells hold 100.5 and 101.5 as
            // numbers rather than as typed text.
            items[2]->setData(100.5 + r, Qt::DisplayRole);
            if (r > 0)
                items[3]->setText(u"老客户"_s);
            model.appendRow(items);
        }
        grid.setModel(&model);
        // Hiding logical column 1 and moving logical section 2 to visual position 0 gives the
        // visual order 2, 0, 1, 3; without the hidden column that is 2, 0, 3.
        grid.setColumnHidden(1, true);
        grid.horizontalHeader()->moveSection(2, 0);
    }
    QStandardItemModel model;
    QTableView grid;
};

// Chooses the file instead of the save dialog for the length of a test.
class ChosenFile
{
public:
    explicit ChosenFile(QString path)
    {
        // The lambda captures this so every proposed name is recorded, and it returns the fixed
        // path; an empty path is the cancel answer.
        SetExportFileChooser([this, path](QWidget *, const QString &proposed) {
            proposals << proposed;
            return path;
        });
    }
    // An empty function restores the normal chooser, so a later test does not receive this test's
    // path.
    ~ChosenFile() { SetExportFileChooser({}); }
    QStringList proposals;
};

// A single-column model whose display value is the row number, so rowCount can reach a million
// rows without allocating items.
class BigModel : public QAbstractTableModel
{
public:
    explicit BigModel(int rows) : m_rows(rows) {}
    // The parent checks keep it a flat table: a valid parent index has no rows or columns under
    // it.
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(i.row()) : QVariant();
    }

private:
    int m_rows;
};

TEST(GridExport, VisibleColumnsFollowTheScreenOrderWithoutHiddenOnes)
{
    MemberGrid g;
    // The expected list holds logical column indexes in visual order, with the hidden column 1
    // left out.
    EXPECT_EQ(VisibleColumns(&g.grid), (QList<int>{2, 0, 3}));
}

TEST(GridExport, WritesTheChosenFileAsTheGridShowsIt)
{
    QTemporaryDir dir;
    MemberGrid g;
    test::ScriptedMessageBoxes boxes;
    ChosenFile chosen(dir.filePath(u"会员"_s)); // the extension is added
    ASSERT_TRUE(ExportGridToExcel(&g.grid, u"会员列表_20261211"_s));

    ASSERT_EQ(chosen.proposals.size(), 1);
    // Only the tail is checked: the proposal is the given base name plus .xlsx, in whatever folder
    // the export proposes.
    EXPECT_TRUE(chosen.proposals[0].endsWith(u"/会员列表_20261211.xlsx"_s))
        << chosen.proposals[0].toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(u'|').toStdString();

    const test::XlsxContent x = test::ReadXlsx(dir.filePath(u"会员.xlsx"_s));
    ASSERT_TRUE(x.ok()) << x.error.toStdString();
    EXPECT_EQ(x.sheetNames, QStringList{u"Sheet1"_s});
    // Sheet row 1 holds the header captions in screen order, without the hidden 姓名.
    EXPECT_EQ(x.rowTexts(1), (QStringList{u"余额"_s, u"卡号"_s, u"备注"_s}));
    EXPECT_EQ(x.rowTexts(2), (QStringList{u"100.5"_s, u"0001"_s, QString()}));
    EXPECT_EQ(x.rowTexts(3), (QStringList{u"101.5"_s, u"0002"_s, u"老客户"_s}));
    // C2 is the third exported column (备注) of the first data row, the item that has no text.
    EXPECT_EQ(x.formatCode(u"C2"_s), u"@"_s) << "null cell lost its text format";
    EXPECT_EQ(x.formatCode(u"A2"_s), u"@"_s);
    EXPECT_EQ(x.rows.size(), 3);
}

TEST(GridExport, CancelledSaveDialogWritesNothingAndCountsAsDone)
{
    MemberGrid g;
    test::ScriptedMessageBoxes boxes;
    // An empty path is the cancel answer: the export still returns true and shows no box.
    ChosenFile chosen{QString()};
    EXPECT_TRUE(ExportGridToExcel(&g.grid, u"会员列表"_s));
    EXPECT_EQ(chosen.proposals.size(), 1);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST(GridExport, AsksBeforeOverwritingAnExistingFile)
{
    // Each pass first declines the overwrite and then accepts it, each time against a file that
    // already holds the bytes "old".
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.xlsx"_s);
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        MemberGrid g;
        test::ScriptedMessageBoxes boxes;
        boxes.answers = {overwrite};
        ChosenFile chosen(path);
        // Declining the overwrite returns false and leaves the old bytes in place; accepting
        // writes a readable workbook.
        EXPECT_EQ(ExportGridToExcel(&g.grid, u"x"_s), overwrite);
        EXPECT_EQ(boxes.shown, QStringList{u"ask:该文件已经存在，要覆盖吗？"_s});
        EXPECT_EQ(boxes.titles, QStringList{u"询问"_s});
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (overwrite)
            EXPECT_TRUE(test::ReadXlsx(path).ok());
        else
            EXPECT_EQ(f.readAll(), QByteArray("old"));
    }
}

TEST(GridExport, AsksBeforeCuttingAListLongerThanTheSheet)
{
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.xlsx"_s);
        MemberGrid g(5);
        test::ScriptedMessageBoxes boxes;
        boxes.answers = {goOn};
        // A row limit of 3 that includes the title row; 5 members plus the title makes 6 rows, so
        // the question comes up. Going on writes only sheet rows 1 to 3, and declining creates no
        // file.
        EXPECT_EQ(ExportGridToFile(&g.grid, path, nullptr, 3), goOn);
        EXPECT_EQ(boxes.shown,
                  QStringList{u"ask:需要导出的数据过大，Excel最大只能容纳3行,是否还要继续？"_s});
        EXPECT_EQ(boxes.titles, QStringList{u"询问"_s});
        if (goOn) {
            const test::XlsxContent x = test::ReadXlsx(path);
            ASSERT_TRUE(x.ok()) << x.error.toStdString();
            EXPECT_EQ(x.rows, (QList<int>{1, 2, 3})); // title row and two data rows
            // B3 is the second exported column (卡号) of sheet row 3, which is the second member,
            // "0002".
            EXPECT_EQ(x.text(u"B3"_s), u"0002"_s);
        } else {
            EXPECT_FALSE(QFile::exists(path));
        }
    }
}

// The real worksheet limit: 1 048 576 rows including the title row. Declining
// ends before any file is chosen; a list that fits is not questioned.
TEST(GridExport, WorksheetLimitIsAMillionRowsIncludingTheTitle)
{
    struct Case
    {
        int rows;
        bool asked;
    };
    // 1048576 data rows plus the title make 1048577, over the limit, so the question is asked;
    // 1048575 plus the title fits exactly.
    for (const Case c : {Case{1048576, true}, Case{1048575, false}}) {
        SCOPED_TRACE(c.rows);
        BigModel model(c.rows);
        QTableView grid;
        grid.setModel(&model);
        test::ScriptedMessageBoxes boxes;
        boxes.answers = {false};
        // In the case that fits, the save dialog is reached and cancelled, so no million-row file
        // is written.
        ChosenFile chosen{QString()}; // cancel the save dialog if it comes
        const bool done = ExportGridToExcel(&grid, u"x"_s);
        if (c.asked) {
            EXPECT_FALSE(done);
            EXPECT_EQ(boxes.shown,
                      QStringList{
                          u"ask:需要导出的数据过大，Excel最大只能容纳1048576行,是否还要继续？"_s});
            EXPECT_TRUE(chosen.proposals.isEmpty());
        } else {
            EXPECT_TRUE(done);
            EXPECT_TRUE(boxes.shown.isEmpty());
            EXPECT_EQ(chosen.proposals.size(), 1);
        }
    }
}

TEST(GridExport, AFailedWriteIsReportedAndReturnsFalse)
{
    QTemporaryDir dir;
    MemberGrid g;
    test::ScriptedMessageBoxes boxes;
    // The chosen folder does not exist inside the temporary directory, so the write fails.
    ChosenFile chosen(dir.filePath(u"no-such-folder/a.xlsx"_s));
    EXPECT_FALSE(ExportGridToExcel(&g.grid, u"x"_s));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].startsWith(u"error:导出失败："_s)) << boxes.shown[0].toStdString();
    // The error text must be longer than its prefix, so some reason follows 导出失败：.
    EXPECT_GT(boxes.shown[0].size(), u"error:导出失败："_s.size());
}

} // namespace
} // namespace velora
