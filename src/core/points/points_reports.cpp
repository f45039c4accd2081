/*
 * Builds the four JF_LOG points reports as tables of display values. Each report opens one cursor
 * over the range's gift rows (LPCOU not 0) or cash rows (LPCOU 0), leaving out the points-move
 * rows by LPID, and walks it a batch at a time through forEachRow. The detail reports append one
 * output row per stored row. The summaries first fold the rows into an ordered map, keyed by gift
 * name or by day, and then append one row per key. Values are read from each batch by the
 * positions in Field, so the SELECT and that enum must change together.
 */
#include "core/points/points_reports.h"

#include "core/accounts/member_ledger.h"
#include "core/base/date_time.h"
#include "core/db/database.h"
#include "core/money/money.h"

#include <QMap>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Rows fetched per round trip, so memory stays bounded: a range of 3000 rows is read as batches of
// 1024, 1024 and 952.
constexpr int kBatch = 1024;

// Points may be stored as REAL, so they are rounded to the nearest whole number rather than
// truncated: a stored 199.9999 counts as 200, not 199.
qint64 pointsOf(const QVariant &value)
{
    return qRound64(value.toDouble());
}

// A stored date-time as the reports show it, and its day: taken from the
// stored text, so that no time zone takes part.
QString dateTimeOf(const QVariant &stored)
{
    // Text that parses as a stored date-time is kept as written, cut to its first 19 characters
    // (yyyy-MM-dd HH:mm:ss), which drops any fractional seconds; any other value is parsed by
    // DateTimeText and formatted to the same shape.
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString().trimmed();
        if (DateTimeText::fromDb(text).isValid())
            return text.left(19);
    }
    return DateTimeText::fromDb(stored).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QString dayOf(const QVariant &stored)
{
    // The first 10 characters are the yyyy-MM-dd part, which is what CashSummary groups by.
    return dateTimeOf(stored).left(10);
}

TableCursor rows(Database &db, bool gifts, const ReportRange &range)
{
    // Only the fixed LPCOU condition is spliced into the SQL; the excluded gift id and the range
    // ends are bound parameters. COALESCE compares a null LPID as 0. The range is half-open, and
    // ordering by MDATE then ID keeps rows of the same instant in ID order.
    return db.cursor(
        u"SELECT MDATE, KH_ID, KH_NAME, KH_CARDNO, KH_JF, DJF, LPNAME, LPCOU, FX, "
        "OPT_MAN FROM JF_LOG WHERE %1 AND COALESCE(LPID, 0) <> ? AND MDATE >= ? "
        "AND MDATE < ? ORDER BY MDATE, ID"_s.arg(gifts ? u"LPCOU <> 0"_s : u"LPCOU = 0"_s),
        {MemberLedger::kPointsMoveGiftId, range.slipStart(), range.slipEnd()});
}

// Column positions in the SELECT above, in the same order; t.value(r, DJF) reads the sixth column.
enum Field { MDATE, KH_ID, KH_NAME, KH_CARDNO, KH_JF, DJF, LPNAME, LPCOU, FX, OPT_MAN };

// Every row of the range, a batch at a time.
template <typename Each> void forEachRow(TableCursor cursor, Each each)
{
    // Keeps fetching until the cursor reports its end, calling `each` with the batch and the row's
    // index within it.
    while (!cursor.atEnd()) {
        const Table batch = cursor.fetch(kBatch);
        for (int r = 0; r < batch.rowCount(); ++r)
            each(batch, r);
    }
}

} // namespace

QString PointsReportCaption(PointsReport report)
{
    switch (report) {
    case PointsReport::GiftDetail:
        return u"积分兑换商品明细表"_s;
    case PointsReport::CashDetail:
        return u"兑换现金明细表"_s;
    case PointsReport::GiftSummary:
        return u"积分兑换商品汇总表"_s;
    case PointsReport::CashSummary:
        return u"兑换现金汇总表"_s;
    }
    // Reached only for a value outside the four enumerators, which gets an empty caption.
    return {};
}

QStringList PointsReportColumns(PointsReport report)
{
    // Each list's order is the order in which PointsReportTable appends that report's values, so a
    // heading and its values must move together.
    switch (report) {
    case PointsReport::GiftDetail:
        return {u"积分兑换日期"_s, u"会员编码"_s, u"会员姓名"_s, u"会员卡号"_s, u"兑换前积分"_s,
                u"礼品名称"_s,     u"数量"_s,     u"兑换积分"_s, u"操作员"_s};
    case PointsReport::CashDetail:
        return {u"兑换日期"_s,   u"会员编码"_s, u"会员姓名"_s, u"会员卡号"_s,
                u"兑换前积分"_s, u"兑换积分"_s, u"兑换现金"_s, u"操作员"_s};
    case PointsReport::GiftSummary:
        return {u"礼品名称"_s, u"数量"_s, u"兑换积分"_s};
    case PointsReport::CashSummary:
        return {u"兑换日期"_s, u"兑换积分"_s, u"兑换现金"_s};
    }
    return {};
}

QStringList PointsReportMoneyColumns(PointsReport report)
{
    // Only the 兑换现金 heading holds cash; the gift reports have no money column.
    if (report == PointsReport::CashDetail || report == PointsReport::CashSummary)
        return {u"兑换现金"_s};
    return {};
}

Table PointsReportTable(Database &db, PointsReport report, const ReportRange &range)
{
    Table out(PointsReportColumns(report));
    switch (report) {
    case PointsReport::GiftDetail:
        forEachRow(rows(db, true, range), [&](const Table &t, int r) {
            // KH_JF holds the points left after the exchange, so the points before are rebuilt by
            // adding back DJF: KH_JF 120 and DJF 200 show 320 before.
            const qint64 spent = pointsOf(t.value(r, DJF));
            out.appendRow({dateTimeOf(t.value(r, MDATE)), t.value(r, KH_ID).toString(),
                           t.value(r, KH_NAME).toString(), t.value(r, KH_CARDNO).toString(),
                           pointsOf(t.value(r, KH_JF)) + spent, t.value(r, LPNAME).toString(),
                           t.value(r, LPCOU).toLongLong(), spent, t.value(r, OPT_MAN).toString()});
        });
        break;
    case PointsReport::CashDetail:
        forEachRow(rows(db, false, range), [&](const Table &t, int r) {
            const qint64 spent = pointsOf(t.value(r, DJF));
            out.appendRow({dateTimeOf(t.value(r, MDATE)), t.value(r, KH_ID).toString(),
                           t.value(r, KH_NAME).toString(), t.value(r, KH_CARDNO).toString(),
                           pointsOf(t.value(r, KH_JF)) + spent, spent,
                           Money::fromDb(t.value(r, FX)).toDb(), t.value(r, OPT_MAN).toString()});
        });
        break;
    case PointsReport::GiftSummary: {
        // By name in code-point order, the same on every engine.
        QMap<QString, std::pair<qint64, qint64>> byName;
        forEachRow(rows(db, true, range), [&](const Table &t, int r) {
            // Rows of one name add up their quantities and points: quantity 1 for 200 points plus
            // quantity 2 for 400 points make one line of 3 and 600.
            auto &sums = byName[t.value(r, LPNAME).toString()];
            sums.first += t.value(r, LPCOU).toLongLong();
            sums.second += pointsOf(t.value(r, DJF));
        });
        for (auto it = byName.cbegin(); it != byName.cend(); ++it)
            out.appendRow({it.key(), it->first, it->second});
        break;
    }
    case PointsReport::CashSummary: {
        // The yyyy-MM-dd keys sort as text in day order, so the QMap yields the days oldest first;
        // cash is summed as Money rather than as doubles.
        QMap<QString, std::pair<qint64, Money>> byDay;
        forEachRow(rows(db, false, range), [&](const Table &t, int r) {
            auto &sums = byDay[dayOf(t.value(r, MDATE))];
            sums.first += pointsOf(t.value(r, DJF));
            sums.second += Money::fromDb(t.value(r, FX));
        });
        for (auto it = byDay.cbegin(); it != byDay.cend(); ++it)
            out.appendRow({it.key(), it->first, it->second.toDb()});
        break;
    }
    }
    return out;
}

} // namespace velora
