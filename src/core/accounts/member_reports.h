#pragma once

#include "core/db/table.h"
#include "core/reports/report_column.h"
#include "core/reports/report_range.h"

#include <QString>
#include <QVector>

namespace velora {

class Database;

// The member reports: card operations of the card log by code, and two lists
// of the card holders. The value of each is the report's number.
enum class MemberReport : int {
    Issues = 1,        // "会员开卡明细表": code 1 by KKDATE, card number filter
    Replacements = 2,  // "会员补卡明细表": code 2
    Cancellations = 3, // "会员销卡明细表": code 3
    Deposits = 4,      // "会员卡存款明细表": code 4, card number filter
    Losses = 6,        // "会员卡挂失明细表": code 6
    Activations = 7,   // "会员卡激活明细表": code 7
    Transfers = 8,     // "会员卡转账明细表": codes 8 and 9, both rows of a transfer
    TypeChanges = 10,  // "会员卡更变明细表": code 10
    Renewals = 11,     // "会员卡续期明细表": code 11 by KKDATE
    Balances = 12,     // "会员卡余额余次表": every card holder
    PointsRanking = 13 // "会员积分排行榜": every card holder, most points first
};

namespace MemberReports {

QString caption(MemberReport report);
// The columns in order; their titles name the columns of the report's Table.
const QVector<ReportColumn> &columns(MemberReport report);
// Reports 1 and 4 filter by "会员卡号：" (the card number contains the text).
bool takesCardNo(MemberReport report);
// Reports 12 and 13 have no conditions and are shown when the window opens.
bool takesDates(MemberReport report);

// The report. Card log reports cover whole days: MDATE (KKDATE for 1 and 11)
// from the first day 00:00 up to the day after the last, oldest first. "卡类型"
// is the name of the row's card type, "卡面值" that type's face value now,
// sellers are named by their employee codes, and "续期月" is the member's
// validity as it stands now. The two member lists ignore the range and the
// card number. May throw DbError.
Table compute(Database &db, MemberReport report, const ReportRange &range,
              const QString &cardNo = {});

// "计次项目查询": the counted items of one member ("服务项目", "价格",
// "剩余次数") in the order they were added. May throw DbError.
const QVector<ReportColumn> &countedItemColumns();
Table countedItems(Database &db, const QString &memberCode);

} // namespace MemberReports

} // namespace velora
