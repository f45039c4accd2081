/*
 * Answers the customer consumption enquiry from the sales slips (XS_DAN) and their lines (XS_CPS).
 * slips() turns the chosen item and value into one WHERE condition, reads the slips of the range's
 * days with their state and customer kind as dictionary names, and copies them into a grid table
 * whose column order comes from slipColumns() and slipMoney(). serviceLines() and productLines()
 * share lines(), which reads one slip's lines of one kind and recomputes each line's total instead
 * of reading it. The column lists are built once and kept in function statics.
 */
#include "core/accounts/consumer_enquiry.h"

#include "core/base/date_time.h"
#include "core/db/database.h"
#include "core/db/sql_dialect.h"
#include "core/dictionary/dictionary.h"
#include "core/money/line_totals.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

using Kind = ReportColumn::Kind;

// Customer kind of a walk-in slip (KH_TYPE); the same text as kProductLine, but it is matched
// against a different column.
const QString kWalkIn = u"1002"_s;
// Line kinds in XS_CPS.CP_LB: services and products of a slip are told apart only by these.
const QString kServiceLine = u"1001"_s;
const QString kProductLine = u"1002"_s;

// The slip column searched for an item. WalkIn has no column and gives an empty name; slips()
// handles WalkIn before calling this.
QString columnOf(ConsumerEnquiry::Item item)
{
    switch (item) {
    case ConsumerEnquiry::Item::SlipNo:
        return u"DNO"_s;
    case ConsumerEnquiry::Item::CardNo:
        return u"CARDNO"_s;
    case ConsumerEnquiry::Item::CustomerName:
        return u"KH_NAME"_s;
    case ConsumerEnquiry::Item::Phone:
        return u"KH_TEL"_s;
    case ConsumerEnquiry::Item::HandNo:
        return u"M_SDNO"_s;
    case ConsumerEnquiry::Item::WalkIn:
        break;
    }
    return {};
}

// The money columns of a slip, in the grid's order.
struct SlipMoney
{
    QString title;
    QString field;
};

// The order here is both the grid order and the order of the money fields in the SELECT, so
// slips() can copy them by position 5 onwards.
const QVector<SlipMoney> &slipMoney()
{
    static const QVector<SlipMoney> list = {
        {u"合计"_s, u"M_HJ"_s},       {u"优惠"_s, u"M_YH"_s},       {u"应收"_s, u"M_YS"_s},
        {u"现金消费"_s, u"M_XJ"_s},   {u"会员卡消费"_s, u"M_HY"_s}, {u"银行卡消费"_s, u"M_XY"_s},
        {u"代金券消费"_s, u"M_DJ"_s}, {u"积分消费"_s, u"M_JF"_s},   {u"积分低现"_s, u"M_DX"_s},
        {u"免单"_s, u"M_MD"_s},       {u"欠款"_s, u"M_KQ"_s},
    };
    return list;
}

// lines() appends its nine values in this order: name, unit, price, quantity, discount, total and
// three commission staff names.
QVector<ReportColumn> lineColumns(const QString &nameTitle)
{
    return {{nameTitle, Kind::Text},       {u"单位"_s, Kind::Text},
            {u"单价(元)"_s, Kind::Money},  {u"数量"_s, Kind::Integer},
            {u"折扣"_s, Kind::Rate},       {u"合计(元)"_s, Kind::Money},
            {u"提成|员工1"_s, Kind::Text}, {u"提成|员工2"_s, Kind::Text},
            {u"提成|员工3"_s, Kind::Text}};
}

// A NULL stays null; any other value is turned into its text.
QVariant textOrNull(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant(v.toString());
}

} // namespace

const QVector<ConsumerEnquiry::Choice> &ConsumerEnquiry::items()
{
    static const QVector<Choice> list = {
        {u"消费单据号码"_s, Item::SlipNo},   {u"顾客会员卡号码"_s, Item::CardNo},
        {u"顾客姓名"_s, Item::CustomerName}, {u"顾客手机号码"_s, Item::Phone},
        {u"散客"_s, Item::WalkIn},           {u"手工单号"_s, Item::HandNo},
    };
    return list;
}

const QVector<ReportColumn> &ConsumerEnquiry::slipColumns()
{
    // Five text columns, then one money column per slipMoney() entry, then operator, time and
    // memo: 5 + 11 + 3 = 19 columns.
    static const QVector<ReportColumn> list = [] {
        QVector<ReportColumn> out = {{u"流水单号码"_s, Kind::Text},
                                     {u"手工单号"_s, Kind::Text},
                                     {u"状态"_s, Kind::Text},
                                     {u"类型"_s, Kind::Text},
                                     {u"姓名"_s, Kind::Text}};
        for (const SlipMoney &m : slipMoney())
            out << ReportColumn{m.title, Kind::Money};
        out << ReportColumn{u"操作员"_s, Kind::Text} << ReportColumn{u"下单时间"_s, Kind::DateTime}
            << ReportColumn{u"备注"_s, Kind::Text};
        return out;
    }();
    return list;
}

const QVector<ReportColumn> &ConsumerEnquiry::serviceLineColumns()
{
    static const QVector<ReportColumn> list = lineColumns(u"服务项目"_s);
    return list;
}

const QVector<ReportColumn> &ConsumerEnquiry::productLineColumns()
{
    static const QVector<ReportColumn> list = lineColumns(u"产品名称"_s);
    return list;
}

Result<Table> ConsumerEnquiry::slips(std::optional<Item> item, const QString &value,
                                     const ReportRange &range) const
{
    const QString typed = value.trimmed();
    // The second argument names the missing input: "item" when none was chosen, otherwise "value".
    if (!item || (*item != Item::WalkIn && typed.isEmpty()))
        return Result<Table>::refuse(u"查询条件为空"_s, item ? u"value"_s : u"item"_s);

    // The range is widened to whole days; the query compares RU_DATE as >= first and < last.
    const DateTimeText::DayRange days = DateTimeText::wholeDays(range.from(), range.to());
    QString condition;
    QVariantList values;
    if (*item == Item::WalkIn) {
        condition = u"D.KH_TYPE = ?"_s;
        values << kWalkIn;
    } else {
        // Case-insensitive containment: the typed text is turned into a pattern that matches it
        // anywhere in the field.
        condition = SqlDialect::containsIgnoringCase(u"D."_s + columnOf(*item));
        values << SqlDialect::containsPattern(typed);
    }
    // Bound after the condition's value, matching the order of the placeholders in the query.
    values << days.first << days.last;
    QStringList money;
    for (const SlipMoney &m : slipMoney())
        money << u"D."_s + m.field;
    Table found;
    try {
        found = m_db.table(
            u"SELECT D.DNO, D.M_SDNO, %1 AS DSTATUS_C, %2 AS KH_TYPE_C, D.KH_NAME, %3, D.RU_MAN, "
            "D.RU_DATE, D.RU_MEMO FROM XS_DAN D WHERE %4 AND D.RU_DATE >= ? AND D.RU_DATE < ? "
            "ORDER BY D.ID"_s.arg(Dictionary::NameSql(Dict::SlipState, u"D.DSTATUS"_s),
                                  Dictionary::NameSql(Dict::CustomerKind, u"D.KH_TYPE"_s),
                                  money.join(u", "_s), condition),
            values);
    } catch (const DbError &e) {
        return Result<Table>::refuse(e.message());
    }

    QStringList titles;
    for (const ReportColumn &c : slipColumns())
        titles << c.title;
    // A hidden trailing DNO column keeps the slip number as a key for reading its lines.
    titles << u"DNO"_s;
    Table out(titles);
    out.reserve(found.rowCount());
    const int moneyCount = int(slipMoney().size());
    for (int r = 0; r < found.rowCount(); ++r) {
        QVariantList row;
        // Columns 0 to 4 of the result are DNO, M_SDNO, state name, kind name and KH_NAME.
        for (int c = 0; c < 5; ++c)
            row << textOrNull(found.value(r, c));
        // Each money value passes through Money so the grid gets one stored form whatever the
        // column type.
        for (int c = 0; c < moneyCount; ++c)
            row << Money::fromDb(found.value(r, 5 + c)).toDb();
        // The rest are RU_MAN, RU_DATE and RU_MEMO; with 11 money fields this starts at column 16.
        for (int c = 5 + moneyCount; c < found.columnCount(); ++c)
            row << textOrNull(found.value(r, c));
        row << found.value(r, 0).toString();
        out.appendRow(row);
    }
    return Result<Table>::success(out);
}

Table ConsumerEnquiry::serviceLines(const QString &slipNo) const
{
    return lines(slipNo, false);
}

Table ConsumerEnquiry::productLines(const QString &slipNo) const
{
    return lines(slipNo, true);
}

Table ConsumerEnquiry::lines(const QString &slipNo, bool products) const
{
    // The name of a line's code is looked up in the products or services table; COALESCE shows the
    // code itself when no name is found.
    const QString item = products ? u"BASE_CP"_s : u"BASE_FW"_s;
    const Table found = m_db.table(
        u"SELECT COALESCE((SELECT I.NAME FROM %1 I WHERE I.BM = X.BM), X.BM), %2, X.CP_JG, "
        "X.CP_COU, X.CP_YH, X.JCXF, Y1.NAME, Y2.NAME, Y3.NAME FROM XS_CPS X "
        "LEFT JOIN BASE_YG Y1 ON Y1.BM = X.TC_MAN1 "
        "LEFT JOIN BASE_YG Y2 ON Y2.BM = X.TC_MAN2 "
        "LEFT JOIN BASE_YG Y3 ON Y3.BM = X.TC_MAN3 "
        "WHERE X.DNO = ? AND X.CP_LB = ? ORDER BY X.ID"_s.arg(
            item, Dictionary::NameSql(Dict::Unit, u"X.CP_DW"_s)),
        {slipNo, products ? kProductLine : kServiceLine});
    QStringList titles;
    for (const ReportColumn &c : products ? productLineColumns() : serviceLineColumns())
        titles << c.title;
    Table out(titles);
    out.reserve(found.rowCount());
    for (int r = 0; r < found.rowCount(); ++r) {
        const Money price = Money::fromDb(found.value(r, 2));
        // Read through double and truncated, so a stored 2.0 gives 2.
        const qint64 quantity = qint64(found.value(r, 3).toDouble());
        const Rate factor = Rate::fromDb(found.value(r, 4));
        // The total is recomputed as the slip counts it; services also pass JCXF, so one paid from
        // counted uses totals 0.
        const Money total =
            products ? SalesLineTotal(quantity, price, factor)
                     : ServiceLineTotal(quantity, price, factor, found.value(r, 5).toString());
        out.appendRow({textOrNull(found.value(r, 0)), textOrNull(found.value(r, 1)), price.toDb(),
                       quantity, factor.toDb(), total.toDb(), textOrNull(found.value(r, 6)),
                       textOrNull(found.value(r, 7)), textOrNull(found.value(r, 8))});
    }
    return out;
}

} // namespace velora
