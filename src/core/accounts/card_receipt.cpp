/*
 * Builds the print job for the member card receipt "HYKK": the shop's own variables go in first,
 * then each given value under its receipt field as text, dated by the clock at the time of the
 * call. A failed read of the shop's information becomes a refusal with its message.
 */
#include "core/accounts/card_receipt.h"

#include "core/base/clock.h"
#include "core/db/database.h"
#include "core/receipts/receipt_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

Result<ReceiptJob> CardReceipt(Database &db, const Clock &clock, const CardReceiptValues &values)
{
    ReceiptJob job{u"HYKK"_s, {}, ReceiptPageChoice{true, false}};
    // Read before any value is set, so a failure refuses without a half-filled job.
    try {
        AddShopVariables(db, job.data);
    } catch (const DbError &e) {
        return Result<ReceiptJob>::refuse(e.message());
    }
    ReceiptData &d = job.data;
    d.set(u"D_TITLE"_s, values.title);
    d.set(u"D_DATE"_s, clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s));
    d.set(u"CARDNO"_s, values.cardNo);
    d.set(u"D_KNAME"_s, values.memberName);
    d.set(u"D_KTYPE"_s, values.cardTypeName);
    d.set(u"D_KYE"_s, values.balance.toString());
    d.set(u"D_KJF"_s, QString::number(values.points));
    d.set(u"D_KYC"_s, QString::number(values.uses));
    d.set(u"D_CM"_s, values.credited.toString());
    return Result<ReceiptJob>::success(job);
}

} // namespace velora
