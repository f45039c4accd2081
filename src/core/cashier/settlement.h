#pragma once

#include "core/base/result.h"
#include "core/cashier/payment_entry.h"
#include "core/cashier/sales_slip.h"
#include "core/db/database.h"
#include "core/money/money.h"

#include <QString>

namespace velora {

class AutoMessage;
class ChipCardReader;
class Clock;
class Interaction;
struct AppConfig;

// What settlement is asked to settle: the window's slip with its edits, and
// the customer as the window attached it.
struct SettleRequest
{
    HeaderEdits edits;
    // The attached member (nothing for a walk-in): the kind of customer,
    // the member code and card, and for another shop's card its balance and
    // points as read.
    std::optional<MemberSnapshot> member;
    QString operatorName; // RU_MAN
};

// What the payment dialog produced.
struct Payment
{
    Money cash;              // M_XJ
    Money cardPayment;       // M_HY
    Money bank;              // M_XY
    Money voucher;           // M_DJ
    Money offset;            // M_DX
    qint64 offsetPoints = 0; // M_JF
    Money change;            // M_ZL
    bool free = false;       // M_MD = due, every other part 0

    static Payment from(const PaymentEntry &entry);
};

// A settled slip, for what comes after the commit: the SMS, the receipt and
// the drawer.
struct SettlementDone
{
    QString dno;
    CustomerKind kind = CustomerKind::WalkIn;
    QString cardNo;
    QString memberName;
    QString phone;
    Money amountDue;
    qint64 pointsEarned = 0;
    qint64 pointsUsed = 0;
    qint64 pointsShown = 0; // the member's points before the settlement (D_KJF)
    Money balanceAfter;     // KYE as stored (for another shop's card: as written)
    qint64 usesAfter = 0;   // the member's remaining counted uses as stored
};

// Settlement of the cashier's current slip ("结算", F5, Enter in "应收金额",
// or "保存" answered Yes).
//
// prepare() makes the checks the payment dialog opens after and proposes
// its values; settle() stores it all as one transaction: the slip's edits and
// payment, the status change "WHERE DSTATUS = '1001'" with its row count
// checked (a slip settled by another desk is refused, never settled twice),
// the counted uses, the member (balance, points, spending, remaining uses,
// last visit, all through the ledger), the products' stock, and with a chip
// reader the card last, checked to be the slip's card and written with the
// figures as stored. Any refusal or failure rolls all of it back and the slip
// stays as it was; a card written before a failed commit gets its earlier
// image back. The SMS, the receipt and the drawer come after the commit
// (afterSettlement, SalesReceipt, the window) and never undo it.
class Settlement
{
public:
    // `reader` may be null: no card is read or written.
    Settlement(Database &db, const Clock &clock, const AppConfig &config,
               ChipCardReader *reader = nullptr);

    // Checks in order: "单据已结算" for a settled slip, shortageText() when
    // counted uses run short, "消费明细为空"; for a stored-value member asks
    // "是否启用联合结账" when the amount due rounded to a whole yuan (halves
    // to even) exceeds the balance.
    Result<PaymentPlan> prepare(const SettleRequest &request, Interaction &ui) const;

    // Points earned by the slip for a stored-value member: with [JFSet]
    // isJEJF on and JEJF above 0, amount due / JEJF truncated; otherwise the
    // sum over lines of items taking points (FJF 1) of unit price × factor ×
    // the card type's FWJF or CPJF / 100, quantity not counted, truncated.
    Result<qint64> pointsEarned(const QString &dno, const MemberSnapshot &member,
                                Money amountDue) const;

    // Stores the settlement. Refusals besides those of prepare(): the limits
    // again (card payment above the balance, offset above what the points
    // cover, a negative part), "会员卡密码错误" is the window's; with a
    // chip reader "IC卡号与结算卡号不是同一张卡，请确认后重试"; another
    // shop's card needs the card it was read from, read and written.
    Result<SettlementDone> settle(const SettleRequest &request, const Payment &payment,
                                  Interaction &ui);

    static QString settledText();   // "单据已结算"
    static QString jointQuestion(); // "是否启用联合结账"
    static QString wrongCardText(); // "IC卡号与结算卡号不是同一张卡，请确认后重试"

private:
    Database &m_db;
    const Clock &m_clock;
    const AppConfig &m_config;
    ChipCardReader *m_reader;
};

// After the commit: the settlement's SMS (STSMS1/SMSTY1; SKSMS, SMSC1 with
// the balance after, or CSMSC1 with the remaining uses) to the slip's phone.
// Never undoes anything.
void SendSettlementMessage(AutoMessage &messages, const SettlementDone &done);

} // namespace velora
