// The receipt template file: what it reads, what it refuses and why, and
// that what it writes reads back the same.
#include "core/receipts/receipt_template.h"
#include "core/receipts/receipt_template_store.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <array>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Wraps a pages array in a valid header (format and version 1), so each case differs only in its
// pages. For example, withPages("[]") gives a template with an empty page list.
QByteArray withPages(const QByteArray &pages)
{
    return R"({"format": "velora-receipt", "version": 1, "pages": )" + pages + "}";
}

// Puts one item into the first band (a header of height 5) of a page named Page1, so any error it
// triggers is located at page 1, band 1, item 1.
QByteArray withItem(const QByteArray &item)
{
    return withPages(R"([{"name": "Page1", "bands": [{"kind": "header", "height": 5, "items": [)" +
                     item + "]}]}]");
}

} // namespace

// Reads every kind of field once. Left-out values take defaults: a page without a role is
// Customer, an item without position or size gets zeros, font size 9, not bold and left-aligned,
// and a band without a height gets 5.
TEST(ReceiptTemplate, ReadsEveryPartWithDefaultsForWhatIsLeftOut)
{
    const Result<ReceiptTemplate> t = ReceiptTemplate::parse(withPages(R"([
        {"name": "Page1", "width": 80, "height": 200,
         "margins": {"left": 3, "top": 4, "right": 5, "bottom": 6},
         "bands": [
           {"kind": "header", "height": 12, "items": [
              {"type": "text", "x": 1, "y": 2, "w": 50, "h": 6, "text": "${D_NAME}",
               "size": 12, "bold": true, "align": "center"},
              {"type": "line", "x": 0, "y": 11, "w": 74, "h": -1, "thickness": 0.5}]},
           {"kind": "data", "dataset": "frxdbdtstXS_CPS", "height": 4,
            "items": [{"type": "text", "text": "${frxdbdtstXS_CPS.CP_NAME}"}]},
           {"kind": "footer"}]},
        {"name": "Stub", "role": "stub", "bands": []}])"));
    ASSERT_TRUE(t.ok()) << t.message.toStdString();
    ASSERT_EQ(t->pages.size(), 2);
    const ReceiptPage &p = t->pages.at(0);
    EXPECT_EQ(p.role, ReceiptPage::Role::Customer);
    EXPECT_EQ(
        (std::array{p.width, p.height, p.leftMargin, p.topMargin, p.rightMargin, p.bottomMargin}),
        (std::array{80.0, 200.0, 3.0, 4.0, 5.0, 6.0}));
    ASSERT_EQ(p.bands.size(), 3);
    const ReceiptItem &title = p.bands.at(0).items.at(0);
    EXPECT_EQ(title.text, u"${D_NAME}"_s);
    EXPECT_EQ(title.fontSize, 12);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.align, ReceiptItem::Align::Center);
    EXPECT_EQ((std::array{title.x, title.y, title.w, title.h}), (std::array{1.0, 2.0, 50.0, 6.0}));
    // A line item may have a negative height. The broken-file cases refuse negative w only for
    // text items, and for lines only below -1000.
    const ReceiptItem &rule = p.bands.at(0).items.at(1);
    EXPECT_EQ(rule.kind, ReceiptItem::Kind::Line);
    EXPECT_EQ(rule.h, -1);
    EXPECT_EQ(rule.thickness, 0.5);

    const ReceiptBand &lines = p.bands.at(1);
    EXPECT_EQ(lines.kind, ReceiptBand::Kind::Data);
    EXPECT_EQ(lines.dataset, u"frxdbdtstXS_CPS"_s);
    const ReceiptItem &plain = lines.items.at(0);
    EXPECT_EQ((std::array{plain.x, plain.y, plain.w, plain.h, plain.fontSize}),
              (std::array{0.0, 0.0, 0.0, 0.0, 9.0}));
    EXPECT_FALSE(plain.bold);
    EXPECT_EQ(plain.align, ReceiptItem::Align::Left);
    EXPECT_EQ(p.bands.at(2).height, 5); // default band height

    // A stub page without sizes gets its own defaults: 58 wide, 140 high, with a left margin of 2.
    const ReceiptPage &stub = t->pages.at(1);
    EXPECT_EQ(stub.role, ReceiptPage::Role::Stub);
    EXPECT_EQ((std::array{stub.width, stub.height, stub.leftMargin}),
              (std::array{58.0, 140.0, 2.0}));
    // page() compares names without regard to case and returns a pointer into pages, or nullptr
    // when no page matches.
    EXPECT_EQ(t->page(u"stub"_s), &t->pages.at(1)); // page names ignore case
    EXPECT_EQ(t->page(u"Page3"_s), nullptr);
}

// Each case must be refused with a message containing its reason. Positions are counted from 1 as
// page, band and item.
TEST(ReceiptTemplate, BrokenFilesAreRefusedWithWhatIsWrongAndWhere)
{
    // The first cases break the file header (bad JSON, not an object, wrong format, unsupported or
    // missing version). The rest break one field of a page, band or item.
    const struct
    {
        QByteArray json;
        QString reason;
    } cases[] = {
        {"{\"format\": \"velora-receipt\", ", u"不是有效的JSON"_s},
        {"[1, 2]", u"文件内容不是小票模板"_s},
        {R"({"format": "report", "version": 1, "pages": []})", u"缺少“format”"_s},
        {R"({"format": "velora-receipt", "version": 2, "pages": []})", u"模板版本“2”不受支持"_s},
        {R"({"format": "velora-receipt", "pages": []})", u"缺少模板版本“version”"_s},
        {withPages("[]"), u"模板没有页面"_s},
        {withPages(R"([{"bands": []}])"), u"第1页：缺少页面名称“name”"_s},
        {withPages(R"([{"name": "P", "role": "boss", "bands": []}])"),
         u"第1页：“role”的值“boss”无效"_s},
        {withPages(R"([{"name": "P", "width": 0, "bands": []}])"), u"第1页：页面宽和高应大于0"_s},
        {withPages(R"([{"name": "P"}])"), u"第1页：缺少区域列表“bands”"_s},
        // Sizes no paper or printer has would overflow the renderer's arithmetic.
        {withPages(R"([{"name": "P", "width": 1e300, "bands": []}])"),
         u"第1页：“width”不能大于1000"_s},
        {withPages(R"([{"name": "P", "height": 1001, "bands": []}])"),
         u"第1页：“height”不能大于1000"_s},
        {withPages(R"([{"name": "P", "margins": {"left": 1e300}, "bands": []}])"),
         u"第1页：“left”不能大于1000"_s},
        {withPages(R"([{"name": "P", "bands": [{"kind": "header", "height": 1e300}]}])"),
         u"第1页第1区域：“height”不能大于1000"_s},
        {withItem(R"({"type": "line", "w": -1e300})"), u"第1页第1区域第1项：“w”不能小于-1000"_s},
        {withItem(R"({"type": "text", "size": 1e300})"),
         u"第1页第1区域第1项：“size”不能大于1000"_s},
        {withPages(R"([{"name": "P", "bands": []}, {"name": "p", "bands": []}])"),
         u"页面名称“p”重复"_s},
        {withPages(R"([{"name": "P", "bands": [{"height": 4}]}])"), u"第1页第1区域：缺少“kind”"_s},
        {withPages(R"([{"name": "P", "bands": [{"kind": "data", "height": 4}]}])"),
         u"第1页第1区域：明细区域缺少“dataset”"_s},
        {withPages(R"([{"name": "P", "bands": [{"kind": "header", "height": "4"}]}])"),
         u"第1页第1区域：“height”应为数字"_s},
        {withItem(R"({"type": "picture"})"), u"第1页第1区域第1项：“type”的值“picture”无效"_s},
        {withItem(R"({"text": "x"})"), u"第1页第1区域第1项：缺少“type”"_s},
        {withItem(R"({"type": "text", "w": -3})"), u"第1页第1区域第1项：“w”不能小于0"_s},
        {withItem(R"({"type": "text", "size": 0})"), u"第1页第1区域第1项：“size”应大于0"_s},
        {withItem(R"({"type": "text", "bold": "yes"})"),
         u"第1页第1区域第1项：“bold”应为true或false"_s},
        {withItem(R"({"type": "text", "text": 12})"), u"第1页第1区域第1项：“text”应为文字"_s},
        {withItem(R"({"type": "text", "align": "middle"})"),
         u"第1页第1区域第1项：“align”的值“middle”无效"_s},
    };
    // contains is used rather than equality because the reason is one part of the message. On
    // failure the JSON is printed, because the reason alone does not identify the row.
    for (const auto &c : cases) {
        const Result<ReceiptTemplate> t = ReceiptTemplate::parse(c.json);
        EXPECT_FALSE(t.ok()) << c.json.toStdString();
        EXPECT_TRUE(t.message.contains(c.reason))
            << c.json.toStdString() << "\n  gave: " << t.message.toStdString();
    }
}

// Builds a template by hand with non-default values (fractional sizes, a newline in text, a
// negative line height, a data band, a footer) and checks that parse(toJson()) gives an equal
// template.
TEST(ReceiptTemplate, WhatIsWrittenReadsBackEqual)
{
    ReceiptTemplate t;
    ReceiptPage page;
    page.name = u"Page1"_s;
    page.width = 76.5;
    // A zero margin is accepted, while the broken cases refuse a zero width.
    page.bottomMargin = 0;
    ReceiptBand header;
    header.height = 10.25;
    ReceiptItem text;
    text.text = u"店名：${D_NAME}\n第二行"_s;
    text.x = 1.5;
    text.w = 40;
    text.h = 4;
    text.fontSize = 10.5;
    text.bold = true;
    text.align = ReceiptItem::Align::Right;
    ReceiptItem rule;
    rule.kind = ReceiptItem::Kind::Line;
    rule.w = 50;
    rule.h = -0.5;
    rule.thickness = 0.3;
    header.items = {text, rule};
    ReceiptBand lines;
    lines.kind = ReceiptBand::Kind::Data;
    lines.dataset = u"frxdbdtstXS_CPS2"_s;
    ReceiptBand footer;
    footer.kind = ReceiptBand::Kind::Footer;
    page.bands = {header, lines, footer};
    // The stub copies the first page and then changes its name, since page names that differ only
    // in case are refused as duplicates.
    ReceiptPage stub = page;
    stub.name = u"Stub"_s;
    stub.role = ReceiptPage::Role::Stub;
    t.pages = {page, stub};

    const Result<ReceiptTemplate> back = ReceiptTemplate::parse(t.toJson());
    ASSERT_TRUE(back.ok()) << back.message.toStdString();
    EXPECT_TRUE(*back == t);

    // Every shipped default must exist and must also survive a write and read-back unchanged.
    for (const QString &name : ReceiptTemplateStore::defaultNames()) {
        const std::optional<ReceiptTemplate> shipped = ReceiptTemplateStore::defaultTemplate(name);
        ASSERT_TRUE(shipped.has_value()) << name.toStdString();
        const Result<ReceiptTemplate> again = ReceiptTemplate::parse(shipped->toJson());
        ASSERT_TRUE(again.ok()) << again.message.toStdString();
        EXPECT_TRUE(*again == *shipped) << name.toStdString();
    }
}
