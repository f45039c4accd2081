// Filling a template's texts: variables, dataset columns, number formats, and
// the shop's own lines.
#include "core/receipts/receipt_data.h"
#include "core/receipts/receipt_fields.h"
#include "core/receipts/receipt_template_store.h"
#include "core/settings/shop_settings.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

ReceiptData slip()
{
    ReceiptData d;
    d.set(u"D_NAME"_s, u"美丽发廊"_s);
    d.set(u"D_DNO"_s, u"XS202612110007"_s);
    d.set(u"D_HJ"_s, u"￥126.40"_s);
    d.set(u"D_KYE"_s, u"50.5"_s);
    Table lines({u"CP_NAME"_s, u"CP_JG"_s, u"CP_HJ"_s});
    lines.appendRow({u"洗剪吹"_s, 38.0, 30.4});
    lines.appendRow({u"焗油"_s, 120.0, 0.1 + 0.2});
    d.setDataset(u"frxdbdtstXS_CPS"_s, lines);
    return d;
}

} // namespace

TEST(ReceiptData, FillsVariablesAndDatasetColumns)
{
    const ReceiptData d = slip();
    const struct
    {
        QString text;
        QString dataset;
        int row;
        QString expected;
    } cases[] = {
        {u"${D_NAME}"_s, {}, -1, u"美丽发廊"_s},
        {u"单号：${D_DNO}  合计：${D_HJ}"_s, {}, -1, u"单号：XS202612110007  合计：￥126.40"_s},
        {u"${d_name}|${ D_NAME }"_s,
         {},
         -1,
         u"美丽发廊|美丽发廊"_s},               // names ignore case and spaces
        {u"[${D_NOTHING}]"_s, {}, -1, u"[]"_s}, // unknown: empty
        {u"${D_NAME}${D_DNO}"_s, {}, -1, u"美丽发廊XS202612110007"_s},
        // a column of the band's own row
        {u"${frxdbdtstXS_CPS.CP_NAME}"_s, u"frxdbdtstXS_CPS"_s, 1, u"焗油"_s},
        {u"${FRXDBDTSTXS_CPS.cp_name}"_s, u"frxdbdtstxs_cps"_s, 1, u"焗油"_s},
        // outside its band: the first row
        {u"${frxdbdtstXS_CPS.CP_NAME}"_s, {}, -1, u"洗剪吹"_s},
        {u"${frxdbdtstXS_CPS.CP_NAME}"_s, u"frxdbdtstXS_CPS2"_s, 1, u"洗剪吹"_s},
        // numbers as people read them, or as the format says
        {u"${frxdbdtstXS_CPS.CP_JG}"_s, u"frxdbdtstXS_CPS"_s, 0, u"38"_s},
        {u"${frxdbdtstXS_CPS.CP_HJ}"_s, u"frxdbdtstXS_CPS"_s, 1, u"0.3"_s},
        {u"${frxdbdtstXS_CPS.CP_JG:0.00}"_s, u"frxdbdtstXS_CPS"_s, 1, u"120.00"_s},
        {u"${frxdbdtstXS_CPS.CP_HJ:0}"_s, u"frxdbdtstXS_CPS"_s, 0, u"30"_s},
        {u"${D_KYE:0.00}"_s, {}, -1, u"50.50"_s},
        {u"${D_HJ:0.00}"_s, {}, -1, u"￥126.40"_s}, // not a number: as set
        {u"${D_KYE:yyyy}"_s, {}, -1, u"50.5"_s},    // not a number format: as set
        // unknown dataset, unknown column, a row past the end
        {u"[${frxdbdtstXS_CPS3.CP_NAME}]"_s, {}, -1, u"[]"_s},
        {u"[${frxdbdtstXS_CPS.CP_NOTE}]"_s, u"frxdbdtstXS_CPS"_s, 0, u"[]"_s},
        // written text stays as written
        {u"满100减$20 ${ unclosed"_s, {}, -1, u"满100减$20 ${ unclosed"_s},
        {u"${D_NAME} ${"_s, {}, -1, u"美丽发廊 ${"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(d.fill(c.text, c.dataset, c.row), c.expected) << c.text.toStdString();
}

// A format rounds the decimal the field holds once, half away from zero, at
// its own places; a stored double is that decimal, not its binary neighbour.
TEST(ReceiptData, NumberFormatsRoundOnceAtTheirPlaces)
{
    const struct
    {
        QVariant value;
        QString format;
        QString expected;
    } cases[] = {
        {u"1.049"_s, u"0.0"_s, u"1.0"_s}, // not 1.05 first, then 1.1
        {u"1.05"_s, u"0.0"_s, u"1.1"_s},
        {1.005, u"0.00"_s, u"1.01"_s},
        {-0.125, u"0.00"_s, u"-0.13"_s},
        {0.29 * 100, u"0"_s, u"29"_s},
        {2.5, u"0"_s, u"3"_s},
        {u"0.8"_s, u"0.000"_s, u"0.800"_s},
        {u"0.123456789"_s, u"0.00000000"_s, u"0.12345700"_s},
        {u"1e3"_s, u"0.00"_s, u"1000.00"_s},
        {u" 12.5 "_s, u"#.00"_s, u"12.50"_s},
        {u"1,234.5"_s, u"0.00"_s, u"1,234.5"_s}, // not a stored number: as set
    };
    for (const auto &c : cases) {
        ReceiptData d;
        Table lines(QStringList{u"V"_s});
        lines.appendRow({c.value});
        d.setDataset(u"lines"_s, lines);
        EXPECT_EQ(d.fill(u"${lines.V:"_s + c.format + u"}"_s), c.expected)
            << c.value.toString().toStdString() << " " << c.format.toStdString();
    }
}

TEST(ReceiptData, ValuesAndDatasetsCanBeReadBack)
{
    ReceiptData d = slip();
    EXPECT_TRUE(d.contains(u"d_dno"_s));
    EXPECT_FALSE(d.contains(u"D_ZL"_s));
    d.set(u"d_hj"_s, u"￥1.00"_s); // same variable, another spelling
    EXPECT_EQ(d.value(u"D_HJ"_s), u"￥1.00"_s);
    EXPECT_EQ(d.variableNames().size(), 4);
    EXPECT_EQ(d.dataset(u"FRXDBDTSTXS_CPS"_s).rowCount(), 2);
    EXPECT_TRUE(d.dataset(u"frxdbdtstXS_CPS2"_s).isEmpty());
    EXPECT_EQ(ReceiptData::textOf(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5))),
              u"2026-12-11 09:30:05"_s);
    EXPECT_EQ(ReceiptData::textOf(QVariant()), QString());
    EXPECT_EQ(ReceiptData::textOf(qint64(3)), u"3"_s);
}

TEST(ReceiptData, ShopLinesComeFromTheShopAndItsSettings)
{
    test::TempShop shop;
    shop.db().exec(u"UPDATE BASE_SHOP SET name = ?, daddr = ?, dtel = ?"_s,
                   {u"美丽发廊"_s, u"幸福路8号"_s, u"0571-12345678"_s});
    SetSetting(shop.db(), u"AD1"_s, u"欢迎再来"_s);
    SetSetting(shop.db(), u"AD3"_s, u"周三会员日"_s);
    ReceiptData d;
    AddShopVariables(shop.db(), d);
    EXPECT_EQ(d.fill(u"${D_NAME}|${D_ADDR}|${D_TEL}|${AD1}|${AD2}|${AD3}"_s),
              u"美丽发廊|幸福路8号|0571-12345678|欢迎再来||周三会员日"_s);
}

// A misspelt field in a shipped template would print nothing, silently.
TEST(ReceiptData, ShippedTemplatesUseOnlyKnownFields)
{
    QSet<QString> known;
    for (const ReceiptField &f : ReceiptVariables())
        known.insert(f.name);
    for (const ReceiptField &f : ReceiptDatasetFields())
        known.insert(f.name);
    const ReceiptData sample = SampleReceiptData(QDateTime(QDate(2026, 12, 11), QTime(9, 30)));
    // The sample's sums are those of its lines.
    EXPECT_EQ(sample.value(u"D_ZJ"_s), u"￥226.00"_s);
    EXPECT_EQ(sample.value(u"D_HJ"_s), u"￥194.40"_s);
    EXPECT_EQ(sample.fill(u"${frxdbdtstXS_CPS.CP_HJ}"_s), u"30.4"_s);
    const QRegularExpression field(u"\\$\\{([^}:]+)(:[^}]*)?\\}"_s);
    for (const QString &name : ReceiptTemplateStore::defaultNames()) {
        const std::optional<ReceiptTemplate> t = ReceiptTemplateStore::defaultTemplate(name);
        ASSERT_TRUE(t.has_value());
        int fields = 0;
        for (const ReceiptPage &p : t->pages) {
            for (const ReceiptBand &b : p.bands) {
                for (const ReceiptItem &i : b.items) {
                    for (const QRegularExpressionMatch &m : field.globalMatch(i.text)) {
                        ++fields;
                        EXPECT_TRUE(known.contains(m.captured(1)))
                            << name.toStdString() << ": " << m.captured(1).toStdString();
                        // A data band prints columns of its own dataset.
                        if (b.kind == ReceiptBand::Kind::Data && m.captured(1).contains(u'.')) {
                            EXPECT_TRUE(m.captured(1).startsWith(b.dataset + u'.'))
                                << m.captured(1).toStdString();
                        }
                    }
                }
            }
        }
        EXPECT_GT(fields, 10) << name.toStdString();
    }
    // and the sample sets every variable the designer offers
    for (const ReceiptField &f : ReceiptVariables())
        EXPECT_TRUE(sample.contains(f.name)) << f.name.toStdString();
}
