/*
 * Defines three exchange kinds, for service items, products and members, each a function-local
 * static built on first use. Also provides the column lookups on a kind and the proposed export
 * file name. Service items and products share one column list from catalogColumns, and products
 * append four columns of their own. Both of these name TCJE as the commission amount, whose method
 * is the TC_TYPE column. Members key on CARDNO, also keep BM unique, and have PY derived from
 * NAME.
 */
#include "core/io/exchange_kind.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

using T = ExchangeColumn::Type;

// The headers service items and products share, in their order.
QVector<ExchangeColumn> catalogColumns()
{
    // Returns a fresh vector on every call, so ProductExchange can append to its copy without
    // changing the service item list.
    return {
        {u"编码"_s, u"BM"_s, T::Text},
        {u"名称"_s, u"NAME"_s, T::Text},
        {u"条码"_s, u"FTM"_s, T::Text},
        {u"简拼"_s, u"FPY"_s, T::Text},
        {u"产品类别"_s, u"FLB"_s, T::Text},
        {u"计量单位"_s, u"FDW"_s, T::Text},
        {u"成本"_s, u"FCB"_s, T::Real},
        {u"价格"_s, u"FJG"_s, T::Real},
        {u"备注"_s, u"FSM"_s, T::Text},
        {u"产品是否启用"_s, u"FZT"_s, T::Int},
        {u"产品是否打折"_s, u"FDZ"_s, T::Int},
        {u"产品是否积分"_s, u"FJF"_s, T::Int},
        {u"建立日期"_s, u"MDATE"_s, T::DateTime},
        {u"提成金额"_s, u"TCJE"_s, T::Real},
        {u"提成方式"_s, u"TC_TYPE"_s, T::CommissionMethod},
    };
}

} // namespace

// Each kind below names a key that its own column list contains, BM or CARDNO, which is what the
// assertion checks.
const ExchangeColumn &ExchangeKind::key() const
{
    const ExchangeColumn *k = find(keyColumn);
    Q_ASSERT(k);
    return *k;
}

const ExchangeColumn *ExchangeKind::find(const QString &column) const
{
    // Linear search by table column name, and the first match wins.
    for (const ExchangeColumn &c : columns) {
        if (c.column == column)
            return &c;
    }
    return nullptr;
}

const ExchangeKind &ServiceItemExchange()
{
    // Fields in declaration order: table, key, sheet, columns, no unique columns, TCJE as the
    // commission amount, and no initials columns.
    static const ExchangeKind kind{u"BASE_FW"_s, u"BM"_s,   u"sheet2"_s, catalogColumns(),
                                   {},           u"TCJE"_s, {},          {}};
    return kind;
}

const ExchangeKind &ProductExchange()
{
    // Built in a lambda so that the shared catalog list can be extended before the static is set.
    static const ExchangeKind kind = [] {
        ExchangeKind k{u"BASE_CP"_s, u"BM"_s, u"sheet2"_s, catalogColumns(), {}, u"TCJE"_s, {}, {}};
        k.columns << ExchangeColumn{u"供货商编码"_s, u"FGHS"_s, T::Text}
                  << ExchangeColumn{u"产品保质期（月）"_s, u"FBZQ"_s, T::Int}
                  << ExchangeColumn{u"库存上限"_s, u"FKCSX"_s, T::Int}
                  << ExchangeColumn{u"库存下限"_s, u"FKCXX"_s, T::Int};
        return k;
    }();
    return kind;
}

// uniqueColumns holds BM, there is no commission amount, and PY is filled with the initials of
// NAME.
const ExchangeKind &MemberExchange()
{
    // The member code is unique as well: a sheet row that would give a second
    // member an existing code is skipped rather than failing the whole file.
    static const ExchangeKind kind{
        u"BASE_KH"_s,
        u"CARDNO"_s,
        u"sheet2"_s,
        {
            {u"卡号"_s, u"CARDNO"_s, T::Text},         {u"会员编码"_s, u"BM"_s, T::Text},
            {u"姓名"_s, u"NAME"_s, T::Text},           {u"手机"_s, u"TEL"_s, T::Text},
            {u"卡余额"_s, u"KYE"_s, T::Real},          {u"卡类型"_s, u"HYCARD"_s, T::Text},
            {u"密码"_s, u"CARDPWD"_s, T::Password},    {u"会员积分"_s, u"KJF"_s, T::Int},
            {u"身份证号"_s, u"IDCARD"_s, T::Text},     {u"建立日期"_s, u"MDATE"_s, T::DateTime},
            {u"办卡日期"_s, u"KKDATE"_s, T::DateTime}, {u"创建人"_s, u"OPT_MAN"_s, T::Text},
            {u"修改人"_s, u"MOD_MAN"_s, T::Text},      {u"卡状态"_s, u"KST"_s, T::Text},
            {u"卡有效期"_s, u"VM"_s, T::Text},         {u"消费总金额"_s, u"XFSUM"_s, T::Real},
            {u"车牌号码"_s, u"POSTCODE"_s, T::Text},   {u"顾客地址"_s, u"ADDR"_s, T::Text},
            {u"备注信息"_s, u"SM"_s, T::Text},         {u"QQ号码"_s, u"QQ"_s, T::Text},
        },
        {u"BM"_s},
        {},
        u"PY"_s,
        u"NAME"_s};
    return kind;
}

QString ExchangeFileName(const QString &baseName, const QDateTime &now)
{
    // The parts are unpadded numbers with no separator between hour, minute and second, so
    // 09:30:05 becomes "9305".
    const QDate d = now.date();
    const QTime t = now.time();
    return baseName + u"%1_%2_%3_%4%5%6.xlsx"_s.arg(d.year())
                          .arg(d.month())
                          .arg(d.day())
                          .arg(t.hour())
                          .arg(t.minute())
                          .arg(t.second());
}

} // namespace velora
