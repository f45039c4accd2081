#pragma once

#include "core/accounts/member.h"
#include "core/accounts/member_service.h"
#include "core/accounts/seller_commissions.h"
#include "core/base/result.h"
#include "core/cards/card_type.h"
#include "core/db/database.h"
#include "core/money/money.h"
#include "core/money/rate.h"
#include "core/receipts/receipt_job.h"

#include <QString>
#include <QVector>

#include <optional>

namespace velora {

class ChipCardReader;
class Clock;
class Interaction;

// A card type as the member editor shows it once chosen, with what an issue
// takes from it.
struct IssueCardType
{
    CardType type;
    QString kindName;         // the dictionary name of LB
    QString commissionMethod; // KKTCFS
    Rate commissionValue;     // KKTC
    QVector<CountedItem> items;

    bool isCounted() const;
    // The footer of "可用次数": the uses a new card receives (the member's KYC).
    qint64 totalUses() const;
};

// One "确定" of the member editor, as the window collected it.
struct MemberEditorInput
{
    // Personal fields, code, photo (relative to the shop folder; the window
    // saves a picked picture first), registration time; for an existing
    // customer its ID. CARDNO and HYCARD are the card fields.
    Member member;
    bool issueCard = false; // "办理会员卡"
    QString cardPassword;   // "设置密码：" as typed; empty: none
    Money received;         // "实收金额："
    Money deposit;          // "存款金额：" (a counted card opens with 0)
    // "员工1：" … "员工4：": employee codes or staff card numbers; empty: none.
    SellerCommissions::Sellers sellers;
};

// What a stored issue leaves for the steps after commit: the SMS and the
// opening receipt.
struct IssuedCard
{
    QString cardNo;
    QString memberName;
    QString phone;
    QString cardTypeName;
    Rate serviceDiscount; // the type's FWZK
    Money credited;       // KCK: the opening deposit put on the card
    Money received;       // SCK
    Money balance;        // KYE as stored
    qint64 points = 0;    // KJF as stored
    qint64 uses = 0;      // KYC as stored
    SellerCommissions::Amounts commissions{};
};

struct MemberEditorOutcome
{
    qint64 memberId = 0;
    std::optional<IssuedCard> card; // when a card was issued
};

// "确定" of the member editor (TVipInfoAddForm) in each of its modes, and
// what the window reads for it. A card issue is one transaction: the member
// row, its counted items, the opening balance, points and uses (through the
// ledger), the card password, the card log row (code 1) with the sellers and
// their commissions, and last the chip card when a reader is configured.
// Either all of it is stored or none; a card written before a failed commit
// gets its earlier image back. A database kept busy by another desk runs the
// issue again only while the card was not yet read: a commit found busy
// after the card was written ends the issue with the busy message.
class CardIssuance
{
public:
    // `reader` may be null: no chip card is read or written.
    CardIssuance(Database &db, const Clock &clock, ChipCardReader *reader = nullptr);

    // The card type chosen in "会员卡名称：", or nothing when there is none.
    std::optional<IssueCardType> cardType(const QString &code) const;

    // "确定":
    //   New, "办理会员卡" ticked: a new card holder (issue below).
    //   New, unticked: a customer without a card (MemberService::addCustomer).
    //   Edit, and IssueToExisting unticked: the personal details
    //     (MemberService::saveDetails).
    //   IssueToExisting, ticked: the card issue on the customer.
    // An issue checks, in order: a lost card or a card in use (issue to an
    // existing customer), the checks of MemberService::checkIssue, a card
    // number longer than the chip card holds (only with a reader), negative
    // amounts, a card type no longer offered. It then stores the row, the
    // opening deposit (0 for a counted card; it earns no deposit points), the
    // type's opening points ZSJF and uses, each added to what the customer
    // holds, and writes the card. Chip messages go through `ui`.
    Result<MemberEditorOutcome> confirm(MemberService::EditorMode mode,
                                        const MemberEditorInput &input, Interaction &ui,
                                        const QString &operatorName);

    // The opening receipt "HYKK" of a stored issue, filled with the shop's
    // lines and the member's values as stored. Refused when the shop's
    // information cannot be read.
    Result<ReceiptJob> openingReceipt(const IssuedCard &card) const;

    // Refusal texts of the chip card steps; the reader has shown its own
    // message before them.
    static QString cardReadFailedText();
    static QString cardWriteFailedText();
    // A card number the configured chip card cannot hold.
    static QString cardNoTooLongText(int capacity);

private:
    Result<IssuedCard> issue(MemberService::EditorMode mode, const MemberEditorInput &input,
                             Interaction &ui, const QString &operatorName, qint64 *memberId);
    Result<IssuedCard> storeIssue(MemberService::EditorMode mode, const MemberEditorInput &input,
                                  const QString &operatorName, qint64 *memberId);

    Database &m_db;
    const Clock &m_clock;
    ChipCardReader *m_reader;
};

} // namespace velora
