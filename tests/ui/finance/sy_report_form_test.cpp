/*
 * Drives the daily-summary report window as a user would: it sets the start and end date boxes,
 * found by their accessible names, and clicks the query button. It then compares the grid of the
 * result model with a stored CSV of expected figures. The helper turns any item model into the
 * header titles followed by each row's display text, so the comparison sees what a user reads. The
 * test also checks that a money column is right-aligned while the day column carries no alignment
 * role at all.
 */
#include "demo/demo_shop.h"
#include "support/csv_table.h"
#include "support/temp_shop.h"
#include "support/test_widgets.h"
#include "ui/finance/sy_report_form.h"
#include "ui/widgets/ui_context.h"

#include <QDateEdit>
#include <QFile>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Returns the first QDateEdit child whose accessible name equals the label, or nullptr when none
// does. The test dereferences the result at once, so the label text, including its trailing colon,
// must match the form's exactly.
QDateEdit *dateEdit(QWidget *form, const QString &label)
{
    for (QDateEdit *e : form->findChildren<QDateEdit *>()) {
        if (e->accessibleName() == label)
            return e;
    }
    return nullptr;
}

// The grid as CSV lines: the titles, then every row as shown.
QList<QStringList> shown(const QAbstractItemModel &m)
{
    // The first line holds the horizontal header titles, so a renamed or moved column shows up in
    // the difference just like a wrong figure.
    QList<QStringList> lines;
    QStringList titles;
    for (int c = 0; c < m.columnCount(); ++c)
        titles << m.headerData(c, Qt::Horizontal).toString();
    lines << titles;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c)
            cells << m.index(r, c).data().toString();
        lines << cells;
    }
    return lines;
}

} // namespace

// The window shows the day summary computed in core, column for column as
// the checked-in figures of the demo shop, money with two decimals on the right.
TEST(TSyReportForm, DailySummaryShowsTheFiguresOfCore)
{
    test::TempShop shop;
    // The demo data is built at the test clock's time, and the stored figures match only that
    // data; a failed build stops the test before the window opens.
    const Result<void> st = demo::BuildDemoShop(shop.db(), shop.clock().now());
    ASSERT_TRUE(st.ok()) << st.message.toStdString();
    UiContext ctx{shop.db(), shop.clock(), shop.folder(), u"美丽发廊"_s, u"张三"_s, u"admin"_s};
    TSyReportForm form(ctx, TSyReportForm::Mode::DailySummary);
    form.show();
    EXPECT_EQ(form.windowTitle(), u"营业日消费汇总报表"_s);

    dateEdit(&form, u"起始日期："_s)->setDate(QDate(2026, 12, 5));
    dateEdit(&form, u"结束日期："_s)->setDate(QDate(2026, 12, 10));
    QAbstractButton *query = test::buttonByText(&form, u"查询"_s);
    ASSERT_NE(query, nullptr);
    QTest::mouseClick(query, Qt::LeftButton);

    // The model is checked before use, since the test reads nothing from the grid until a query
    // has filled it.
    ASSERT_NE(form.resultModel(), nullptr);
    QFile golden(QStringLiteral(VELORA_GOLDEN_DIR "/daily_sales_summary.csv"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QString diff = test::CsvDifference(test::ReadCsv(QString::fromUtf8(golden.readAll())),
                                             shown(*form.resultModel()));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();

    // Only the horizontal part of the alignment is compared, so a vertical flag added by the model
    // does not break the check.
    const QModelIndex cash = form.resultModel()->index(0, 7);
    EXPECT_EQ(cash.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    const QModelIndex day = form.resultModel()->index(0, 0);
    // An invalid variant means the model gives this column no alignment, leaving the view's
    // default.
    EXPECT_FALSE(day.data(Qt::TextAlignmentRole).isValid());
}
