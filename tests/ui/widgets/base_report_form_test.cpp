/*
 * Tests TBaseReportForm through a subclass whose computeReport queries a small sales table. The
 * shared report window has start and end dates, a query button, and print, export and exit
 * buttons. ReportShop builds a temporary shop folder, a database and a fixed clock, and bundles
 * them into the UiContext the form receives. The subclass records every range it is asked for and
 * can be made to throw, so the tests can check when the base form queries, what it shows, and how
 * it handles a database error. Export and print are redirected through setters that each test
 * resets after use.
 */
#include "ui/widgets/base_report_form.h"

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/shell/shop_folder.h"
#include "support/pdf_text.h"
#include "support/qt_printers.h"
#include "support/scripted_message_boxes.h"
#include "support/test_widgets.h"
#include "support/xlsx_content.h"
#include "ui/widgets/grid_export.h"
#include "ui/widgets/list_printer.h"
#include "ui/widgets/ui_context.h"

#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace velora {
namespace {

// A shop folder with a small sales table around the fixed day 2026-12-11.
class ReportShop
{
public:
    // The fixed clock supplies the day the date edits start on and the time printed on the report.
    ReportShop()
        : folder(dir.path()),
          clock(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5))), ctx{db,        clock,
                                                                      folder,    u"美丽发廊"_s,
                                                                      u"张三"_s, u"admin"_s}
    {
        // Setup failures use EXPECT because a constructor cannot use fatal gtest assertions.
        EXPECT_TRUE(folder.ensure());
        EXPECT_TRUE(db.open(folder.databasePath()));
        db.exec(u"CREATE TABLE T_SALE (DNO TEXT, RQ TEXT, JE REAL)"_s);
        // The four rows sit on the test day's edges: D1 one second before it starts, D2 at its
        // first second, D3 at its last second with a NULL amount, and D4 at the next midnight. A
        // one-day query must return D2 and D3 only.
        const QVariantList rows[] = {
            {u"D1"_s, u"2026-12-10 23:59:59"_s, 10.0},
            {u"D2"_s, u"2026-12-11 00:00:00"_s, 20.5},
            {u"D3"_s, u"2026-12-11 23:59:59"_s, QVariant()},
            {u"D4"_s, u"2026-12-12 00:00:00"_s, 40.0},
        };
        for (const QVariantList &r : rows)
            db.exec(u"INSERT INTO T_SALE (DNO, RQ, JE) VALUES (?, ?, ?)"_s, r);
    }
    // Members are initialised in declaration order. dir comes before folder, which takes its path,
    // and db, clock and folder come before ctx, which takes them; reordering these fields would
    // hand unconstructed objects to the constructor.
    QTemporaryDir dir;
    ShopFolder folder;
    Database db;
    FixedClock clock;
    UiContext ctx;
};

// A report as core computes one: the sales of the range's whole days.
Table SalesOfRange(Database &db, const ReportRange &range)
{
    // RQ is compared as text, which orders correctly because this date format sorts
    // chronologically. The upper bound is exclusive, so a row exactly at slipEnd is left out.
    return db.table(u"SELECT DNO, RQ, JE FROM T_SALE WHERE RQ >= ? AND RQ < ? ORDER BY DNO"_s,
                    {range.slipStart(), range.slipEnd()});
}

// Its window: chooses, titles and formats the columns, nothing else.
class TSaleTestReportForm : public TBaseReportForm
{
public:
    // With ownColumns false, no columns are set, so the tests can check how the base form displays
    // a raw result.
    explicit TSaleTestReportForm(UiContext &ctx, bool ownColumns = true) : TBaseReportForm(ctx)
    {
        setWindowTitle(u"销售报表"_s);
        if (ownColumns)
            setColumns({{u"DNO"_s, u"单号"_s},
                        {u"RQ"_s, u"日期"_s, TableModel::Format::DateTime},
                        {u"JE"_s, u"金额"_s, TableModel::Format::Money}});
    }
    // Every range passed to computeReport, in call order. The tests use it to count queries and to
    // read the dates the form sent.
    QList<ReportRange> calls;
    // While true, each call to computeReport throws a DbError before it queries.
    bool failNext = false;

protected:
    Table computeReport(const ReportRange &range) override
    {
        calls.append(range);
        if (failNext)
            throw DbError(u"no such table: XS_DAN"_s);
        return SalesOfRange(context().db, range);
    }
};

// Matches the accessible name in full, trailing colon included; returns null when no date edit
// matches.
QDateEdit *dateEdit(QWidget *form, const QString &label)
{
    const auto edits = form->findChildren<QDateEdit *>();
    for (QDateEdit *e : edits) {
        if (e->accessibleName() == label)
            return e;
    }
    return nullptr;
}

// A null model gives an empty list, because the loop condition checks m first.
QStringList columnTitles(const QAbstractItemModel *m)
{
    QStringList out;
    for (int c = 0; m && c < m->columnCount(); ++c)
        out << m->headerData(c, Qt::Horizontal).toString();
    return out;
}

QStringList column(const QAbstractItemModel *m, int c)
{
    QStringList out;
    for (int r = 0; m && r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

void click(QWidget *form, const QString &caption)
{
    QAbstractButton *b = test::buttonByText(form, caption);
    ASSERT_NE(b, nullptr) << caption.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

TEST(BaseReportForm, OpensOnTodayOfTheClockWithItsControlsNamed)
{
    ReportShop shop;
    TSaleTestReportForm form(shop.ctx);
    form.show();
    EXPECT_TRUE(form.isModal());
    EXPECT_EQ(form.captionLabel()->text(), u"销售报表"_s);

    QDateEdit *start = dateEdit(&form, u"起始日期："_s);
    QDateEdit *end = dateEdit(&form, u"结束日期："_s);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(start->date(), QDate(2026, 12, 11));
    EXPECT_EQ(end->date(), QDate(2026, 12, 11));
    EXPECT_TRUE(start->calendarPopup());

    for (const QString &caption : {u"打印"_s, u"导出"_s, u"退出"_s, u"查询"_s}) {
        QAbstractButton *b = test::buttonByText(&form, caption);
        ASSERT_NE(b, nullptr) << caption.toStdString();
        EXPECT_EQ(b->accessibleName(), caption);
    }
    const auto boxes = form.findChildren<QGroupBox *>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->title(), u"查询条件"_s);
    EXPECT_TRUE(form.calls.isEmpty()) << "queried before 查询 was pressed";
}

TEST(BaseReportForm, QueryShowsTheResultColumnsInTheirOrderForTheDatesEntered)
{
    ReportShop shop;
    TSaleTestReportForm form(shop.ctx);
    form.show();

    // Before any query there is no result model at all.
    EXPECT_EQ(form.resultModel(), nullptr);
    click(&form, u"查询"_s);
    ASSERT_EQ(form.calls.size(), 1);
    EXPECT_EQ(form.calls[0].from(), QDate(2026, 12, 11));
    EXPECT_EQ(form.calls[0].to(), QDate(2026, 12, 11));
    const QAbstractItemModel *m = form.grid()->model();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, form.resultModel());
    EXPECT_EQ(columnTitles(m), (QStringList{u"单号"_s, u"日期"_s, u"金额"_s}));
    EXPECT_EQ(column(m, 0), (QStringList{u"D2"_s, u"D3"_s}));
    // The DateTime format shows seconds, and the Money format shows two decimals, so 20.5 becomes
    // 20.50. The NULL amount stays an invalid value rather than 0.00.
    EXPECT_EQ(column(m, 1), (QStringList{u"2026-12-11 00:00:00"_s, u"2026-12-11 23:59:59"_s}));
    EXPECT_EQ(column(m, 2), (QStringList{u"20.50"_s, QString()}));
    EXPECT_FALSE(m->index(1, 2).data().isValid()) << "null amount should stay empty";
    // Money cells must be right aligned; only the horizontal alignment bits are compared.
    EXPECT_EQ(m->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);

    // Widening the range to three days takes in D1 and D4 as well.
    dateEdit(&form, u"起始日期："_s)->setDate(QDate(2026, 12, 10));
    dateEdit(&form, u"结束日期："_s)->setDate(QDate(2026, 12, 12));
    click(&form, u"查询"_s);
    EXPECT_EQ(column(form.grid()->model(), 0), (QStringList{u"D1"_s, u"D2"_s, u"D3"_s, u"D4"_s}));
}

TEST(BaseReportForm, WithoutColumnsOfItsOwnTheWindowShowsTheResultAsItIs)
{
    ReportShop shop;
    TSaleTestReportForm form(shop.ctx, false);
    form.show();
    click(&form, u"查询"_s);
    const QAbstractItemModel *m = form.resultModel();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(columnTitles(m), (QStringList{u"DNO"_s, u"RQ"_s, u"JE"_s}));
    // Without columns of its own, the window uses the raw field names as headers and shows the
    // amount as the database gives it: 20.5, not 20.50.
    EXPECT_EQ(column(m, 2), (QStringList{u"20.5"_s, QString()}));
}

TEST(BaseReportForm, DatabaseErrorIsShownAndKeepsTheLastResult)
{
    ReportShop shop;
    TSaleTestReportForm form(shop.ctx);
    form.show();
    // Any message box goes into the scripted list instead of blocking the test.
    test::ScriptedMessageBoxes boxes;
    click(&form, u"查询"_s);
    // The first query fills the grid. The second throws, and the grid must keep the first result.
    form.failNext = true;
    click(&form, u"查询"_s);
    EXPECT_EQ(boxes.shown, QStringList{u"error:no such table: XS_DAN"_s});
    EXPECT_EQ(column(form.grid()->model(), 0), (QStringList{u"D2"_s, u"D3"_s}));
}

TEST(BaseReportForm, ExportProposesCaptionAndTodayAndWritesTheGrid)
{
    ReportShop shop;
    TSaleTestReportForm form(shop.ctx);
    form.show();
    test::ScriptedMessageBoxes boxes;
    QStringList proposals;
    const QString target = shop.dir.filePath(u"out.xlsx"_s);
    // The chooser receives the proposed path and returns the target without showing a dialog;
    // proposals records each call.
    SetExportFileChooser([&](QWidget *, const QString &proposed) {
        proposals << proposed;
        return target;
    });

    click(&form, u"导出"_s); // no result yet: nothing to export
    EXPECT_TRUE(proposals.isEmpty());

    click(&form, u"查询"_s);
    click(&form, u"导出"_s);
    // Reset so that later tests get the normal chooser.
    SetExportFileChooser({});

    ASSERT_EQ(proposals.size(), 1);
    // The proposal joins the caption and the clock's day with an underscore and adds the xlsx
    // extension. Only the end of the path is checked, since the folder part may vary.
    EXPECT_TRUE(proposals[0].endsWith(u"/销售报表_20261211.xlsx"_s)) << proposals[0].toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(u'|').toStdString();
    const test::XlsxContent x = test::ReadXlsx(target);
    ASSERT_TRUE(x.ok()) << x.error.toStdString();
    // Row 1 holds the window's column titles, and the data rows hold the same formatted text as
    // the grid. Three rows in total: the header plus D2 and D3.
    EXPECT_EQ(x.rowTexts(1), (QStringList{u"单号"_s, u"日期"_s, u"金额"_s}));
    EXPECT_EQ(x.rowTexts(2), (QStringList{u"D2"_s, u"2026-12-11 00:00:00"_s, u"20.50"_s}));
    EXPECT_EQ(x.rows.size(), 3);
}

TEST(BaseReportForm, PrintAddsTheQueriedDateRangeToTheListLayout)
{
    ReportShop shop;
    TSaleTestReportForm form(shop.ctx);
    form.show();
    const QString pdf = shop.dir.filePath(u"report.pdf"_s);
    // While set, printing writes to this PDF instead of a printer; it is reset with an empty path
    // after printing.
    SetPrintListPdfRedirect(pdf);

    click(&form, u"打印"_s); // nothing queried yet
    EXPECT_FALSE(QFile::exists(pdf));

    dateEdit(&form, u"起始日期："_s)->setDate(QDate(2026, 12, 1));
    click(&form, u"查询"_s);
    click(&form, u"打印"_s);
    SetPrintListPdfRedirect(QString());

    ASSERT_EQ(test::pdfPageCount(pdf), 1);
    const auto pages = test::pdfPages(pdf);
    if (!pages)
        GTEST_SKIP() << "pdftotext is not installed; the text of the PDF is not checked";
    ASSERT_EQ(pages->size(), 1);
    // The text is simplified and its spaces removed, so word breaks from PDF extraction do not
    // matter. That is why the expected parts have no spaces and the printed date and time run
    // together.
    const QString text = pages->at(0).simplified().remove(u' ');
    for (const QString &part :
         {u"销售报表"_s, u"单位：美丽发廊"_s, u"起始日期：2026-12-01至2026-12-11"_s, u"单号"_s,
          u"D3"_s, u"制表人：张三"_s, u"制表日期：2026-12-1109:30:05"_s, u"第1页"_s}) {
        EXPECT_TRUE(text.contains(part))
            << part.toStdString() << " missing in " << text.toStdString();
    }
}

TEST(BaseReportForm, PrintDoesNothingWhenTheResultHasNoRows)
{
    ReportShop shop;
    TSaleTestReportForm form(shop.ctx);
    form.show();
    const QString pdf = shop.dir.filePath(u"empty.pdf"_s);
    // A range with no sales gives an empty result model, not a null one.
    dateEdit(&form, u"起始日期："_s)->setDate(QDate(2027, 1, 1));
    dateEdit(&form, u"结束日期："_s)->setDate(QDate(2027, 1, 2));
    click(&form, u"查询"_s);
    ASSERT_NE(form.resultModel(), nullptr);
    EXPECT_EQ(form.resultModel()->rowCount(), 0);
    SetPrintListPdfRedirect(pdf);
    // With no rows, printResult reports false and writes no file.
    EXPECT_FALSE(form.printResult());
    SetPrintListPdfRedirect(QString());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(BaseReportForm, ExitClosesTheWindow)
{
    ReportShop shop;
    TSaleTestReportForm form(shop.ctx);
    form.show();
    ASSERT_TRUE(form.isVisible());
    // 退出 closes the window as a rejected dialog.
    click(&form, u"退出"_s);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

} // namespace
} // namespace velora
