#pragma once

#include "core/base/result.h"
#include "core/receipts/receipt_job.h"

#include <QString>

namespace velora {

class Clock;
class Database;

// The two uses of the sales receipt "sypt".
enum class SalesReceiptUse {
    Settlement, // printed after a settlement: D_ZJ, D_DATE yyyy-MM-dd HH:mm:ss
    Preview,    // "预览" of any slip: no D_ZJ
};

// What the window adds to the slip's own columns.
struct SalesReceiptInput
{
    QString dno;
    QString customerName;   // "顾客姓名" as shown: D_KNAME
    qint64 pointsShown = 0; // the points the window shows: D_KJF
    QString operatorName;   // D_SYMAN
};

// The sales receipt of a slip: the shop's lines (D_NAME, D_ADDR, D_TEL,
// AD1..AD3), D_DNO, D_DATE, D_SYMAN; for a slip with a card CARDNO, D_KNAME,
// D_KYE (the member's balance now), D_KJF, D_KYC (remaining uses), else
// CARDNO "非会员"; D_HJ, D_XJ, D_XY, D_HY, D_DJ, D_ZL as "￥0.00"; D_ZJ the
// undiscounted value of the lines (settlement only); the line datasets
// frxdbdtstXS_CPS (services) and frxdbdtstXS_CPS2 (products) with CP_NAME,
// CP_DW_C, CP_HJ. Pages: the customer page with PT_SY, the staff stub with
// PT_YG.
Result<ReceiptJob> SalesReceipt(Database &db, const Clock &clock, const SalesReceiptInput &input,
                                SalesReceiptUse use);

// SYPT: "0" ask "是否打印小票", "1" print, "2" do not print.
enum class ReceiptMode { Ask, Print, None };
ReceiptMode SalesReceiptMode(Database &db);
QString PrintQuestion(); // "是否打印小票"

} // namespace velora
