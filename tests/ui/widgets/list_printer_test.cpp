/*
 * Tests ListPrinter and the PrintList helpers, which lay out a table's visible columns on pages.
 * Each page carries a caption, a shop line, extra header lines and a footer with the maker, the
 * print time and the page number. MemberGrid builds members K0001 onward with a hidden column
 * whose text contains HIDDEN, so any leak of it shows up in the PDF text. context() supplies a
 * fixed shop, user, time and date-range line. Page counts are read from the PDF directly, while
 * text checks need pdftotext and are skipped without it.
 */
#include "ui/widgets/list_printer.h"

#include "support/pdf_text.h"
#include "support/qt_printers.h"

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace velora {
namespace {

// 卡号, 姓名 (hidden, HIDDEN1 ...), 余额 — `rows` members K0001, K0002, ...
class MemberGrid
{
public:
    explicit MemberGrid(int rows) : model(0, 3)
    {
        model.setHorizontalHeaderLabels({u"卡号"_s, u"姓名"_s, u"余额"_s});
        for (int r = 1; r <= rows; ++r) {
            auto *balance = new QStandardItem;
            // Balances are r × 10.5, so member 3 has 31.5, which the one-page test looks for.
            balance->setData(r * 10.5, Qt::DisplayRole);
            model.appendRow({new QStandardItem(u"K%1"_s.arg(r, 4, 10, QChar(u'0'))),
                             new QStandardItem(u"HIDDEN%1"_s.arg(r)), balance});
        }
        grid.setModel(&model);
        grid.setColumnHidden(1, true);
    }
    QStandardItemModel model;
    QTableView grid;
};

PrintContext context()
{
    // The braces fill PrintContext in order: shop, user, print time and the extra header lines.
    return {u"美丽发廊"_s,
            u"张三"_s,
            QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5)),
            {u"起始日期：2026-12-01 至 2026-12-11"_s}};
}

QString squeeze(QString text)
{
    // pdftotext places spaces and line breaks unpredictably, so all whitespace is stripped and the
    // expected strings are written without spaces.
    return text.remove(QRegularExpression(u"\\s+"_s));
}

TEST(ListPrinter, HeaderAndFooterFollowTheListLayout)
{
    MemberGrid g(1);
    // {0, 2} are the model columns to print; hidden column 1 is not among them.
    ListPrinter p(g.model, {0, 2}, u"会员列表"_s, context());
    // Caption, a blank line, the 单位 line with the shop name, then each extra line from the
    // context.
    EXPECT_EQ(p.headerLines(), (QStringList{u"会员列表"_s, QString(), u"单位：美丽发廊"_s,
                                            u"起始日期：2026-12-01 至 2026-12-11"_s}));
    // The argument is the page number; two spaces separate maker and date, and four come before
    // the page.
    EXPECT_EQ(p.footerText(3), u"制表人：张三  制表日期：2026-12-11 09:30:05    第3页"_s);
}

TEST(ListPrinter, OnePagePdfCarriesCaptionShopColumnsAndFooter)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"list.pdf"_s);
    MemberGrid g(3);
    QString error;
    ASSERT_TRUE(PrintListToPdf(&g.grid, u"会员列表"_s, context(), pdf, &error))
        << error.toStdString();
    EXPECT_EQ(test::pdfPageCount(pdf), 1);

    const auto pages = test::pdfPages(pdf);
    // pdfPages returns an empty optional when pdftotext is not available.
    if (!pages)
        GTEST_SKIP() << "pdftotext is not installed; the text of the PDF is not checked";
    ASSERT_EQ(pages->size(), 1);
    const QString text = squeeze(pages->at(0));
    for (const QString &part :
         {u"会员列表"_s, u"单位：美丽发廊"_s, u"起始日期：2026-12-01至2026-12-11"_s, u"卡号"_s,
          u"余额"_s, u"K0001"_s, u"K0003"_s, u"31.5"_s,
          u"制表人：张三制表日期：2026-12-1109:30:05第1页"_s}) {
        EXPECT_TRUE(text.contains(part))
            << part.toStdString() << " missing in " << text.toStdString();
    }
    EXPECT_FALSE(text.contains(u"姓名"_s)) << "hidden column printed";
    EXPECT_FALSE(text.contains(u"HIDDEN"_s)) << "hidden column printed";
}

// Every row lands on exactly one page, and every page repeats the header,
// the column titles and its own page number.
TEST(ListPrinter, LongListsRunOverPagesWithTheHeaderOnEach)
{
    constexpr int kRows = 150;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"long.pdf"_s);
    MemberGrid g(kRows);
    ListPrinter p(g.model, {0, 2}, u"会员列表"_s, context());
    ASSERT_TRUE(p.printToPdf(pdf).ok());

    const int pages = p.pageCount();
    ASSERT_GT(pages, 1);
    EXPECT_EQ(test::pdfPageCount(pdf), pages);
    // Together the two bounds mean pageCount equals kRows divided by rowsPerPage, rounded up.
    EXPECT_LT(p.rowsPerPage() * (pages - 1), kRows);
    EXPECT_GE(p.rowsPerPage() * pages, kRows);

    const auto text = test::pdfPages(pdf);
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed; the text of the PDF is not checked";
    ASSERT_EQ(text->size(), pages);
    QMap<QString, int> seen;
    static const QRegularExpression cardNo(u"K\\d{4}"_s);
    for (int i = 0; i < pages; ++i) {
        SCOPED_TRACE(i + 1);
        const QString page = squeeze(text->at(i));
        EXPECT_TRUE(page.contains(u"会员列表"_s));
        EXPECT_TRUE(page.contains(u"单位：美丽发廊"_s));
        EXPECT_TRUE(page.contains(u"卡号"_s));
        EXPECT_TRUE(page.contains(u"第%1页"_s.arg(i + 1)));
        for (auto it = cardNo.globalMatch(page); it.hasNext();)
            ++seen[it.next().captured()];
    }
    EXPECT_EQ(seen.size(), kRows);
    // Each card number counted exactly once means no row is dropped or repeated across a page
    // break.
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

TEST(PrintList, NothingHappensForAnEmptyList)
{
    QTemporaryDir dir;
    MemberGrid g(0);
    bool dialogShown = false;
    QTimer watchdog;
    // Every 10 ms the timer closes any modal widget and records it, so an unexpected dialog can
    // neither block the test nor go unnoticed.
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            dialogShown = true;
            w->close();
        }
    });
    watchdog.start(10);
    EXPECT_FALSE(PrintList(&g.grid, u"会员列表"_s, context()));
    EXPECT_FALSE(dialogShown);
    const QString pdf = dir.filePath(u"empty.pdf"_s);
    // An empty list returns false from the PDF path too and creates no file.
    EXPECT_FALSE(PrintListToPdf(&g.grid, u"会员列表"_s, context(), pdf));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(PrintList, OpensThePrintPreviewForAListWithRows)
{
    MemberGrid g(2);
    QString shownClass;
    // A zero-delay timer fires once the preview's modal loop is running; it records the dialog's
    // class and closes it so PrintList returns.
    QTimer::singleShot(0, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        shownClass = QString::fromLatin1(w->metaObject()->className());
        w->close();
    });
    EXPECT_TRUE(PrintList(&g.grid, u"会员列表"_s, context()));
    EXPECT_EQ(shownClass, u"QPrintPreviewDialog"_s);
}

TEST(PrintList, PdfRedirectStandsInForThePreview)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"redirected.pdf"_s);
    MemberGrid g(2);
    SetPrintListPdfRedirect(pdf);
    const bool printed = PrintList(&g.grid, u"会员列表"_s, context());
    // The redirect is cleared before the assertions, so a failing check cannot leave it set for
    // later tests.
    SetPrintListPdfRedirect(QString());
    EXPECT_TRUE(printed);
    EXPECT_EQ(test::pdfPageCount(pdf), 1);
}

} // namespace
} // namespace velora
