#pragma once

#include "core/accounts/member.h"
#include "core/accounts/seller_commissions.h"
#include "core/base/result.h"
#include "core/cards/card_type.h"
#include "core/db/database.h"
#include "core/money/money.h"
#include "core/money/rate.h"
#include "core/receipts/receipt_job.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace velora {

class ChipCardReader;
class Clock;
class Interaction;

// A member as the deposit window shows it after a search.
struct DepositMember
{
    Member member;
    QString sexName;
    // The member's card type; nothing when the row names a type that is gone
    // (the deposit then earns no points and no commission).
    std::optional<CardType> cardType;
    QString kindName;         // the dictionary name of the type's LB
    QString commissionMethod; // CKTCFS
    Rate commissionValue;     // CKTC
    // The member's counted items, id being the BASE_KH_JC row.
    QVector<CountedItem> items;

    // The footer of "可用次数".
    qint64 usesTotal() const;
    // "卡有效期：": the day the card runs out, or "无期限" for a card that does
    // not. Months are counted as the cashier counts them.
    QString validityText() const;
};

// What "加次" and "单次价格" say for one counted item of the member.
struct CountedItemChange
{
    qint64 id = 0;      // the BASE_KH_JC row as listed
    QString item;       // JCXM
    qint64 addUses = 0; // "加次"
    // "单次价格" when the user changed it; nothing leaves the price alone.
    std::optional<Money> price;
};

// One "保存" for a member found by the last search.
struct DepositInput
{
    QString cardNo;     // the card the search found
    QString memberCode; // and its member, so that a card given to another since is seen
    Money received;     // "实收金额："
    Money deposit;      // "存款金额："
    QVector<CountedItemChange> items;
    // "员工1：" … "员工4：": employee codes or staff card numbers; empty: none.
    SellerCommissions::Sellers sellers;
};

// A stored deposit, for what comes after the commit: the SMS and the receipt.
struct DepositDone
{
    QString cardNo;
    QString memberName;
    QString phone;
    QString cardTypeName;
    Rate serviceDiscount; // FWZK of the type
    Money credited;       // KCK
    Money received;       // SCK
    qint64 pointsEarned = 0;
    Money balance;     // KYE as stored
    qint64 points = 0; // KJF as stored
    qint64 uses = 0;   // the member's counted uses as stored
    SellerCommissions::Amounts commissions{};
};

// "保存" for a card issued by another shop: the card holds the only balance
// there is.
struct OtherShopDepositInput
{
    QString cardNo; // the card read when it was found
    Money received;
    Money deposit;
};

struct OtherShopDepositDone
{
    QString cardNo;
    Money credited;
    Money received;
    Money balance;     // written onto the card
    qint64 points = 0; // the card's, unchanged
};

// The deposit window (TVIPDepositForm): finding the member, adding and
// deleting counted items, and "保存".
//
// A deposit is one transaction: the balance, the deposit points, the uses
// added to the counted items and their total, changed prices, and the card log
// row (code 4) with the sellers and their commission, all through the ledger
// as relative moves on the member as it stands at the moment of saving; and
// last, with a chip-card reader, the card, checked to be the member's and
// written with the balance and points as stored. Either all of it is stored
// or none; a card written before a failed commit gets its earlier image back.
// The uses being added stay in the window until "保存": nothing of a deposit
// is in the database before it.
class MemberDeposit
{
public:
    // `reader` may be null: no chip card is read or written.
    MemberDeposit(Database &db, const Clock &clock, ChipCardReader *reader = nullptr);

    // "查询": the member holding the card with its card in use; "此会员不存在"
    // for no member and for a card that is lost or not in use.
    Result<DepositMember> find(const QString &cardNo) const;

    // Deposit points: one per whole CKJF yuan of the received amount taken
    // in whole yuan (99.9 counts as 99); none at CardTypeService::NoDepositPoints
    // or a divisor that is not above 0.
    static qint64 depositPoints(Money received, Money yuanPerPoint);

    // "增加": the services become counted items of the member with no uses and
    // no price; those it has already are passed over. Returns how many were added.
    Result<int> addCountedItems(const QString &memberCode, const QStringList &services);
    // "删除": an item that still holds uses is refused (they are the member's);
    // otherwise asks "是否删除这条记录" and deletes it on Yes. True when deleted.
    Result<bool> removeCountedItem(const QString &memberCode, qint64 itemId, Interaction &ui);

    // "保存" for a member. Checks in order: a member was found, amounts not
    // below 0, "加次" not below 0, something to deposit at all (an amount or
    // uses), the sellers; then asks confirmQuestion() and stores on Yes. A No
    // is refused without a message. Chip messages go through `ui`.
    Result<DepositDone> save(const DepositInput &input, Interaction &ui,
                             const QString &operatorName);

    // "保存" for a card issued by another shop, which the caller accepted (the
    // setting "IC卡跨店使用"). Needs the chip reader: the card on it must be
    // the one found; its balance as it reads now grows by the deposit, its
    // points stay, and the log row ("异店卡") and the card are stored together.
    Result<OtherShopDepositDone> saveOtherShop(const OtherShopDepositInput &input, Interaction &ui,
                                               const QString &operatorName);

    // The deposit receipt "HYKK" of a stored deposit.
    Result<ReceiptJob> receipt(const DepositDone &done) const;
    Result<ReceiptJob> receipt(const OtherShopDepositDone &done) const;

    static QString confirmQuestion(Money received, Money deposit);
    static QString notFoundText();        // "此会员不存在"
    static QString wrongCardText();       // the card on the reader is another one
    static QString cardReadFailedText();  // the reader has said why before
    static QString cardWriteFailedText(); // "充值失败！"
    static QString doneText();            // "会员卡存款成功"
    static QString otherShopDoneText();   // "充值成功！"
    static QString otherShopName();       // "异店卡"

private:
    Database &m_db;
    const Clock &m_clock;
    ChipCardReader *m_reader;
};

} // namespace velora
