// Receipts on paper: a sale printed into a PDF and read back, the pages the
// settings choose, the paper size, copies, the refusals that must not stop
// a sale, and the preview window's print and PDF buttons.
#include "ui/receipts/receipt_printer.h"

#include "core/receipts/receipt_fields.h"
#include "core/receipts/receipt_template_store.h"
#include "core/settings/app_config.h"
#include "core/settings/shop_settings.h"
#include "support/pdf_text.h"
#include "support/qt_printers.h"
#include "support/scripted_message_boxes.h"
#include "support/temp_shop.h"
#include "support/test_widgets.h"
#include "ui/receipts/receipt_preview_form.h"
#include "ui/widgets/ui_context.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// PDF sizes are in points, 72 to the inch, and an inch is 25.4 mm. That is about 2.835 points per
// millimetre, so a 58 mm width is about 164.4 points.
constexpr double kPointsPerMm = 72 / 25.4;

// Each test gets a temporary shop with a name, address, phone and closing message set.
// ReceiptPrinter is redirected to write a PDF in a temporary directory rather than to a printer.
class ReceiptPrinting : public ::testing::Test
{
protected:
    test::TempShop shop;
    AppConfig config;
    UiContext ctx{shop.db(), shop.clock(), shop.folder(), u"美丽发廊"_s, u"张三"_s, u"admin"_s};
    QTemporaryDir out;
    QString pdf = out.path() + u"/receipt.pdf"_s;

    ReceiptPrinting()
    {
        // The context points at the fixture's own AppConfig, so tests set the number of copies on
        // config directly. config is declared before ctx, so it is destroyed after ctx.
        ctx.config = &config;
        EXPECT_TRUE(EnsureDefaultTemplates(shop.folder()).ok());
        shop.db().exec(u"UPDATE BASE_SHOP SET name = ?, daddr = ?, dtel = ?"_s,
                       {u"美丽发廊"_s, u"幸福路8号"_s, u"0571-12345678"_s});
        SetSetting(shop.db(), u"AD1"_s, u"欢迎再次光临"_s);
        ReceiptPrinter::setRedirect(pdf);
    }
    // The redirect is static state. Clearing it here keeps one test's output path from reaching
    // the next.
    ~ReceiptPrinting() override { ReceiptPrinter::setRedirect({}); }

    // A settled slip: two service lines and one product line.
    ReceiptJob sale(ReceiptPageChoice pages = {true, false})
    {
        // The default choice {true, false} asks for the first page only, and {true, true} asks for
        // both pages.
        ReceiptJob job{u"sypt"_s, {}, pages};
        // Shop variables come from the database. The sale values are set as strings, already
        // formatted, because they are printed as they stand.
        AddShopVariables(shop.db(), job.data);
        job.data.set(u"D_DNO"_s, u"XS202612110007"_s);
        job.data.set(u"D_DATE"_s, u"2026-12-11 09:30:05"_s);
        job.data.set(u"CARDNO"_s, u"非会员"_s);
        job.data.set(u"D_SYMAN"_s, u"张三"_s);
        job.data.set(u"D_ZJ"_s, u"￥226.00"_s);
        job.data.set(u"D_HJ"_s, u"￥194.40"_s);
        job.data.set(u"D_XJ"_s, u"￥200.00"_s);
        job.data.set(u"D_ZL"_s, u"￥5.60"_s);
        // Both datasets share one column list, and each appended row gives its values in that
        // order. The dataset names match those inside the template's placeholders.
        const QStringList columns = {u"CP_NAME"_s, u"CP_JG"_s, u"CP_COU"_s, u"CP_HJ"_s,
                                     u"TC_MAN1"_s};
        Table services(columns);
        services.appendRow({u"洗剪吹"_s, 38.0, 1, 30.4, u"007"_s});
        services.appendRow({u"焗油护理"_s, 120.0, 1, 96.0, u"012"_s});
        job.data.setDataset(u"frxdbdtstXS_CPS"_s, services);
        Table products(columns);
        products.appendRow({u"洗发水"_s, 68.0, 1, 68.0, u"007"_s});
        job.data.setDataset(u"frxdbdtstXS_CPS2"_s, products);
        return job;
    }

    // Width and height of every page of the PDF, in millimetres.
    QList<QSizeF> pageSizes(const QString &path) const
    {
        // The file is read as Latin-1 so each byte becomes one character. Each "/MediaBox [0 0 w
        // h]" entry is then converted to millimetres; for example, 164.41 points divided by 2.8346
        // gives 58.0. Only entries with a 0 0 origin match.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(f.readAll());
        QList<QSizeF> sizes;
        static const QRegularExpression box(
            u"/MediaBox \\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"_s);
        for (const QRegularExpressionMatch &m : box.globalMatch(text))
            sizes << QSizeF(m.captured(1).toDouble() / kPointsPerMm,
                            m.captured(2).toDouble() / kPointsPerMm);
        return sizes;
    }

    // pdftotext breaks lines and spaces its own way, so all whitespace is removed before
    // comparing. That is why expected strings run the date and time together.
    static QString squeeze(QString text) { return text.remove(QRegularExpression(u"\\s+"_s)); }
};

void expectSize(const QSizeF &actual, double width, double height)
{
    // A 0.2 mm tolerance absorbs the rounding of point values written in the MediaBox.
    EXPECT_NEAR(actual.width(), width, 0.2);
    EXPECT_NEAR(actual.height(), height, 0.2);
}

} // namespace

TEST_F(ReceiptPrinting, SaleReceiptHoldsShopSlipLinesAndTotals)
{
    config.printNum = 1;
    const Result<void> printed = PrintReceipt(ctx, sale());
    ASSERT_TRUE(printed.ok()) << printed.message.toStdString();
    ASSERT_EQ(test::pdfPageCount(pdf), 1);
    // The shipped template's own paper: 58 × 140 mm.
    const QList<QSizeF> sizes = pageSizes(pdf);
    ASSERT_EQ(sizes.size(), 1);
    expectSize(sizes.first(), 58, 140);

    // pdfPages returns no value when pdftotext is missing. The test then skips, but only after the
    // page count and size checks, which read the raw file.
    const std::optional<QStringList> pages = test::pdfPages(pdf);
    if (!pages)
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_EQ(pages->size(), 1);
    const QString text = squeeze(pages->first());
    for (const QString &expected :
         {u"美丽发廊"_s, u"单号：XS202612110007"_s, u"日期：2026-12-1109:30:05"_s,
          u"卡号：非会员"_s, u"洗剪吹"_s, u"38.00"_s, u"30.40"_s, u"焗油护理"_s, u"120.00"_s,
          u"96.00"_s, u"洗发水"_s, u"68.00"_s, u"原价合计：￥226.00"_s, u"应收合计：￥194.40"_s,
          u"现金：￥200.00"_s, u"找零：￥5.60"_s, u"欢迎再次光临"_s, u"地址：幸福路8号"_s,
          u"电话：0571-12345678"_s})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    // Lines in the order of the slip, products after services.
    EXPECT_LT(text.indexOf(u"洗剪吹"_s), text.indexOf(u"焗油护理"_s));
    EXPECT_LT(text.indexOf(u"焗油护理"_s), text.indexOf(u"洗发水"_s));
    EXPECT_LT(text.indexOf(u"洗发水"_s), text.indexOf(u"应收合计"_s));
    // Variables nobody set print nothing, not their names.
    EXPECT_FALSE(text.contains(u"${"_s));
    EXPECT_FALSE(text.contains(u"D_KNAME"_s));
    // The name variable is empty, so once whitespace is removed, the name caption runs straight
    // into the cashier line.
    EXPECT_TRUE(text.contains(u"姓名：收银员：张三"_s)) << text.toStdString();
}

TEST_F(ReceiptPrinting, CopiesStubPageAndPaperFollowTheSettings)
{
    config.printNum = 2;
    // PT_SY and PT_YG choose the two pages, and the paper settings replace the template's own 58 ×
    // 140 mm paper on every page.
    SetSetting(shop.db(), u"PT_SY"_s, u"1"_s);
    SetSetting(shop.db(), u"PT_YG"_s, u"1"_s);
    SetSetting(shop.db(), u"PaperWidth"_s, u"80"_s);
    SetSetting(shop.db(), u"PaperHeight"_s, u"120"_s);
    SetSetting(shop.db(), u"LeftMargin"_s, QString()); // empty: 5 mm

    const Result<void> printed =
        PrintReceipt(ctx, sale(ReceiptPageChoice::fromSettings(shop.db())));
    ASSERT_TRUE(printed.ok()) << printed.message.toStdString();
    // customer page and staff stub, twice over
    ASSERT_EQ(test::pdfPageCount(pdf), 4);
    for (const QSizeF &size : pageSizes(pdf))
        expectSize(size, 80, 120);

    const std::optional<QStringList> pages = test::pdfPages(pdf);
    if (!pages)
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_EQ(pages->size(), 4);
    EXPECT_TRUE(squeeze(pages->at(0)).contains(u"应收合计：￥194.40"_s));
    EXPECT_FALSE(squeeze(pages->at(0)).contains(u"员工留底小票"_s));
    const QString stub = squeeze(pages->at(1));
    EXPECT_TRUE(stub.contains(u"员工留底小票"_s)) << stub.toStdString();
    // With whitespace removed, the item name, the count 1 and the employee code run together.
    EXPECT_TRUE(stub.contains(u"洗剪吹1007"_s)) << stub.toStdString(); // item, count, employee
    EXPECT_TRUE(stub.contains(u"XS202612110007"_s));
    // Each copy repeats the page pair in the same order, so pages 2 and 3 match pages 0 and 1.
    EXPECT_EQ(squeeze(pages->at(2)), squeeze(pages->at(0)));
    EXPECT_EQ(squeeze(pages->at(3)), squeeze(pages->at(1)));

    // Neither page wanted: nothing is printed and nothing is wrong.
    QFile::remove(pdf);
    SetSetting(shop.db(), u"PT_SY"_s, u"0"_s);
    SetSetting(shop.db(), u"PT_YG"_s, u"0"_s);
    EXPECT_TRUE(PrintReceipt(ctx, sale(ReceiptPageChoice::fromSettings(shop.db()))).ok());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ReceiptPrinting, CardAndPointsReceiptsFillTheirOwnTemplates)
{
    // A value-initialised page choice is passed for both of these templates, which are not sale
    // slips.
    ReceiptJob deposit{u"HYKK"_s, {}, {}};
    AddShopVariables(shop.db(), deposit.data);
    deposit.data.set(u"D_TITLE"_s, u"会员卡存款单"_s);
    deposit.data.set(u"CARDNO"_s, u"8001"_s);
    deposit.data.set(u"D_KNAME"_s, u"王丽"_s);
    deposit.data.set(u"D_CM"_s, u"500"_s);
    deposit.data.set(u"D_KYE"_s, u"856.6"_s);
    ASSERT_TRUE(PrintReceipt(ctx, deposit).ok());
    // The redirect is switched between the two jobs so each receipt lands in its own file. The
    // deposit is in the fixture's PDF.
    ReceiptPrinter::setRedirect(out.path() + u"/jf.pdf"_s);
    // The gift job names its template in lowercase.
    ReceiptJob gift{u"jf"_s, {}, {}}; // any spelling finds JF.json
    AddShopVariables(shop.db(), gift.data);
    gift.data.set(u"D_TITLE"_s, u"会员积分兑换单"_s);
    gift.data.set(u"DHSP"_s, u"护发精油"_s);
    gift.data.set(u"XHJF"_s, u"200"_s);
    ASSERT_TRUE(PrintReceipt(ctx, gift).ok());

    const std::optional<QStringList> card = test::pdfPages(pdf);
    const std::optional<QStringList> points = test::pdfPages(out.path() + u"/jf.pdf"_s);
    if (!card || !points)
        GTEST_SKIP() << "pdftotext is not installed";
    const QString c = squeeze(card->join(QString()));
    for (const QString &expected : {u"美丽发廊"_s, u"会员卡存款单"_s, u"卡号：8001"_s,
                                    u"姓名：王丽"_s, u"存款金额：500"_s, u"卡内余额：856.6"_s})
        EXPECT_TRUE(c.contains(expected)) << expected.toStdString() << "\n" << c.toStdString();
    const QString p = squeeze(points->join(QString()));
    for (const QString &expected :
         {u"会员积分兑换单"_s, u"兑换礼品：护发精油"_s, u"消耗积分：200"_s})
        EXPECT_TRUE(p.contains(expected)) << expected.toStdString() << "\n" << p.toStdString();
}

TEST_F(ReceiptPrinting, MissingOrBrokenTemplateIsReportedAndNothingPrinted)
{
    // The path is taken while the file still exists. After removal, the error message names the
    // file that is missing.
    const QString path = ReceiptTemplateStore(shop.folder()).find(u"sypt"_s);
    ASSERT_TRUE(QFile::remove(path));
    Result<void> st = PrintReceipt(ctx, sale());
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(st.message.startsWith(u"找不到小票模板文件："_s)) << st.message.toStdString();
    EXPECT_TRUE(st.message.contains(u"sypt.json"_s));
    EXPECT_FALSE(QFile::exists(pdf));

    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A truncated JSON object, so the file exists but cannot be parsed.
    broken.write("{\"format\": \"velora-receipt\"");
    broken.close();
    st = PrintReceipt(ctx, sale());
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(st.message.startsWith(u"小票模板文件有误："_s)) << st.message.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    // The preview refuses the same way and opens no window.
    int shown = 0;
    // The hook is called in place of showing the window. Zero calls means the preview was refused
    // before any window opened.
    TReceiptPreviewForm::setShowHook([&](TReceiptPreviewForm &) { ++shown; });
    st = PreviewReceipt(ctx, sale());
    TReceiptPreviewForm::setShowHook({});
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(shown, 0);
}

TEST_F(ReceiptPrinting, WithoutADefaultPrinterTheReceiptIsRefusedNotLost)
{
    // This runs only where no default printer exists. The redirect is cleared so the real printer
    // path is taken, and the call returns a failure with a message instead of silently succeeding.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    ReceiptPrinter::setRedirect({});
    const Result<void> st = PrintReceipt(ctx, sale());
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.message, u"没有设置默认打印机，小票未打印"_s);
}

TEST_F(ReceiptPrinting, PreviewPrintsThroughTheDialogOrSavesAPdf)
{
    test::ScriptedMessageBoxes boxes;
    std::unique_ptr<TReceiptPreviewForm> opened;
    // The hook runs while PreviewReceipt is still going, so the whole interaction happens inside
    // that call. With both pages chosen, the preview holds two pages.
    TReceiptPreviewForm::setShowHook([&](TReceiptPreviewForm &form) {
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(form.previewWidget()->pageCount(), 2);

        // "打印": the dialog chose a PDF printer.
        const QString printed = out.path() + u"/dialog.pdf"_s;
        int dialogs = 0;
        // The runner is called in place of the modal print dialog. It points the printer at a PDF
        // file and returns true, as an accepted dialog would.
        TReceiptPreviewForm::setPrintDialogRunner([&](QPrinter &printer, QWidget *) {
            ++dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        });
        QTest::mouseClick(test::buttonByText(&form, u"打印"_s), Qt::LeftButton);
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(test::pdfPageCount(printed), 2);

        // cancelled dialog: nothing printed
        QFile::remove(printed);
        // Returning false acts as a cancelled dialog, so no file is written.
        TReceiptPreviewForm::setPrintDialogRunner([](QPrinter &, QWidget *) { return false; });
        QTest::mouseClick(test::buttonByText(&form, u"打印"_s), Qt::LeftButton);
        EXPECT_FALSE(QFile::exists(printed));
        // Resetting the runner and chooser to empty keeps later tests on the real dialogs.
        TReceiptPreviewForm::setPrintDialogRunner({});

        // "导出PDF"
        const QString saved = out.path() + u"/saved.pdf"_s;
        // The chooser receives a proposed name ending in .pdf and returns the path to write to.
        TReceiptPreviewForm::setPdfChooser([&](QWidget *, const QString &proposed) {
            EXPECT_TRUE(proposed.endsWith(u".pdf"_s));
            return saved;
        });
        QTest::mouseClick(test::buttonByText(&form, u"导出PDF"_s), Qt::LeftButton);
        TReceiptPreviewForm::setPdfChooser({});
        EXPECT_EQ(test::pdfPageCount(saved), 2);
        if (const std::optional<QStringList> pages = test::pdfPages(saved)) {
            EXPECT_TRUE(squeeze(pages->value(0)).contains(u"应收合计：￥194.40"_s));
        }
        // Only the export shows a box; printing through the dialog shows none.
        EXPECT_EQ(boxes.shown, QStringList{u"info:导出成功"_s});
        form.close();
    });
    // Both pages are chosen here, which gives the preview the two pages checked above.
    const Result<void> st = PreviewReceipt(ctx, sale({true, true}));
    TReceiptPreviewForm::setShowHook({});
    EXPECT_TRUE(st.ok()) << st.message.toStdString();
    // The preview printed nothing to the receipt printer.
    EXPECT_FALSE(QFile::exists(pdf));
}
