#pragma once

#include "core/accounts/card_holder.h"
#include "core/accounts/card_log_entry.h"
#include "core/base/result.h"
#include "core/db/database.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace velora {

class ChipCardReader;
class Clock;
class Interaction;

// The uses of the card operations window, numbered as its callers choose them.
enum class CardUse {
    PasswordChange = 1,
    Replacement = 2,
    Cancellation = 3,
    LossReport = 4,
    Activation = 5,
    BalanceEnquiry = 6,
    Renewal = 7,
    PasswordClearing = 8,
    TypeChange = 9,
};

// What sets the uses apart: the node each opens under, its caption and
// confirm button, the card status its search requires, the card log code it
// writes and what it says when done.
struct CardUseInfo
{
    CardUse use;
    QString nodeKey;
    QString caption;
    QString confirmCaption;               // empty: nothing to confirm
    QString requiredStatus;               // KST; empty: any
    std::optional<CardOperation> logCode; // none: no card log row
    QString successText;
};

// The card operations after issuance (TVIPOtherFeatureForm): password change,
// replacement card, cancellation, loss report, activation, balance enquiry,
// renewal, password clearing and card type change.
//
// Each confirm is one transaction that reads the member again under its lock
// and refuses, as the search would, a member whose status has changed since
// (another desk may have reported the card lost in between), then writes the
// member row and its card log row (through the ledger) together or not at
// all. The card's money is not touched by any of them; a replacement carries
// the balance, points and uses over to the new number as they stand.
class CardOperations
{
public:
    // `reader` may be null: no chip card is written.
    CardOperations(Database &db, const Clock &clock, ChipCardReader *reader = nullptr);

    static const QList<CardUseInfo> &uses();
    static const CardUseInfo &info(CardUse use);
    // The use whose node key is `nodeKey`, if any.
    static std::optional<CardUse> useOfNode(const QString &nodeKey);

    // The search ("查询", Enter, or after a card read): "此会员不存在" when no
    // member holds the card or its status is not the one the use requires;
    // activation says "此会员不存在或已启用无需激活" instead.
    Result<CardHolder> find(CardUse use, const QString &cardNo) const;

    // "修改": the old password must open the card ("原密码验证失败"), the
    // new one be typed the same twice ("两次密码输入不一致"); it is stored
    // as a salted hash (an empty one clears the password).
    Result<void> changePassword(const CardHolder &holder, const QString &oldPassword,
                                const QString &newPassword, const QString &confirmPassword,
                                const QString &operatorName);

    // "补卡": the member gets `newCardNo` and keeps balance, points, uses,
    // status and history; open slips follow to the new number; card log code
    // 2 (new number, old as counterpart). Refused: an empty number ("请刷卡
    // 或录入卡号"), one equal to the current or held by any member ("此会员
    // 卡已经存在"), and, with a chip reader, one longer than the card holds.
    // With a chip reader the new card on the reader is written last, with
    // the member's values as stored; a card that belongs to another member
    // is not overwritten, and a card written before a failed commit gets its
    // earlier image back. The reader's messages go through `ui`.
    Result<void> replaceCard(const CardHolder &holder, const QString &newCardNo, Interaction &ui,
                             const QString &operatorName);

    // "销卡" (after the caller's question): card log code 3 first, so that
    // the row carries the balance refunded, then the member's counted items
    // and the member. Refused while the member has a slip not yet settled,
    // which would be paid from a member that no longer exists.
    Result<void> cancel(const CardHolder &holder, const QString &operatorName);

    // "挂失": status "2", card log code 6.
    Result<void> reportLoss(const CardHolder &holder, const QString &operatorName);
    // "激活": status "1", card log code 7.
    Result<void> activate(const CardHolder &holder, const QString &operatorName);

    // "续期": validity `months` (at least one) counted from `start`, which
    // becomes the opening date; card log code 11 with the months.
    Result<void> renew(const CardHolder &holder, const QDate &start, int months,
                       const QString &operatorName);

    // "清除": the card has no password any more.
    Result<void> clearPassword(const CardHolder &holder, const QString &operatorName);

    // "变更": card log code 10 first (the old type as CHYCARD), then the
    // type and its validity. The opening date, balances and counted items
    // stay. Refused for a type that is not offered ("请选择会员卡类型").
    Result<void> changeType(const CardHolder &holder, const QString &cardType,
                            const QString &operatorName);

    // Refusal texts of the chip card steps of a replacement; the reader has
    // shown its own message before them.
    static QString cardReadFailedText();
    static QString cardWriteFailedText();
    static QString cardOfAnotherMemberText(const QString &cardNo);

private:
    // The member of `holder` read again and locked inside the transaction,
    // refused as find() refuses when its status no longer fits the use.
    Result<Record> lockHolder(CardUse use, const CardHolder &holder);
    Result<void> logged(CardOperation code, const CardHolder &holder, const QString &operatorName);
    Result<void> changeStatus(CardUse use, const CardHolder &holder, const QString &status,
                              const QString &operatorName);
    Result<void> storeReplacement(const CardHolder &holder, const QString &newCardNo,
                                  const QString &operatorName);

    Database &m_db;
    const Clock &m_clock;
    ChipCardReader *m_reader;
};

} // namespace velora
