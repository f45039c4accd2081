#pragma once

#include "core/accounts/card_log_entry.h"
#include "core/accounts/points_log_entry.h"
#include "core/base/result.h"
#include "core/db/database.h"
#include "core/money/money.h"

#include <QString>

namespace velora {

class Clock;

// Whether a debit may take a balance below zero. Refuse is the rule; Allow is
// for giving back what an earlier operation did (a slip reversal takes back
// the points it earned even when they have been spent since).
enum class Overdraw { Refuse, Allow };

// The one writer of a member's balances and logs: stored value KYE, remaining
// uses KYC, points KJF, spending XFSUM (BASE_KH), the counted-item uses YC
// (BASE_KH_JC), the card log KHCARD_LOG and the points log JF_LOG.
//
// Every change is one relative, conditional statement inside the caller's
// transaction ("KYE = KYE - x WHERE ... AND KYE >= x"), never a value read
// earlier and written back, so two desks moving the same member both land.
// The ledger never begins, commits or rolls back: an operation made of several
// moves either commits whole or, on the first refusal, is rolled back whole by
// its caller. Calling it with no transaction open is a programming error and
// throws DbError, which the caller's usual handling turns into a message.
//
// Balances are addressed by member code (BM), which also keys the counted
// items and never changes with a new card; the logs by card number, as the
// windows that write them know the card.
class MemberLedger
{
public:
    MemberLedger(Database &db, const Clock &clock) : m_db(db), m_clock(clock) {}

    // KYE += amount. A debit that would leave less than zero is refused with
    // "会员卡余额不足" unless overdraw is Allow; a credit is never refused.
    Result<void> moveBalance(const QString &memberCode, Money amount,
                             Overdraw overdraw = Overdraw::Refuse);
    // KJF += points; below zero is refused with "积分不足" unless Allow.
    // Only for the moves of a redemption and its undo, whose JF_LOG row the
    // caller writes or removes (writePointsLog, removePointsLog), for the
    // opening points of a card issue, which its card log row holds (KJF), and
    // for a settled slip's points and their reversal: the slip holds the
    // points it earned (X_JF) and those it spent on its payment (M_JF).
    Result<void> movePoints(const QString &memberCode, qint64 points,
                            Overdraw overdraw = Overdraw::Refuse);
    // KJF += points for every other reason (deposit points, a chip card's
    // points taken, a change by hand, spending turned into points), with the
    // JF_LOG row that records it: LPID kPointsMoveGiftId, DJF the points
    // taken off (negative when points are added), LPNAME the reason, KH_JF
    // the points after. A refused move writes no row.
    Result<void> movePointsLogged(const QString &memberCode, qint64 points, const QString &reason,
                                  const QString &operatorName,
                                  Overdraw overdraw = Overdraw::Refuse);
    // KYC += uses; below zero is refused with "会员卡余次不足".
    Result<void> moveUses(const QString &memberCode, qint64 uses);
    // XFSUM += amount, either sign: a reversal after the spending was turned
    // into points may leave it below zero, as it always could.
    Result<void> addSpending(const QString &memberCode, Money amount);
    // YC of the member's counted item += uses. Adding to an item the member
    // does not have creates it (JG = unitPrice, JC = 0); taking more than is
    // left, or from an item the member does not have, is refused with
    // "会员计次不足". The member's KYC is a separate move.
    Result<void> moveItemUses(const QString &memberCode, const QString &item, qint64 uses,
                              Money unitPrice = {});
    // KJCXMCn += uses for the older four counted slots (n = 1..4) that batch
    // cards and the cashier's barcode entry use; below zero is refused with
    // "会员计次不足". The member's KYC is a separate move.
    Result<void> moveSlotUses(const QString &memberCode, int slot, qint64 uses);

    // A card log row for the member holding entry.cardNo, stamped with the
    // clock. TransferIn writes two rows: 转入 for entry.cardNo and 转出 for the
    // counterpart. Refused with "此会员不存在" (and nothing written) when a
    // card belongs to no member.
    Result<void> writeCardLog(const CardLogEntry &entry);
    // The deposit row of a card issued by another shop: there is no member, so
    // the row carries the card's new balance and points and the name "异店卡".
    Result<void> writeOtherShopDeposit(const CardLogEntry &entry, Money newBalance, qint64 points);
    // A JF_LOG row for the member holding entry.cardNo.
    Result<void> writePointsLog(const PointsLogEntry &entry);
    // Takes a redemption back out of JF_LOG (the undo of a gift exchange):
    // the row is deleted and returned as it was written. Refused with
    // "该兑换记录已不存在" when there is no such row, e.g. another desk took
    // it back first. Giving the points back is the caller's movePoints.
    Result<PointsLogEntry> removePointsLog(qint64 id);
    // KJF = 0 by hand ("清零"), for one member or for every member at once
    // (returning how many held points). Each member who held points gets a
    // JF_LOG row "积分清零" with what was taken off, as movePointsLogged.
    Result<void> clearPoints(const QString &memberCode, const QString &operatorName);
    qint64 clearAllPoints(const QString &operatorName);

    // LPID of the JF_LOG rows that record a points move rather than a
    // redemption: no gift has it (gift 0 is cash), and the points reports
    // leave these rows out.
    static constexpr qint64 kPointsMoveGiftId = -1;
    static QString pointsClearedReason();

    // The history correction of one card log row: received, owed, sellers and
    // commissions as given, the corrector as MOD_MAN. Balances stay as they
    // are. "该记录已被删除" when the row is gone.
    Result<void> correctCardLog(const CardLogCorrection &correction, const QString &operatorName);
    // Deletes one card log row. A row that explains a member's stored value
    // (an amount put on or taken off the card by 1, 4, 8, 9 or 12, or a
    // cancellation 3, which closes a member code's history) is refused with
    // cardLogHoldsBalanceText(): without it the balance the row moved would
    // stay and no longer follow from the log.
    Result<void> deleteCardLog(qint64 id);
    static QString cardLogHoldsBalanceText();
    static QString cardLogGoneText();

private:
    void requireTransaction() const;
    bool memberExists(const QString &memberCode);
    bool cardHolderExists(const QString &cardNo);
    bool lockMember(const QString &memberCode);
    void insertPointsMoveRow(const QString &memberCode, qint64 points, const QString &reason,
                             const QString &operatorName);
    int insertCardLogRow(CardOperation code, const QString &cardNo, const QString &counterpart,
                         const CardLogEntry &entry);
    Result<void> moveMoneyColumn(const QString &column, const QString &memberCode, Money amount,
                                 bool refuseBelowZero, const QString &shortMessage);
    Result<void> moveCountColumn(const QString &column, const QString &memberCode, qint64 amount,
                                 bool refuseBelowZero, const QString &shortMessage);

    Database &m_db;
    const Clock &m_clock;
};

} // namespace velora
