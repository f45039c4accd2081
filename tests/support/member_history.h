#pragma once

#include "core/base/clock.h"
#include "core/db/database.h"

namespace velora::test {

// A small shop with ten days of card history (1 to 10 December 2026), made
// through the member writers and the ledger as the card windows make it, for
// the member reports and the enquiries:
//
//   employees Y1 张三, Y2 李四, Y3 王五; card types H1 金卡 (stored value,
//   1000, 12 months, 100 points), H2 银卡 (stored value, 500, 6 months,
//   50 points), H3 护理次卡 (counted: five 护理 at 120);
//   services F1 护理, F2 洗剪吹, product P1 洗发水.
//
//   12-01 10:00  issue 8001 王芳 金卡, 1000 received 1000, sellers Y1 Y2
//   12-01 15:30  issue 8002 李娜 银卡, 500 received 480, seller Y3
//   12-02 09:00  issue 8003 赵雪 护理次卡, received 600, seller Y2
//   12-03 11:00  deposit 8001 500, seller Y1
//   12-03 23:59:59 deposit 8002 200
//   12-04 00:00  deposit 8001 100
//   12-04 14:00  transfer 300 from 8001 to 8002
//   12-05 10:00  loss of 8003, 12-06 10:00 activation of 8003
//   12-06 16:00  replacement of 8003 by 8013
//   12-07 10:00  8002 changes from 银卡 to 金卡
//   12-08 10:00  8001 renewed (12 months from then)
//   12-09 10:00  issue 8004 周敏 金卡 800, cancelled at 18:00
//   12-09 12:00  8001 renewed again, now 24 months
//   12-10        slips: XS20261210001 王芳 settled (洗剪吹 by 张三/李四, two
//                洗发水 by 王五), XS20261210002 a walk-in still open (洗剪吹),
//                XS20261210003 赵雪 settled from her counted uses (护理)
//   a customer 陈晨 without a card
//
// The clock is left at 2026-12-11 09:30:05.
void BuildMemberHistory(Database &db, FixedClock &clock);

} // namespace velora::test
