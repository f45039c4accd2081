#pragma once

#include "core/db/table.h"
#include "core/reports/report_range.h"

#include <QString>
#include <QStringList>

namespace velora {

class Database;

// The four points reports over JF_LOG, each for the whole days of a range
// (MDATE from the first day at 00:00:00, before the day after the last).
// Gift exchanges are the rows with LPCOU not 0, cash exchanges those with 0;
// the rows that record other points moves (deposit points, changes by hand,
// LPID MemberLedger::kPointsMoveGiftId) are in neither.
// Columns are named by their headings; points are whole numbers, cash in
// yuan as the money columns hold it, summed as Money.
enum class PointsReport {
    // "积分兑换商品明细表", one row per gift exchange, oldest first:
    //   积分兑换日期 兑换前积分(KH_JF + DJF) 礼品名称 数量 兑换积分 and the
    //   member's code, name and card number and the operator
    GiftDetail = 1,
    // "兑换现金明细表", one row per cash exchange, oldest first
    CashDetail = 2,
    // "积分兑换商品汇总表", one row per gift name (gifts of one name are one
    // line): quantity and points, by name
    GiftSummary = 3,
    // "兑换现金汇总表", one row per day: points and cash
    CashSummary = 4,
};

QString PointsReportCaption(PointsReport report);
// The headings of the report's columns, in order.
QStringList PointsReportColumns(PointsReport report);
// The headings holding cash.
QStringList PointsReportMoneyColumns(PointsReport report);
// Reads JF_LOG a batch at a time. May throw DbError.
Table PointsReportTable(Database &db, PointsReport report, const ReportRange &range);

} // namespace velora
