#pragma once

#include "core/base/result.h"
#include "core/money/money.h"
#include "core/receipts/receipt_job.h"

#include <QString>

namespace velora {

class Clock;
class Database;

// What the member card receipt "HYKK" shows of one card issue or deposit.
struct CardReceiptValues
{
    QString title;        // D_TITLE: "会员卡开卡单", "会员卡存款单"
    QString cardNo;       // CARDNO
    QString memberName;   // D_KNAME
    QString cardTypeName; // D_KTYPE
    Money balance;        // D_KYE, as stored
    qint64 points = 0;    // D_KJF, as stored
    qint64 uses = 0;      // D_KYC
    Money credited;       // D_CM: what was put on the card
};

// The card receipt filled with the shop's lines and the values given, printed
// on its customer page. Refused with the reason when the shop's information
// cannot be read.
Result<ReceiptJob> CardReceipt(Database &db, const Clock &clock, const CardReceiptValues &values);

} // namespace velora
