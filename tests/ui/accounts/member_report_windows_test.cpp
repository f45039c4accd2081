// The member report window under its node keys, its grid against the checked-in
// figures and its sorting; the consumption enquiry and the counted-item
// enquiry.
#include "support/csv_table.h"
#include "support/member_history.h"
#include "support/pdf_text.h"
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/accounts/consumer_enquiry_form.h"
#include "ui/accounts/hy_report_form.h"
#include "ui/accounts/jccx_form.h"
#include "ui/shell/node_dispatcher.h"
#include "ui/shell/shell_state.h"
#include "ui/widgets/list_printer.h"
#include "ui/widgets/table_model.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::findButton;
using test::whenModal;

struct HistoryWindows : test::WindowFixture
{
    // BuildMemberHistory writes the history from which the golden CSV files were made, with dates
    // taken from the shop clock.
    HistoryWindows() { test::BuildMemberHistory(db(), shop.clock()); }
};

QDateEdit *dateEdit(QWidget *form, const QString &label)
{
    // The date edits are identified by their accessible name, colon included. When none matches,
    // the result is nullptr.
    for (QDateEdit *e : form->findChildren<QDateEdit *>()) {
        if (e->accessibleName() == label)
            return e;
    }
    return nullptr;
}

// The grid as CSV lines: the titles, then every row as shown.
QList<QStringList> shown(const QAbstractItemModel &m)
{
    // data() reads the display role, so each cell is compared exactly as shown, for example
    // 700.00.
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

QStringList columnShown(const QAbstractItemModel &m, int column)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, column).data().toString();
    return out;
}

QList<QStringList> golden(const QString &name)
{
    // VELORA_GOLDEN_DIR is concatenated with "/" at compile time. A file that cannot be opened
    // fails the test through EXPECT_TRUE, and the read goes on afterwards.
    QFile f(QStringLiteral(VELORA_GOLDEN_DIR "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return test::ReadCsv(QString::fromUtf8(f.readAll()));
}

void clickTitle(QTableView *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    // The click lands in the middle of the column's section, in header viewport coordinates.
    // sectionViewportPosition takes horizontal scrolling into account.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Every report key opens the member report window with its own report; N2_U,
// kept out of the menu, shows the points ranking as N2_J does.
TEST(THYReportForm, EachReportOpensUnderItsNodeKey)
{
    // The plain fixture is enough here, because only the window each key opens is checked and not
    // its data.
    test::WindowFixture s;
    ShellState state;
    NodeDispatcher dispatcher(s.ctx, state);
    // Only the Issues and Deposits reports have a card number box, and the callback checks whether
    // cardNoEdit exists for each case.
    const struct
    {
        const char16_t *key;
        MemberReport report;
        const char16_t *caption;
    } cases[] = {
        {u"N2_K", MemberReport::Issues, u"会员开卡明细表"},
        {u"N2_M", MemberReport::Replacements, u"会员补卡明细表"},
        {u"N2_N", MemberReport::Cancellations, u"会员销卡明细表"},
        {u"N2_L", MemberReport::Deposits, u"会员卡存款明细表"},
        {u"N2_P", MemberReport::Losses, u"会员卡挂失明细表"},
        {u"N2_Q", MemberReport::Activations, u"会员卡激活明细表"},
        {u"N2_O", MemberReport::Transfers, u"会员卡转账明细表"},
        {u"N2_R", MemberReport::TypeChanges, u"会员卡更变明细表"},
        {u"N2_S", MemberReport::Renewals, u"会员卡续期明细表"},
        {u"N2_H", MemberReport::Balances, u"会员卡余额余次表"},
        {u"N2_J", MemberReport::PointsRanking, u"会员积分排行榜"},
        {u"N2_U", MemberReport::PointsRanking, u"会员积分排行榜"},
    };
    for (const auto &c : cases) {
        const QString key = QString::fromUtf16(c.key);
        SCOPED_TRACE(key.toStdString());
        bool seen = false;
        whenModal<THYReportForm>([&](THYReportForm *w) {
            seen = true;
            EXPECT_EQ(w->report(), c.report);
            EXPECT_EQ(w->windowTitle(), QString::fromUtf16(c.caption));
            const bool card =
                c.report == MemberReport::Issues || c.report == MemberReport::Deposits;
            EXPECT_EQ(w->cardNoEdit() != nullptr, card);
            // Rejecting closes the modal window, which lets dispatch return and report Opened.
            w->reject();
        });
        EXPECT_EQ(dispatcher.dispatch(key, nullptr), NodeDispatcher::Outcome::Opened);
        EXPECT_TRUE(seen);
    }
    // N1_3 and N2_T both open the consumer enquiry.
    for (const char16_t *key : {u"N1_3", u"N2_T"}) {
        bool seen = false;
        whenModal<TConsumerEnquiryForm>([&](TConsumerEnquiryForm *w) {
            seen = true;
            EXPECT_EQ(w->windowTitle(), u"顾客消费查询"_s);
            w->reject();
        });
        EXPECT_EQ(dispatcher.dispatch(QString::fromUtf16(key), nullptr),
                  NodeDispatcher::Outcome::Opened);
        EXPECT_TRUE(seen);
    }
}

// The grid shows what core computed, as checked in; the card number filters
// reports 1 and 4 and Enter in it runs the query; a title sorts the rows, a
// second click the other way round.
TEST(THYReportForm, QueryCardNumberAndSorting)
{
    HistoryWindows s;
    THYReportForm form(s.ctx, MemberReport::Deposits);
    form.show();
    // The range 2026-12-01 to 2026-12-10 is the one from which member_report_4.csv was made.
    dateEdit(&form, u"起始日期："_s)->setDate(QDate(2026, 12, 1));
    dateEdit(&form, u"结束日期："_s)->setDate(QDate(2026, 12, 10));
    QTest::mouseClick(findButton<QPushButton>(&form, u"查询"_s), Qt::LeftButton);
    ASSERT_NE(form.resultModel(), nullptr);
    // CsvDifference is empty when both tables agree, and otherwise it describes the difference,
    // which is printed when the check fails.
    const QString diff =
        test::CsvDifference(golden(u"member_report_4.csv"_s), shown(*form.resultModel()));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();

    QLineEdit *card = form.cardNoEdit();
    ASSERT_NE(card, nullptr);
    // keyClicks types into the given widget, and Enter then runs the query restricted to card
    // 8002.
    card->setFocus();
    QTest::keyClicks(card, u"8002"_s);
    QTest::keyClick(card, Qt::Key_Return);
    EXPECT_EQ(columnShown(*form.resultModel(), 0), QStringList({u"8002"_s}));

    // Clearing the box and pressing Enter runs the query again without a card filter, which gives
    // back all three deposits.
    card->clear();
    QTest::keyClick(card, Qt::Key_Return);
    ASSERT_EQ(form.resultModel()->rowCount(), 3);
    const int balance = 8; // "存后卡余额"
    // The header text is checked first, so a shifted column fails here rather than in the sort
    // checks below.
    ASSERT_EQ(form.resultModel()->headerData(balance, Qt::Horizontal).toString(), u"存后卡余额"_s);
    clickTitle(form.grid(), balance);
    // The order 700.00, 1500.00, 1600.00 is numeric. Sorted as text, 700.00 would come last,
    // because "1" sorts before "7".
    EXPECT_EQ(columnShown(*form.resultModel(), balance),
              QStringList({u"700.00"_s, u"1500.00"_s, u"1600.00"_s}));
    EXPECT_EQ(form.sortOrder(), Qt::AscendingOrder);
    clickTitle(form.grid(), balance);
    EXPECT_EQ(columnShown(*form.resultModel(), balance),
              QStringList({u"1600.00"_s, u"1500.00"_s, u"700.00"_s}));
    EXPECT_EQ(form.sortOrder(), Qt::DescendingOrder);
    // Text columns by their text, and a new title starts ascending.
    clickTitle(form.grid(), 0);
    EXPECT_EQ(columnShown(*form.resultModel(), 0), QStringList({u"8001"_s, u"8001"_s, u"8002"_s}));
    EXPECT_EQ(form.sortColumn(), 0);
    EXPECT_EQ(form.sortOrder(), Qt::AscendingOrder);
    // A new query comes in the report's own order again.
    QTest::mouseClick(findButton<QPushButton>(&form, u"查询"_s), Qt::LeftButton);
    // After 查询 the sort column is reset to -1, and the rows come back as 8001, 8002, 8001.
    EXPECT_EQ(form.sortColumn(), -1);
    EXPECT_EQ(columnShown(*form.resultModel(), 0), QStringList({u"8001"_s, u"8002"_s, u"8001"_s}));
    EXPECT_TRUE(s.boxes.shown.isEmpty()) << s.boxes.shown.join(u' ').toStdString();
}

// The two member lists have no conditions and show their rows at once.
TEST(THYReportForm, MemberListsShowOnOpening)
{
    HistoryWindows s;
    THYReportForm form(s.ctx, MemberReport::Balances);
    form.show();
    // The Balances report already has a result model without 查询 being pressed.
    ASSERT_NE(form.resultModel(), nullptr);
    const QString diff =
        test::CsvDifference(golden(u"member_report_12.csv"_s), shown(*form.resultModel()));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    // For this report every group box of conditions is hidden.
    for (QGroupBox *box : form.findChildren<QGroupBox *>())
        EXPECT_FALSE(box->isVisible()) << box->title().toStdString();

    // Printed without a date range, in the order the titles sorted it.
    clickTitle(form.grid(), 5); // "卡余额", the smallest first
    const QString pdf = s.shop.path(u"balances.pdf"_s);
    // The list print is redirected to a PDF file, and the redirect is cleared with an empty path
    // right afterwards so that it does not carry into later prints.
    SetPrintListPdfRedirect(pdf);
    EXPECT_TRUE(form.printResult());
    SetPrintListPdfRedirect(QString());
    const auto pages = test::pdfPages(pdf);
    // Without pdftotext the test is skipped, but only after printResult has already been checked.
    if (!pages)
        GTEST_SKIP() << "pdftotext is not installed; the text of the PDF is not checked";
    // All spaces are removed, so that 8013赵雪 is found even when the extracted text splits the two
    // cells with spaces.
    const QString text = pages->join(u' ').simplified().remove(u' ');
    EXPECT_TRUE(text.contains(u"会员卡余额余次表"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"起始日期"_s)) << text.toStdString();
    EXPECT_LT(text.indexOf(u"8013赵雪"_s), text.indexOf(u"8002李娜"_s)) << text.toStdString();
    EXPECT_LT(text.indexOf(u"8002李娜"_s), text.indexOf(u"8001王芳"_s)) << text.toStdString();
    // indexOf gives -1 when the text is missing, and -1 would also pass the first EXPECT_LT, so
    // this check makes sure 8013 is really printed.
    EXPECT_GE(text.indexOf(u"8013赵雪"_s), 0) << text.toStdString();
}

// The enquiry asks for a value except for "散客", lists the slips of the days
// and shows the lines of the slip at hand on their two pages.
TEST(TConsumerEnquiryForm, FindsSlipsAndShowsTheirLines)
{
    HistoryWindows s;
    TConsumerEnquiryForm form(s.ctx);
    form.show();
    // Both dates start on the same day, 2026-12-11.
    EXPECT_EQ(form.fromEdit()->date(), QDate(2026, 12, 11));
    EXPECT_EQ(form.toEdit()->date(), QDate(2026, 12, 11));
    EXPECT_EQ(form.linePages()->tabText(0), u"项目消费明细"_s);
    EXPECT_EQ(form.linePages()->tabText(1), u"购买产品明细"_s);

    QTest::mouseClick(findButton<QPushButton>(&form, u"查询"_s), Qt::LeftButton);
    form.itemBox()->setCurrentIndex(form.itemBox()->findText(u"顾客姓名"_s));
    QTest::mouseClick(findButton<QPushButton>(&form, u"查询"_s), Qt::LeftButton);
    // The first query, with the default item and no value, and the second, with 顾客姓名 and no value,
    // are each refused with the same error.
    EXPECT_EQ(s.boxes.shown, QStringList({u"error:查询条件为空"_s, u"error:查询条件为空"_s}));
    EXPECT_EQ(form.focusWidget(), form.valueEdit());

    form.fromEdit()->setDate(QDate(2026, 12, 10));
    form.toEdit()->setDate(QDate(2026, 12, 10));
    // Choosing 散客 disables the value box, and that query runs without a value.
    form.itemBox()->setCurrentIndex(form.itemBox()->findText(u"散客"_s));
    EXPECT_FALSE(form.valueEdit()->isEnabled());
    QTest::mouseClick(findButton<QPushButton>(&form, u"查询"_s), Qt::LeftButton);
    EXPECT_EQ(columnShown(*form.slips(), 0), QStringList({u"XS20261210002"_s}));
    EXPECT_EQ(columnShown(*form.slips(), 2), QStringList({u"未结算"_s}));
    // The line grids already show the single slip's lines without that slip being selected.
    EXPECT_EQ(form.serviceLines()->rowCount(), 1);
    EXPECT_EQ(form.productLines()->rowCount(), 0);

    // By card number, Enter in the value; the arrow keys move to the next slip.
    form.itemBox()->setCurrentIndex(form.itemBox()->findText(u"顾客会员卡号码"_s));
    form.valueEdit()->setFocus();
    // 80 is treated as part of a card number and finds slips XS20261210001 and XS20261210003.
    QTest::keyClicks(form.valueEdit(), u"80"_s);
    QTest::keyClick(form.valueEdit(), Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), form.valueEdit());
    // The grid leaves out the key column the file ends with.
    QList<QStringList> slips = golden(u"consumer_slips.csv"_s);
    // Each golden line loses its last field, so the two tables can be compared column for column.
    for (QStringList &line : slips)
        line.removeLast();
    const QString diff = test::CsvDifference(slips, shown(*form.slips()));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    EXPECT_EQ(columnShown(*form.slips(), 0), QStringList({u"XS20261210001"_s, u"XS20261210003"_s}));
    EXPECT_TRUE(
        test::CsvDifference(golden(u"consumer_service_lines.csv"_s), shown(*form.serviceLines()))
            .isEmpty());
    EXPECT_TRUE(
        test::CsvDifference(golden(u"consumer_product_lines.csv"_s), shown(*form.productLines()))
            .isEmpty());
    form.slipGrid()->setFocus();
    // Down moves to the second slip, and the line grids follow it: one 护理 line with 0.00 in column
    // 5 and no products.
    QTest::keyClick(form.slipGrid(), Qt::Key_Down);
    EXPECT_EQ(columnShown(*form.serviceLines(), 0), QStringList({u"护理"_s}));
    EXPECT_EQ(columnShown(*form.serviceLines(), 5), QStringList({u"0.00"_s}));
    EXPECT_EQ(form.productLines()->rowCount(), 0);
    // Only the two empty-condition errors from the start were shown.
    EXPECT_EQ(s.boxes.shown.size(), 2);
}

// The cashier's entry: the member's counted items with their price and uses.
TEST(TJCCXForm, ShowsTheMembersCountedItems)
{
    HistoryWindows s;
    bool seen = false;
    // ShowCountedItemEnquiry opens the window modally for member 3. The callback compares its grid
    // with counted_items.csv and then leaves through 退出.
    whenModal<TJCCXForm>([&](TJCCXForm *w) {
        seen = true;
        EXPECT_EQ(w->windowTitle(), u"计次项目查询"_s);
        EXPECT_TRUE(
            test::CsvDifference(golden(u"counted_items.csv"_s), shown(*w->items())).isEmpty());
        QTest::mouseClick(findButton<QPushButton>(w, u"退出"_s), Qt::LeftButton);
    });
    ShowCountedItemEnquiry(s.ctx, u"3"_s);
    EXPECT_TRUE(seen);

    // Member 1 has no counted items, but the empty grid still has its titles, with 剩余次数 as column
    // 2.
    TJCCXForm none(s.ctx, u"1"_s);
    EXPECT_EQ(none.items()->rowCount(), 0);
    EXPECT_EQ(none.items()->headerData(2, Qt::Horizontal).toString(), u"剩余次数"_s);
}
