/*
 * Supplies the receipt designer with the variables and dataset columns a template may print, fills
 * in the shop's own variables from the database, and builds a made-up sale for previews. Dataset
 * fields are named "dataset.column", the same form ReceiptData::fill resolves for
 * ${DATASET.FIELD}. The sample's line totals come from SalesLineTotal, and D_ZJ, D_HJ and D_HY are
 * Money sums of those same lines, so a preview's totals agree with its lines.
 */
#include "core/receipts/receipt_fields.h"

#include "core/db/database.h"
#include "core/money/line_totals.h"
#include "core/receipts/receipt_data.h"
#include "core/settings/shop_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

QVector<ReceiptField> ReceiptVariables()
{
    // A name is what a template writes inside ${ }; a caption only labels it in the designer's
    // list.
    return {
        {u"D_NAME"_s, u"店名"_s},        {u"D_TITLE"_s, u"单据标题"_s},
        {u"D_DNO"_s, u"单据号"_s},       {u"D_DATE"_s, u"日期时间"_s},
        {u"CARDNO"_s, u"会员卡号"_s},    {u"D_KNAME"_s, u"会员姓名"_s},
        {u"D_KTYPE"_s, u"会员卡类型"_s}, {u"D_KYE"_s, u"卡内余额"_s},
        {u"D_KJF"_s, u"会员积分"_s},     {u"D_KYC"_s, u"剩余次数"_s},
        {u"D_CM"_s, u"存款金额"_s},      {u"D_SYMAN"_s, u"收银员"_s},
        {u"D_ZJ"_s, u"原价合计"_s},      {u"D_HJ"_s, u"合计金额"_s},
        {u"D_XJ"_s, u"现金付款"_s},      {u"D_XY"_s, u"银行卡付款"_s},
        {u"D_HY"_s, u"会员卡付款"_s},    {u"D_DJ"_s, u"代金券付款"_s},
        {u"D_ZL"_s, u"找零"_s},          {u"DQ_JF"_s, u"兑换前积分"_s},
        {u"DHSP"_s, u"兑换礼品"_s},      {u"XHJF"_s, u"消耗积分"_s},
        {u"D_ADDR"_s, u"店铺地址"_s},    {u"D_TEL"_s, u"店铺电话"_s},
        {u"AD1"_s, u"小票广告语1"_s},    {u"AD2"_s, u"小票广告语2"_s},
        {u"AD3"_s, u"小票广告语3"_s},
    };
}

QString ServiceLinesDataset()
{
    return u"frxdbdtstXS_CPS"_s;
}

QString ProductLinesDataset()
{
    return u"frxdbdtstXS_CPS2"_s;
}

QVector<ReceiptField> ReceiptDatasetFields()
{
    const struct
    {
        QString column;
        QString caption;
    } columns[] = {
        {u"CP_NAME"_s, u"名称"_s},  {u"CP_DW_C"_s, u"单位"_s},  {u"CP_JG"_s, u"单价"_s},
        {u"CP_COU"_s, u"数量"_s},   {u"CP_YH"_s, u"折扣"_s},    {u"CP_HJ"_s, u"合计"_s},
        {u"BM"_s, u"编码"_s},       {u"TC_MAN1"_s, u"员工1"_s}, {u"TC_MAN2"_s, u"员工2"_s},
        {u"TC_MAN3"_s, u"员工3"_s},
    };
    QVector<ReceiptField> fields;
    // Each of the ten columns is offered under both datasets, 20 fields in all, captions prefixed
    // with 服务 or 产品: "frxdbdtstXS_CPS.CP_JG" is listed as 服务单价.
    for (const auto &[dataset, kind] : {std::pair{ServiceLinesDataset(), u"服务"_s},
                                        std::pair{ProductLinesDataset(), u"产品"_s}}) {
        for (const auto &c : columns)
            fields.append({dataset + u'.' + c.column, kind + c.caption});
    }
    return fields;
}

void AddShopVariables(Database &db, ReceiptData &data)
{
    // Only the first row of BASE_SHOP is read.
    const Record shop = db.row(u"SELECT name, daddr, dtel FROM BASE_SHOP LIMIT 1"_s);
    data.set(u"D_NAME"_s, shop.value(u"name"_s).toString());
    data.set(u"D_ADDR"_s, shop.value(u"daddr"_s).toString());
    data.set(u"D_TEL"_s, shop.value(u"dtel"_s).toString());
    // The advertising lines are read from settings stored under the same names as the variables.
    for (const QString &ad : {u"AD1"_s, u"AD2"_s, u"AD3"_s})
        data.set(ad, GetSetting(db, ad));
}

ReceiptData SampleReceiptData(const QDateTime &now)
{
    ReceiptData data;
    const struct
    {
        const char16_t *name;
        const char16_t *value;
    } values[] = {
        {u"D_NAME", u"我的美发店"},
        {u"D_TITLE", u"会员卡存款单"},
        {u"D_DNO", u"XS202612110001"},
        {u"CARDNO", u"8001"},
        {u"D_KNAME", u"王丽"},
        {u"D_KTYPE", u"金卡"},
        {u"D_KYE", u"856.60"},
        {u"D_KJF", u"120"},
        {u"D_KYC", u"5"},
        {u"D_CM", u"500"},
        {u"D_SYMAN", u"管理员"},
        {u"D_XJ", u"￥0.00"},
        {u"D_XY", u"￥0.00"},
        {u"D_DJ", u"￥0.00"},
        {u"D_ZL", u"￥0.00"},
        {u"DQ_JF", u"320"},
        {u"DHSP", u"护发精油"},
        {u"XHJF", u"200"},
        {u"D_ADDR", u"幸福路88号"},
        {u"D_TEL", u"0571-88886666"},
        {u"AD1", u"感谢您的光临！"},
        {u"AD2", u"会员生日当月消费享八折"},
        {u"AD3", u""},
    };
    for (const auto &v : values)
        data.set(QString::fromUtf16(v.name), QString::fromUtf16(v.value));
    // D_DATE is the only value taken from `now`, so a preview shows the current time while
    // everything else stays fixed.
    data.set(u"D_DATE"_s, now.toString(u"yyyy-MM-dd HH:mm:ss"_s));

    // Lines as a slip stores them (REAL yuan and factor); the sums printed
    // above them are those of the lines.
    const QStringList columns = {u"BM"_s,      u"CP_NAME"_s, u"CP_DW_C"_s, u"CP_JG"_s,
                                 u"CP_COU"_s,  u"CP_YH"_s,   u"CP_HJ"_s,   u"TC_MAN1"_s,
                                 u"TC_MAN2"_s, u"TC_MAN3"_s, u"JCXF"_s};
    Money listed;
    Money total;
    auto line = [&](Table &lines, const QString &bm, const QString &name, const QString &unit,
                    Money price, int count, const QString &factorText, const QString &staff) {
        // factorText is always one of the literal factors passed below ("0.8" or "1").
        const Rate factor = *Rate::parse(factorText);
        const Money lineTotal = SalesLineTotal(count, price, factor);
        // listed sums price × count before any discount for 原价合计: 38 + 120 + 68 = 226; total sums
        // the discounted line totals.
        listed += price.times(count);
        total += lineTotal;
        // Values follow `columns` in order, with prices, factors and totals in their stored form,
        // as a slip holds them.
        lines.appendRow({bm, name, unit, price.toDb(), count, factor.toDb(), lineTotal.toDb(),
                         staff, QString(), QString(), u"0"_s});
    };
    Table services(columns);
    line(services, u"F001"_s, u"洗剪吹"_s, u"次"_s, Money::fromYuan(38), 1, u"0.8"_s, u"007"_s);
    line(services, u"F002"_s, u"焗油护理"_s, u"次"_s, Money::fromYuan(120), 1, u"0.8"_s, u"012"_s);
    data.setDataset(ServiceLinesDataset(), services);
    Table products(columns);
    line(products, u"C001"_s, u"洗发水"_s, u"瓶"_s, Money::fromYuan(68), 1, u"1"_s, u"007"_s);
    data.setDataset(ProductLinesDataset(), products);
    data.set(u"D_ZJ"_s, listed.toDisplay());
    data.set(u"D_HJ"_s, total.toDisplay());
    // The whole total is shown as paid by member card, which agrees with D_XJ, D_XY, D_DJ and D_ZL
    // being set to ￥0.00 above.
    data.set(u"D_HY"_s, total.toDisplay());
    return data;
}

} // namespace velora
