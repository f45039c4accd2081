#pragma once

#include "core/accounts/member.h"
#include "core/base/result.h"
#include "core/db/database.h"
#include "core/money/money.h"
#include "core/receipts/receipt_job.h"

#include <QString>

#include <functional>

namespace velora {

class ChipCardReader;
class Clock;
class Interaction;
struct TMemberInfo;

// A member as the two exchange windows show it.
struct PointsMember
{
    Member member;
    QString cardTypeName; // HYCARD_C
    QString sexName;      // SEX_C
};

// What a stored gift exchange leaves for its receipt.
struct GiftExchanged
{
    QString cardNo;
    QString memberName;
    QString cardTypeName;
    QString giftName;
    qint64 pointsBefore = 0;
    qint64 pointsAfter = 0;
};

// What a stored cash exchange paid out.
struct CashExchanged
{
    qint64 yuan = 0;
    qint64 pointsSpent = 0;
    qint64 pointsAfter = 0;
};

// Points for gifts ("积分兑换"), points for cash ("积分返现金") and the undo
// of a gift exchange. Each is one transaction: the member's points (through
// the ledger, re-read and held to zero inside it), the gift's stock, the
// JF_LOG row and, last, the chip card when a reader is configured. Either all
// of it is stored or none; a card written before a failed commit gets its
// earlier image back. The database is the master of the card: the card is
// written with the balance and points the database holds, and must be the
// member's own.
class PointsExchange
{
public:
    // `reader` may be null: no chip card is read or written.
    PointsExchange(Database &db, const Clock &clock, ChipCardReader *reader = nullptr);

    // The member holding the card, with its card in use; "此会员不存在"
    // for no member, a lost card or a customer without one.
    Result<PointsMember> findMember(const QString &cardNo) const;
    // "已兑礼品：": the member's gift exchanges (LPCOU not 0), oldest first,
    // with ID, LPNAME, LPCOU, DJF and MDATE.
    Table giftExchanges(const QString &cardNo) const;

    // "兑换" of a gift, after the user said yes. Checks in order: the member
    // (as findMember), the gift still in the catalogue, its points against
    // the member's ("积分不足"), its stock ("库存不足"), then the chip card.
    Result<GiftExchanged> exchangeGift(const QString &cardNo, qint64 giftId, Interaction &ui,
                                       const QString &operatorName);
    // "取消" of a gift exchange of the member, after the user said yes: the
    // points back, the gift back into stock (when it is still in the
    // catalogue), the row gone. Refused when the row is no longer there (it
    // was undone at another desk) or is not the member's gift exchange.
    // Returns the member's points afterwards.
    Result<qint64> undoGiftExchange(const QString &cardNo, qint64 exchangeId, Interaction &ui);

    // "兑换" of the cash window: "兑换现金：" as typed, whole yuan. Checks in
    // order: points paid out at all (SY_JF_M), the member, a whole number
    // above 0, a payout that costs whole points, the points against the
    // member's ("积分不足"), then the chip card.
    Result<CashExchanged> exchangeCash(const QString &cardNo, const QString &yuanTyped,
                                       Interaction &ui, const QString &operatorName);

    // The receipt "JF" of a stored gift exchange. Refused when the shop's
    // information cannot be read.
    Result<ReceiptJob> giftReceipt(const GiftExchanged &exchange) const;

    static QString noMemberText();
    static QString notPaidOutText(); // "系统设置：积分无法兑换现金"
    static QString otherCardText();  // the card on the reader is another member's
    static QString cardReadFailedText();
    static QString cardWriteFailedText();

private:
    struct Held; // the member as re-read inside the transaction
    // Runs `store` in one transaction and writes the card last; see the class.
    template <typename T>
    Result<T> inTransaction(const QString &cardNo, Interaction &ui,
                            const std::function<Result<T>(Held &)> &store);
    Result<Held> holdMember(const QString &cardNo);

    Database &m_db;
    const Clock &m_clock;
    ChipCardReader *m_reader;
};

} // namespace velora
