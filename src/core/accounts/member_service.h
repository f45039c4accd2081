#pragma once

#include "core/accounts/member.h"
#include "core/base/result.h"
#include "core/cards/card_type.h"
#include "core/db/database.h"

#include <QVector>

#include <array>

#include <optional>

namespace velora {

class Clock;

// The member register (BASE_KH): loading a customer, the checks and writes of
// the member editor's "确定" for the personal details, deleting a customer
// and the checks that come before a card is issued. Balances, uses, points
// and the card log are the ledger's (MemberLedger).
class MemberService
{
public:
    // How the member editor was opened.
    enum class EditorMode {
        New,             // "增加会员信息"
        Edit,            // "修改会员信息"
        IssueToExisting, // "会员办卡"
    };

    MemberService(Database &db, const Clock &clock) : m_db(db), m_clock(clock) {}

    std::optional<Member> load(qint64 id) const;
    std::optional<Member> loadByCode(const QString &code) const;
    std::optional<Member> loadByCardNo(const QString &cardNo) const;

    // The member's counted items (BASE_KH_JC) with their services' names, in
    // the order they were added; YC is the uses left.
    QVector<CountedItem> countedItems(const QString &memberCode) const;

    // The code offered for a new customer: the largest ID + 1, counted on
    // while a customer already has that code.
    QString proposeCode() const;

    // A new customer without a card ("办理会员卡" unticked). Checks in order:
    // empty code, empty name, a code another customer has. Stores status "0",
    // the registration time given (now when none) and the operator as
    // registering and last modifying user. Returns the row's ID.
    Result<qint64> addCustomer(const Member &member, const QString &operatorName);

    // "确定" in the edit mode: the same first two checks, then a changed code
    // that another customer has ("编码重复，请重新录入编码"). Writes the
    // personal details, the photo, the registration time and the modifier.
    // A changed code takes the member's counted items and the open slips
    // along; the card log, settled slips and points log keep the code they
    // were written with.
    Result<void> saveDetails(const Member &member, const QString &operatorName);

    // The checks of "确定" before a card is issued, in their order: empty
    // code, empty name, empty card number, no card type; then, new mode, a
    // taken code and a taken card number; issue-to-existing mode, a card
    // number another member holds and a changed code that another customer
    // has. Run inside the issuing transaction; reads only.
    Result<void> checkIssue(const Member &member, EditorMode mode) const;

    // Makes the customer a card holder, inside the caller's transaction: card
    // number, card type, status "1", opening time and validity in months, the
    // modifier. Balances, uses, points and the card password are written by
    // their own writers. Refused as checkIssueToExisting() refuses when the
    // customer holds a card in use or reported lost, or is gone: the status is
    // tested by the update itself, so an issue by another desk in between is
    // seen.
    Result<void> openCard(qint64 id, const QString &cardNo, const QString &cardType,
                          const QDateTime &openedAt, int validityMonths,
                          const QString &operatorName);

    // "办卡" on an existing customer: refused for a card in use ("该顾客已
    // 办理会员卡") and for a lost card, whose balance, points and uses a new
    // card would overwrite.
    Result<void> checkIssueToExisting(qint64 id) const;

    // "删除" before the question: a card in use or reported lost still holds
    // the member's money and is refused.
    Result<void> checkRemove(qint64 id) const;
    // Deletes the customer and its counted items in one transaction, checking
    // the status again under the row's lock.
    Result<void> remove(qint64 id);
    // The delete itself, inside the caller's transaction and without the
    // status check: the customer row and its counted items (BASE_KH_JC).
    // Batch delete removes cards in use this way. Throws DbError.
    void erase(qint64 id, const QString &memberCode);

    // The services of the older four counted slots (KJCXM1..4) of a card
    // holder, inside the caller's transaction; their remaining uses are the
    // ledger's (MemberLedger::moveSlotUses).
    void setCountedSlots(qint64 id, const std::array<QString, 4> &services);

    // Stores a new card password as a salted hash; empty clears it.
    Result<void> setCardPassword(const QString &cardNo, const QString &password);
    // The card password prompt: "会员卡密码错误" unless the password matches.
    // A card without a password accepts only an empty entry.
    Result<void> verifyCardPassword(const QString &cardNo, const QString &password) const;

private:
    std::optional<Member> loadWhere(const QString &condition, const QVariant &value) const;

    Database &m_db;
    const Clock &m_clock;
};

} // namespace velora
