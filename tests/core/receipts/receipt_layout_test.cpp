// Placing a template on paper: bands repeated per row, pages chosen by the
// settings, the shop's paper size and margins, and sheets that overflow.
#include "core/receipts/receipt_data.h"
#include "core/receipts/receipt_fields.h"
#include "core/receipts/receipt_layout.h"
#include "core/receipts/receipt_template_store.h"
#include "core/settings/shop_settings.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

#include <array>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Items default to 20 × 4 mm. Passing w = 0 and h = 0 exercises the layout's own sizing, as in
// `TextWithoutSizeRunsToTheRightMarginAndTakesOneLine`.
ReceiptItem text(double x, double y, const QString &t, double w = 20, double h = 4)
{
    ReceiptItem i;
    i.x = x;
    i.y = y;
    i.w = w;
    i.h = h;
    i.text = t;
    return i;
}

// Page "P": header (10 mm, the shop), one band per service line (5 mm),
// footer (8 mm, the total), on 60 × 100 mm paper with 2/3/4/5 mm margins.
ReceiptTemplate slipTemplate()
{
    // Content starts 2 mm from the left and 3 mm from the top, leaving 100 − 3 − 5 = 92 mm of
    // height for bands.
    ReceiptPage p;
    p.name = u"P"_s;
    p.width = 60;
    p.height = 100;
    p.leftMargin = 2;
    p.topMargin = 3;
    p.rightMargin = 4;
    p.bottomMargin = 5;
    ReceiptBand header;
    header.height = 10;
    header.items = {text(0, 1, u"${D_NAME}"_s)};
    ReceiptBand lines;
    lines.kind = ReceiptBand::Kind::Data;
    lines.dataset = u"frxdbdtstXS_CPS"_s;
    lines.height = 5;
    // The amount sits 30 mm right and 0.5 mm down within its band, so on paper it lands at left 2
    // + 30 = 32 and 0.5 below each row's top.
    lines.items = {text(0, 0, u"${frxdbdtstXS_CPS.CP_NAME}"_s),
                   text(30, 0.5, u"${frxdbdtstXS_CPS.CP_HJ:0.00}"_s)};
    ReceiptBand footer;
    footer.kind = ReceiptBand::Kind::Footer;
    footer.height = 8;
    footer.items = {text(0, 2, u"合计：${D_HJ}"_s)};
    p.bands = {header, lines, footer};
    ReceiptTemplate t;
    t.pages = {p};
    return t;
}

// Row i is named 项目i and has CP_HJ = i, so the 0.00 format in the data band prints "1.00", "2.00"
// and so on.
ReceiptData lines(int count)
{
    ReceiptData d;
    d.set(u"D_NAME"_s, u"美丽发廊"_s);
    d.set(u"D_HJ"_s, u"￥99.00"_s);
    Table rows({u"CP_NAME"_s, u"CP_HJ"_s});
    for (int i = 1; i <= count; ++i)
        rows.appendRow({u"项目%1"_s.arg(i), double(i)});
    d.setDataset(u"frxdbdtstXS_CPS"_s, rows);
    return d;
}

// This collects the element texts in the order the layout put them on the sheet.
QStringList texts(const ReceiptSheet &sheet)
{
    QStringList out;
    for (const ReceiptElement &e : sheet.elements)
        out << e.text;
    return out;
}

} // namespace

TEST(ReceiptLayout, DataBandIsRepeatedPerRowBetweenHeaderAndFooter)
{
    const ReceiptDocument doc =
        ReceiptLayout::build(slipTemplate(), lines(3), ReceiptPageSetup{}, ReceiptPageChoice{});
    ASSERT_EQ(doc.sheets.size(), 1);
    const ReceiptSheet &s = doc.sheets.first();
    EXPECT_EQ(s.pageName, u"P"_s);
    EXPECT_EQ(s.size, QSizeF(60, 100));
    EXPECT_EQ(texts(s), (QStringList{u"美丽发廊"_s, u"项目1"_s, u"1.00"_s, u"项目2"_s, u"2.00"_s,
                                     u"项目3"_s, u"3.00"_s, u"合计：￥99.00"_s}));
    // top margin 3, header 10, rows of 5, footer after the last row
    const std::array<double, 8> tops{3 + 1, 13, 13.5, 18, 18.5, 23, 23.5, 28 + 2};
    // Working through the tops: the header item is at 3 + 1 = 4. Row r starts at 13 + 5(r − 1),
    // with the name at offset 0 and the amount at 0.5. The footer starts after three rows at 13 +
    // 15 = 28, and its item adds 2, giving 30. The header, footer and names (odd indices) sit at
    // the left margin 2; the amounts sit at 32.
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(s.elements.at(i).rect.top(), tops.at(i)) << i;
        EXPECT_DOUBLE_EQ(s.elements.at(i).rect.left(), i == 0 || i == 7 || i % 2 == 1 ? 2 : 32)
            << i;
    }
    // Element 3 is the second row's name, so its zero-based row is 1. Its band is 1 because the
    // data band is the page's second band, and its item is 0. Elements from non-data bands carry
    // row −1.
    EXPECT_EQ(s.elements.at(3).row, 1);
    EXPECT_EQ(s.elements.at(3).band, 1);
    EXPECT_EQ(s.elements.at(3).item, 0);
    EXPECT_EQ(s.elements.at(0).row, -1);
}

TEST(ReceiptLayout, NoRowsMeansNoLineBands)
{
    ReceiptData d = lines(0);
    const ReceiptDocument doc =
        ReceiptLayout::build(slipTemplate(), d, ReceiptPageSetup{}, ReceiptPageChoice{});
    ASSERT_EQ(doc.sheets.size(), 1);
    EXPECT_EQ(texts(doc.sheets.first()), (QStringList{u"美丽发廊"_s, u"合计：￥99.00"_s}));
    // With no rows the footer follows the header directly: 3 + 10 for the header, then the item's
    // own 2, giving 15.
    EXPECT_DOUBLE_EQ(doc.sheets.first().elements.at(1).rect.top(), 3 + 10 + 2);
}

TEST(ReceiptLayout, RowsThatDoNotFitGoOnToAnotherSheet)
{
    // 100 - 3 - 5 = 92 mm: header 10 + 16 rows of 5 = 90; the 17th row and the
    // footer go on to the second sheet.
    const ReceiptDocument doc =
        ReceiptLayout::build(slipTemplate(), lines(20), ReceiptPageSetup{}, ReceiptPageChoice{});
    ASSERT_EQ(doc.sheets.size(), 2);
    // The first sheet holds the header element plus 16 rows of 2 items each, which is 33. The 17th
    // row would end at 95 mm, past 92. The footer does not follow on the first sheet either.
    EXPECT_EQ(texts(doc.sheets.at(0)).size(), 1 + 16 * 2);
    // The second sheet opens with row 17 at the top margin 3, so the header is not repeated. Rows
    // 17 to 20 (20 mm) plus the 8 mm footer fit in the 92 mm.
    EXPECT_EQ(texts(doc.sheets.at(1)).first(), u"项目17"_s);
    EXPECT_EQ(texts(doc.sheets.at(1)).last(), u"合计：￥99.00"_s);
    EXPECT_DOUBLE_EQ(doc.sheets.at(1).elements.first().rect.top(), 3);
    for (const ReceiptSheet &s : doc.sheets) {
        // Nothing may end below 100 − 5 = 95 mm; the 1e-9 allows for floating-point sums.
        for (const ReceiptElement &e : s.elements)
            EXPECT_LE(e.rect.bottom(), 100 - 5 + 1e-9) << e.text.toStdString();
    }
}

TEST(ReceiptLayout, TextWithoutSizeRunsToTheRightMarginAndTakesOneLine)
{
    ReceiptTemplate t = slipTemplate();
    // A size of 0 × 0 makes the layout run the text from 2 + 5 out to the right margin, 60 − 4 =
    // 56, and give it one line of its font size.
    t.pages[0].bands[0].items = {text(5, 0, u"x"_s, 0, 0)};
    t.pages[0].bands[0].items[0].fontSize = 12;
    const ReceiptDocument doc =
        ReceiptLayout::build(t, lines(0), ReceiptPageSetup{}, ReceiptPageChoice{});
    const QRectF r = doc.sheets.first().elements.first().rect;
    EXPECT_DOUBLE_EQ(r.left(), 2 + 5);
    EXPECT_DOUBLE_EQ(r.right(), 60 - 4);
    EXPECT_DOUBLE_EQ(r.height(), ReceiptLayout::lineHeight(12));
    // For 12 pt: 12 × 25.4 / 72 ≈ 4.233 mm, times 1.25 ≈ 5.292 mm.
    EXPECT_NEAR(ReceiptLayout::lineHeight(12), 12 * 25.4 / 72 * 1.25, 1e-9);
}

TEST(ReceiptLayout, SettingsChooseCustomerAndStubPages)
{
    const ReceiptTemplate sypt = *ReceiptTemplateStore::defaultTemplate(u"sypt"_s);
    const ReceiptData sample = SampleReceiptData(QDateTime(QDate(2026, 12, 11), QTime(9, 30)));
    auto names = [&](ReceiptPageChoice choice) {
        QStringList out;
        for (const ReceiptSheet &s :
             ReceiptLayout::build(sypt, sample, ReceiptPageSetup{}, choice).sheets)
            out << s.pageName;
        return out;
    };
    // The first field of the choice selects the customer page Page1, and the second selects the
    // Stub page. With both off the document has no sheets.
    EXPECT_EQ(names({true, false}), QStringList{u"Page1"_s});
    EXPECT_EQ(names({false, true}), QStringList{u"Stub"_s});
    EXPECT_EQ(names({true, true}), (QStringList{u"Page1"_s, u"Stub"_s}));
    EXPECT_TRUE(names({false, false}).isEmpty());

    test::TempShop shop;
    auto fromSettings = [&] {
        const ReceiptPageChoice c = ReceiptPageChoice::fromSettings(shop.db());
        return std::pair{c.customer, c.stub};
    };
    // PT_SY drives the customer page and PT_YG the stub; a missing row reads as off.
    EXPECT_EQ(fromSettings(), std::pair(true, false)); // a new shop prints the customer page
    shop.db().exec(u"DELETE FROM BASE_SET WHERE ITEMS IN ('PT_SY', 'PT_YG')"_s);
    EXPECT_EQ(fromSettings(), std::pair(false, false)); // never saved: off
    SetSetting(shop.db(), u"PT_SY"_s, u"1"_s);
    EXPECT_EQ(fromSettings(), std::pair(true, false));
    SetSetting(shop.db(), u"PT_YG"_s, u"1"_s);
    SetSetting(shop.db(), u"PT_SY"_s, u"0"_s);
    EXPECT_EQ(fromSettings(), std::pair(false, true));
}

TEST(ReceiptLayout, PaperAndMarginsComeFromTheShopSettings)
{
    test::TempShop shop;
    auto sheet = [&] {
        const ReceiptDocument doc = ReceiptLayout::build(
            slipTemplate(), lines(1), ReceiptPageSetup::fromSettings(shop.db()), {});
        return doc.sheets.first();
    };
    // Never saved (a new shop has them seeded; take them away): the template's paper.
    shop.db().exec(u"DELETE FROM BASE_SET WHERE ITEMS IN ('PaperWidth', 'PaperHeight', "
                   "'TopMargin', 'BottomMargin', 'LeftMargin', 'RightMargin')"_s);
    // With the paper settings deleted, the template's own 60 × 100 page and its margins apply. The
    // first element is at (left 2, top 3 + item y 1).
    EXPECT_EQ(sheet().size, QSizeF(60, 100));
    EXPECT_EQ(sheet().elements.first().rect.topLeft(), QPointF(2, 3 + 1));

    // The parameter window's "默认设置": 58 × 140, 2 mm all round.
    for (const auto &[item, value] :
         {std::pair{u"PaperWidth"_s, u"58"_s}, std::pair{u"PaperHeight"_s, u"140"_s},
          std::pair{u"LeftMargin"_s, u"2"_s}, std::pair{u"TopMargin"_s, u"2"_s},
          std::pair{u"RightMargin"_s, u"2"_s}, std::pair{u"BottomMargin"_s, u"2"_s}})
        SetSetting(shop.db(), item, value);
    // Once all six settings are saved they replace the template's paper size and margins, so the
    // header item moves to (2, 2 + 1).
    EXPECT_EQ(sheet().size, QSizeF(58, 140));
    EXPECT_EQ(sheet().elements.first().rect.topLeft(), QPointF(2, 2 + 1));

    // Saved empty (or not a number): 5.
    SetSetting(shop.db(), u"LeftMargin"_s, QString());
    SetSetting(shop.db(), u"TopMargin"_s, u"abc"_s);
    SetSetting(shop.db(), u"PaperHeight"_s, QString());
    // The empty or non-numeric values fall back to 5: height 5, left 5, top 5. Width 58 and the
    // right and bottom margins keep their saved values of 2.
    EXPECT_EQ(sheet().size, QSizeF(58, 5));
    EXPECT_EQ(sheet().elements.first().rect.topLeft(), QPointF(5, 5 + 1));

    const ReceiptPageSetup setup = ReceiptPageSetup::fromSettings(shop.db());
    EXPECT_EQ(setup.width, 58);
    EXPECT_EQ(setup.height, 5);
    EXPECT_EQ(setup.rightMargin, 2);
    EXPECT_EQ(setup.bottomMargin, 2);
    SetSetting(shop.db(), u"PaperWidth"_s, u"0"_s);
    SetSetting(shop.db(), u"BottomMargin"_s, u"0"_s);
    // A width of 0 falls back to 5, but a bottom margin of 0 is kept, so zero is accepted for
    // margins only.
    EXPECT_EQ(ReceiptPageSetup::fromSettings(shop.db()).width, 5); // no paper is 0 wide
    EXPECT_EQ(ReceiptPageSetup::fromSettings(shop.db()).bottomMargin, 0);

    // Absurd sizes typed or planted in the settings: 5 as well.
    for (const QString &absurd : {u"1e300"_s, u"1001"_s, u"inf"_s, u"nan"_s, u"-1"_s}) {
        // Huge, non-finite, "nan" and negative texts all fall back to 5, for the paper width and
        // the top margin alike.
        SetSetting(shop.db(), u"PaperWidth"_s, absurd);
        SetSetting(shop.db(), u"TopMargin"_s, absurd);
        const ReceiptPageSetup bad = ReceiptPageSetup::fromSettings(shop.db());
        EXPECT_EQ(bad.width, 5) << absurd.toStdString();
        EXPECT_EQ(bad.topMargin, 5) << absurd.toStdString();
    }
}
