#pragma once

#include "core/db/table.h"
#include "core/reports/report_range.h"

#include <QStringList>

namespace velora {

class Database;

// "营业日消费汇总报表": the settled slips (XS_DAN with DSTATUS "1002") of the
// range under the slip rule, one row per day of RU_DATE, oldest first. The
// columns are named by their headings:
//   消费日期    the day, "yyyy-MM-dd"
//   顾客人数    the guests of the day's slips, C_MK + C_WK
//   消费服务 M_FWS, 购买产品 M_CPS, 消费合计 M_HJ, 优惠 M_YH, 应收 M_YS,
//   现金收入 M_XJ, 银行卡收入 M_XY, 会员卡消费 M_HY, 代金券 M_DJ,
//   积分抵现 M_DX, 免单 M_MD    the day's sums, added up as Money and
//                               handed out in yuan as the money columns are
// Days without a settled slip have no row. May throw DbError.
Table DailySalesSummary(Database &db, const ReportRange &range);

// The headings of the money columns, in order.
const QStringList &DailySalesSummaryMoneyColumns();

} // namespace velora
