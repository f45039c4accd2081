/*
 * Carries out the member card uses other than issue: password change and clearing, replacement,
 * cancellation, loss report, activation, renewal and type change. A window first calls find to get
 * a CardHolder whose status fits the use, then one confirm method. Each confirm relocks the member
 * row by card number and code through lockHolder, rechecks the status, changes BASE_KH and, where
 * the use has a log code, writes a KHCARD_LOG row through MemberLedger, all in one transaction.
 * The uses table supplies statuses, log codes and success texts. With a chip reader, a replacement
 * writes the new card last and puts back the old image if the commit then fails.
 */
#include "core/accounts/card_operations.h"

#include "core/accounts/card_issuance.h"
#include "core/accounts/card_password.h"
#include "core/accounts/member_ledger.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/cards/card_type_service.h"
#include "core/cards/chip_card_reader.h"
#include "core/db/sql_dialect.h"
#include "core/db/transact_result.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// The same text serves a missing member and a member whose status does not fit, so the window
// never says which case it was.
const QString kNoMember = u"此会员不存在"_s;

// What the search and every confirm say when the member's status does not
// fit the use.
QString statusRefusal(CardUse use)
{
    // Activation needs a lost card, so a card in use gets its own text rather than "does not
    // exist".
    return use == CardUse::Activation ? u"此会员不存在或已启用无需激活"_s : kNoMember;
}

// NULL rather than an empty text: "no password" reads the same either way,
// but a cleared password leaves nothing behind.
QVariant passwordValue(const QString &typed)
{
    // The typed text is first turned into its stored form by CardPassword::toStore, and emptiness
    // is judged on that form.
    const QString stored = CardPassword::toStore(typed);
    return stored.isEmpty() ? QVariant() : QVariant(stored);
}

} // namespace

CardOperations::CardOperations(Database &db, const Clock &clock, ChipCardReader *reader)
    : m_db(db), m_clock(clock), m_reader(reader)
{
}

const QList<CardUseInfo> &CardOperations::uses()
{
    // Each entry gives the use, its menu node key, two window texts, the KST the member must have
    // (empty for replacement: any status), the log code (none for password change, balance enquiry
    // and password clearing) and the success text. info() depends on this order.
    static const QList<CardUseInfo> all = {
        {CardUse::PasswordChange, u"N2_5"_s, u"会员卡修改密码"_s, u"修改"_s, Member::CardInUse,
         std::nullopt, u"修改密码成功"_s},
        {CardUse::Replacement, u"N2_B"_s, u"会员卡补卡"_s, u"补卡"_s, QString(),
         CardOperation::Replace, u"会员卡补卡成功"_s},
        {CardUse::Cancellation, u"N2_8"_s, u"会员销卡"_s, u"销卡"_s, Member::CardInUse,
         CardOperation::Cancel, u"会员卡销卡成功"_s},
        {CardUse::LossReport, u"N2_6"_s, u"会员卡挂失"_s, u"挂失"_s, Member::CardInUse,
         CardOperation::ReportLoss, u"会员卡挂失成功"_s},
        {CardUse::Activation, u"N2_7"_s, u"会员卡激活"_s, u"激活"_s, Member::CardLost,
         CardOperation::Activate, u"会员卡激活成功"_s},
        {CardUse::BalanceEnquiry, u"N2_2"_s, u"会员卡余额查询"_s, QString(), Member::CardInUse,
         std::nullopt, QString()},
        {CardUse::Renewal, u"N2_9"_s, u"会员卡续期"_s, u"续期"_s, Member::CardInUse,
         CardOperation::Renew, u"会员卡续期成功"_s},
        {CardUse::PasswordClearing, u"N2_A"_s, u"会员卡密码清除"_s, u"清除"_s, Member::CardInUse,
         std::nullopt, u"会员卡密码清除成功"_s},
        {CardUse::TypeChange, u"N2_E"_s, u"会员卡更改类型"_s, u"变更"_s, Member::CardInUse,
         CardOperation::ChangeType, u"会员卡类型变更成功"_s},
    };
    return all;
}

const CardUseInfo &CardOperations::info(CardUse use)
{
    // This assumes each CardUse's value is its 1-based position in uses(). A new use must be
    // appended to the list in step with the enum, or info() returns the wrong entry.
    return uses().at(static_cast<int>(use) - 1);
}

std::optional<CardUse> CardOperations::useOfNode(const QString &nodeKey)
{
    // A linear search. An unknown node key gives nothing, and the first match wins if a key were
    // listed twice.
    for (const CardUseInfo &i : uses()) {
        if (i.nodeKey == nodeKey)
            return i.use;
    }
    return std::nullopt;
}

// Both chip texts speak of replacement only. Issue has its own texts in CardIssuance.
QString CardOperations::cardReadFailedText()
{
    return u"读取IC卡失败，未办理补卡"_s;
}

QString CardOperations::cardWriteFailedText()
{
    return u"写入IC卡失败，未办理补卡"_s;
}

QString CardOperations::cardOfAnotherMemberText(const QString &cardNo)
{
    return u"读卡器上是会员卡%1，不能用它补卡，请换一张新卡"_s.arg(cardNo);
}

// A read only, with no lock. The confirm methods check the status again under a lock, because it
// can change between the search and "确定".
Result<CardHolder> CardOperations::find(CardUse use, const QString &cardNo) const
{
    std::optional<CardHolder> holder;
    try {
        holder = FindCardHolder(m_db, m_clock, cardNo);
    } catch (const DbError &e) {
        return Result<CardHolder>::refuse(e.message());
    }
    const QString required = info(use).requiredStatus;
    // KST is compared after trimming, since the stored value may carry padding.
    if (!holder || (!required.isEmpty() && holder->member.KST.trimmed() != required))
        return Result<CardHolder>::refuse(statusRefusal(use), u"cardNo"_s);
    return Result<CardHolder>::success(*holder);
}

// The caller must already be inside a transaction: the FOR UPDATE clause (dialect-specific) holds
// the row until the commit, and the returned row, not the holder snapshot, is what later checks
// use.
Result<Record> CardOperations::lockHolder(CardUse use, const CardHolder &holder)
{
    // By number and code: the number the window found may have gone to
    // another member since (replaced, then given out again).
    const Record r = m_db.row(u"SELECT BM, KST, CARDNO, CARDPWD, HYCARD FROM BASE_KH "
                              "WHERE CARDNO = ? AND BM = ?"_s +
                                  SqlDialect::forUpdate(m_db.engine()),
                              {holder.member.CARDNO, holder.member.BM});
    const QString required = info(use).requiredStatus;
    // An empty record means the number now belongs to someone else or the member is gone. Both
    // cases get the same refusal as a wrong status.
    if (r.isEmpty() || (!required.isEmpty() && r.value(u"KST"_s).toString().trimmed() != required))
        return Result<Record>::refuse(statusRefusal(use));
    return Result<Record>::success(r);
}

Result<void> CardOperations::logged(CardOperation code, const CardHolder &holder,
                                    const QString &operatorName)
{
    // Only the code, card and operator are set. MemberLedger fills the member's name, type and
    // balances as they stand when it writes the row, so each caller decides by where it calls
    // this.
    CardLogEntry entry;
    entry.operation = code;
    entry.cardNo = holder.member.CARDNO;
    entry.operatorName = operatorName;
    return MemberLedger(m_db, m_clock).writeCardLog(entry);
}

Result<void> CardOperations::changePassword(const CardHolder &holder, const QString &oldPassword,
                                            const QString &newPassword,
                                            const QString &confirmPassword,
                                            const QString &operatorName)
{
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<void> {
        const Result<Record> row = lockHolder(CardUse::PasswordChange, holder);
        if (!row)
            return Result<void>::refusedAs(row);
        // The old password is checked against the locked row's CARDPWD, so a change made meanwhile
        // at another desk is respected.
        if (!CardPassword::matches(oldPassword, row->value(u"CARDPWD"_s)))
            return Result<void>::refuse(u"原密码验证失败"_s, u"oldPassword"_s);
        // The confirmation is compared only after the old password passes, so a wrong old password
        // is reported first.
        if (newPassword != confirmPassword)
            return Result<void>::refuse(u"两次密码输入不一致"_s, u"confirmPassword"_s);
        m_db.change(u"UPDATE BASE_KH SET CARDPWD = ?, MOD_MAN = ? WHERE BM = ?"_s,
                    {passwordValue(newPassword), operatorName, holder.member.BM});
        return Result<void>::success(info(CardUse::PasswordChange).successText);
    });
}

// Runs inside the caller's transaction. It locks the row, moves the member to the new number,
// moves open slips and writes the Replace log row.
Result<void> CardOperations::storeReplacement(const CardHolder &holder, const QString &newCardNo,
                                              const QString &operatorName)
{
    const Result<Record> row = lockHolder(CardUse::Replacement, holder);
    if (!row)
        return Result<void>::refusedAs(row);
    const QString oldCardNo = row->value(u"CARDNO"_s).toString();
    // The new number is compared with the trimmed old one, and it is also refused when any member,
    // including this one, already holds it.
    if (newCardNo == oldCardNo.trimmed() ||
        m_db.scalar(u"SELECT 1 FROM BASE_KH WHERE CARDNO = ?"_s, {newCardNo}).isValid())
        return Result<void>::refuse(u"此会员卡已经存在"_s, u"newCardNo"_s);
    m_db.change(u"UPDATE BASE_KH SET CARDNO = ?, MOD_MAN = ? WHERE BM = ?"_s,
                {newCardNo, operatorName, holder.member.BM});
    // A slip still open is settled on the card the member now carries;
    // settled slips keep the number they were paid with.
    m_db.change(u"UPDATE XS_DAN SET CARDNO = ? WHERE CARDNO = ? AND DSTATUS = '1001'"_s,
                {newCardNo, oldCardNo});
    // CARDNO gets the new number and DF_CARDNO the old one, as stored and untrimmed.
    CardLogEntry entry;
    entry.operation = CardOperation::Replace;
    entry.cardNo = newCardNo;
    entry.counterpartCardNo = oldCardNo;
    entry.operatorName = operatorName;
    const Result<void> written = MemberLedger(m_db, m_clock).writeCardLog(entry);
    if (!written)
        return written;
    return Result<void>::success(info(CardUse::Replacement).successText);
}

Result<void> CardOperations::replaceCard(const CardHolder &holder, const QString &newCardNo,
                                         Interaction &ui, const QString &operatorName)
{
    const QString number = newCardNo.trimmed();
    if (number.isEmpty())
        return Result<void>::refuse(u"请刷卡或录入卡号"_s, u"newCardNo"_s);
    // Without a reader or without a chip reader, the replacement is only a database change.
    const bool chip = m_reader && m_reader->hasChipReader();
    if (!chip) {
        return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<void> {
            return storeReplacement(holder, number, operatorName);
        });
    }
    const int capacity = m_reader->cardNoCapacity();
    // Capacity is in UTF-8 bytes. For example, with a capacity of 16, a 17-digit number is refused
    // before anything is stored.
    if (number.toUtf8().size() > capacity)
        return Result<void>::refuse(CardIssuance::cardNoTooLongText(capacity), u"newCardNo"_s);

    // As a card issue: the new card is written last, once everything else is
    // in place, and put back as it was when the commit fails after all.
    std::optional<TMemberInfo> previous;
    bool written = false;
    try {
        Transaction tx(m_db);
        // Stored before the card is read or written, so the card is touched only once every
        // database check has passed. A refusal here returns with nothing committed.
        const Result<void> stored = storeReplacement(holder, number, operatorName);
        if (!stored)
            return stored;
        // previous keeps the card's current image for restoring. A failed read refuses the
        // replacement while the transaction is still uncommitted.
        previous = m_reader->imageToRestore(ui);
        if (!previous)
            return Result<void>::refuse(cardReadFailedText());
        // Another member's card would from now on open this member's account.
        const QString onCard = previous->cardNo.trimmed();
        if (!onCard.isEmpty() && onCard != number &&
            m_db.scalar(u"SELECT 1 FROM BASE_KH WHERE CARDNO = ?"_s, {onCard}).isValid())
            return Result<void>::refuse(cardOfAnotherMemberText(onCard));
        // Balance and points are read after the store, from the member row this transaction now
        // holds, so the card carries the values as stored.
        const Record r =
            m_db.row(u"SELECT KYE, KJF FROM BASE_KH WHERE BM = ?"_s, {holder.member.BM});
        const TMemberInfo image{
            number, Money::fromDb(r.value(u"KYE"_s)), r.value(u"KJF"_s).toLongLong(), {}};
        if (!m_reader->writeCard(ui, image))
            return Result<void>::refuse(cardWriteFailedText());
        // Set only after a successful write. The catch uses it to restore the card, and previous
        // is known to hold a value whenever it is true.
        written = true;
        tx.commit();
        return stored;
    } catch (const DbError &e) {
        QString text = u"保存失败：%1"_s.arg(e.message());
        // A database error before the write, for example in storeReplacement, leaves the card
        // alone. Only a failed commit after the write puts the old image back, and
        // RestoreCardAfterFailure adjusts the message.
        if (written)
            text = RestoreCardAfterFailure(*m_reader, ui, *previous, text);
        return Result<void>::refuse(text);
    }
}

Result<void> CardOperations::cancel(const CardHolder &holder, const QString &operatorName)
{
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<void> {
        const Result<Record> row = lockHolder(CardUse::Cancellation, holder);
        if (!row)
            return Result<void>::refusedAs(row);
        const QString code = holder.member.BM;
        // An open slip (DSTATUS 1001) found by member code or by card number blocks the
        // cancellation, because deleting the member would leave it without a holder.
        if (m_db.scalar(
                    u"SELECT 1 FROM XS_DAN WHERE DSTATUS = '1001' AND (KH_ID = ? OR CARDNO = ?)"_s,
                    {code, holder.member.CARDNO})
                .isValid())
            return Result<void>::refuse(u"该会员还有未结算的单据，请先结算后再销卡"_s);
        // The row first: it reads the balance being refunded from the member.
        const Result<void> written = logged(CardOperation::Cancel, holder, operatorName);
        if (!written)
            return written;
        // The member's BASE_KH_JC rows go before the member row itself.
        m_db.change(u"DELETE FROM BASE_KH_JC WHERE BM = ?"_s, {code});
        m_db.change(u"DELETE FROM BASE_KH WHERE BM = ?"_s, {code});
        return Result<void>::success(info(CardUse::Cancellation).successText);
    });
}

// Shared by loss report and activation. lockHolder enforces the use's required status, CardInUse
// for a loss and CardLost for an activation, before the status is set.
Result<void> CardOperations::changeStatus(CardUse use, const CardHolder &holder,
                                          const QString &status, const QString &operatorName)
{
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<void> {
        const Result<Record> row = lockHolder(use, holder);
        if (!row)
            return Result<void>::refusedAs(row);
        m_db.change(u"UPDATE BASE_KH SET KST = ?, MOD_MAN = ? WHERE BM = ?"_s,
                    {status, operatorName, holder.member.BM});
        // This dereferences logCode without a check, so it may be called only for a use that has a
        // log code, as both callers do.
        const Result<void> written = logged(*info(use).logCode, holder, operatorName);
        if (!written)
            return written;
        return Result<void>::success(info(use).successText);
    });
}

Result<void> CardOperations::reportLoss(const CardHolder &holder, const QString &operatorName)
{
    return changeStatus(CardUse::LossReport, holder, Member::CardLost, operatorName);
}

Result<void> CardOperations::activate(const CardHolder &holder, const QString &operatorName)
{
    return changeStatus(CardUse::Activation, holder, Member::CardInUse, operatorName);
}

Result<void> CardOperations::renew(const CardHolder &holder, const QDate &start, int months,
                                   const QString &operatorName)
{
    // Both checks come before the transaction opens, so an invalid entry locks nothing.
    if (!start.isValid())
        return Result<void>::refuse(u"请输入起始日期"_s, u"start"_s);
    // No months would make the card one that never expires.
    if (months < 1)
        return Result<void>::refuse(u"续期月数必须大于0"_s, u"months"_s);
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<void> {
        const Result<Record> row = lockHolder(CardUse::Renewal, holder);
        if (!row)
            return Result<void>::refusedAs(row);
        // VM takes the month count as text and KKDATE the start date. The log row follows the
        // update, so it sees the renewed values.
        m_db.change(
            u"UPDATE BASE_KH SET VM = ?, KKDATE = ?, MOD_MAN = ? WHERE BM = ?"_s,
            {QString::number(months), DateTimeText::toDb(start), operatorName, holder.member.BM});
        CardLogEntry entry;
        entry.operation = CardOperation::Renew;
        entry.cardNo = holder.member.CARDNO;
        entry.renewalMonths = months;
        entry.operatorName = operatorName;
        const Result<void> written = MemberLedger(m_db, m_clock).writeCardLog(entry);
        if (!written)
            return written;
        return Result<void>::success(info(CardUse::Renewal).successText);
    });
}

Result<void> CardOperations::clearPassword(const CardHolder &holder, const QString &operatorName)
{
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<void> {
        const Result<Record> row = lockHolder(CardUse::PasswordClearing, holder);
        if (!row)
            return Result<void>::refusedAs(row);
        // No log row is written: password clearing has no log code.
        m_db.change(u"UPDATE BASE_KH SET CARDPWD = NULL, MOD_MAN = ? WHERE BM = ?"_s,
                    {operatorName, holder.member.BM});
        return Result<void>::success(info(CardUse::PasswordClearing).successText);
    });
}

Result<void> CardOperations::changeType(const CardHolder &holder, const QString &cardType,
                                        const QString &operatorName)
{
    // The code is trimmed once, so the lookup, the log's new type and the update all use the same
    // value.
    const QString code = cardType.trimmed();
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<void> {
        // A type disabled or deleted since the window listed it is not offered.
        const std::optional<CardType> type =
            code.isEmpty() ? std::nullopt : CardTypeService(m_db).find(code);
        // An empty code, an unknown code and a type whose KCST is false all give the same refusal,
        // before any member row is locked.
        if (!type || !type->KCST)
            return Result<void>::refuse(u"请选择会员卡类型"_s, u"cardType"_s);
        const Result<Record> row = lockHolder(CardUse::TypeChange, holder);
        if (!row)
            return Result<void>::refusedAs(row);
        // The row before the change: CHYCARD takes the type the member holds.
        CardLogEntry entry;
        entry.operation = CardOperation::ChangeType;
        entry.cardNo = holder.member.CARDNO;
        entry.newCardType = code;
        entry.operatorName = operatorName;
        // Written before the update: the ledger takes CHYCARD from the member's current type, and
        // after the update that would already be the new one.
        const Result<void> written = MemberLedger(m_db, m_clock).writeCardLog(entry);
        if (!written)
            return written;
        // VM is reset to the new type's VM, so the card's validity follows the new type.
        m_db.change(u"UPDATE BASE_KH SET HYCARD = ?, VM = ?, MOD_MAN = ? WHERE BM = ?"_s,
                    {code, QString::number(type->VM), operatorName, holder.member.BM});
        return Result<void>::success(info(CardUse::TypeChange).successText);
    });
}

} // namespace velora
