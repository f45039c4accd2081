/*
 * Builds the daily sales summary by streaming the settled slips of a report range in date order
 * and folding consecutive slips of the same day into one row. Each row holds the day, its guest
 * count and one Money sum per money column. moneyColumns supplies both the select list and the
 * headings, so the query's columns from index 3 on line up with the sums. A row is emitted
 * whenever the day changes, and once more after the last batch.
 */
#include "core/finance/daily_sales_summary.h"

#include "core/base/date_time.h"
#include "core/db/database.h"
#include "core/money/money.h"

#include <QVector>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

const QString kSettled = u"1002"_s;
// Slips are read in batches, so a range of years does not sit in memory at once.
constexpr int kBatch = 1024;

struct MoneyColumn
{
    QString heading;
    QString field;
};

const QVector<MoneyColumn> &moneyColumns()
{
    // This order fixes the select list, the sums vector and the headings all at once; a column
    // added here appears in all three.
    static const QVector<MoneyColumn> columns = {
        {u"消费服务"_s, u"M_FWS"_s},  {u"购买产品"_s, u"M_CPS"_s},  {u"消费合计"_s, u"M_HJ"_s},
        {u"优惠"_s, u"M_YH"_s},       {u"应收"_s, u"M_YS"_s},       {u"现金收入"_s, u"M_XJ"_s},
        {u"银行卡收入"_s, u"M_XY"_s}, {u"会员卡消费"_s, u"M_HY"_s}, {u"代金券"_s, u"M_DJ"_s},
        {u"积分抵现"_s, u"M_DX"_s},   {u"免单"_s, u"M_MD"_s},
    };
    return columns;
}

// The day of a stored date-time: the date part of its text, so that no time
// zone takes part.
QString dayOf(const QVariant &stored)
{
    // A text value whose first ten characters parse as yyyy-MM-dd keeps just those characters; any
    // other value goes through DateTimeText::dateFromDb.
    if (stored.typeId() == QMetaType::QString) {
        const QString day = stored.toString().trimmed().left(10);
        if (QDate::fromString(day, u"yyyy-MM-dd"_s).isValid())
            return day;
    }
    return DateTimeText::dateFromDb(stored).toString(u"yyyy-MM-dd"_s);
}

struct Day
{
    QString day;
    qint64 guests = 0;
    QVector<Money> sums;
};

} // namespace

const QStringList &DailySalesSummaryMoneyColumns()
{
    // Built once from moneyColumns, so the headings follow the same order as the sums.
    static const QStringList headings = [] {
        QStringList out;
        for (const MoneyColumn &c : moneyColumns())
            out << c.heading;
        return out;
    }();
    return headings;
}

Table DailySalesSummary(Database &db, const ReportRange &range)
{
    const QVector<MoneyColumn> &money = moneyColumns();
    QStringList fields;
    for (const MoneyColumn &c : money)
        fields << c.field;
    // ORDER BY RU_DATE is what lets a single pass group by day, because the slips of one day
    // arrive together; the range runs from slipStart up to but not including slipEnd.
    TableCursor slips = db.cursor(u"SELECT RU_DATE, C_MK, C_WK, %1 FROM XS_DAN "
                                  "WHERE DSTATUS = ? AND RU_DATE >= ? AND RU_DATE < ? "
                                  "ORDER BY RU_DATE, ID"_s.arg(fields.join(u", "_s)),
                                  {kSettled, range.slipStart(), range.slipEnd()});

    // The day and guest headings come first, then the money headings, matching the row emitDay
    // builds.
    Table out(QStringList{u"消费日期"_s, u"顾客人数"_s} + DailySalesSummaryMoneyColumns());
    const auto emitDay = [&out](const Day &d) {
        QVariantList row{d.day, d.guests};
        for (const Money &m : d.sums)
            row << m.toDb();
        out.appendRow(row);
    };

    Day current;
    // open stays false until the first slip, so a range without settled slips yields a table with
    // headings and no rows.
    bool open = false;
    while (!slips.atEnd()) {
        const Table batch = slips.fetch(kBatch);
        for (int r = 0; r < batch.rowCount(); ++r) {
            const QString day = dayOf(batch.value(r, 0));
            if (!open || day != current.day) {
                if (open)
                    emitDay(current);
                // A fresh Day starts with one zero Money per column.
                current = Day{day, 0, QVector<Money>(money.size())};
                open = true;
            }
            // Guests are C_MK plus C_WK; a NULL value adds 0 through toLongLong.
            current.guests += batch.value(r, 1).toLongLong() + batch.value(r, 2).toLongLong();
            // Money values start at index 3 of each row, after RU_DATE, C_MK and C_WK.
            for (int c = 0; c < money.size(); ++c)
                current.sums[c] += Money::fromDb(batch.value(r, 3 + c));
        }
    }
    // The last day is still open when the batches run out, so it is emitted here.
    if (open)
        emitDay(current);
    return out;
}

} // namespace velora
