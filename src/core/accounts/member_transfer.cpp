/*
 * Finds, checks and carries out a stored-value transfer between two member cards. find() and
 * checkInput() serve the window before the transfer. transfer() repeats checkInput(), then inside
 * TransactResult it locks both BASE_KH rows and runs check() again on fresh lookups. It then tests
 * the amount against the paying balance, moves both balances through MemberLedger and writes one
 * card log entry. check() is the one rule set for both searches and both in-transaction rechecks.
 */
#include "core/accounts/member_transfer.h"

#include "core/accounts/member_ledger.h"
#include "core/cards/card_type_service.h"
#include "core/cards/chip_card_reader.h"
#include "core/db/sql_dialect.h"
#include "core/db/transact_result.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

MemberTransfer::MemberTransfer(Database &db, const Clock &clock, const ChipCardReader *reader)
    : m_db(db), m_clock(clock), m_reader(reader)
{
}

QString MemberTransfer::chipReaderText()
{
    return u"IC卡不能使用会员转账功能,请退出"_s;
}

Result<CardHolder> MemberTransfer::check(Side side, const std::optional<CardHolder> &holder) const
{
    // The field names the window box that a refusal points at. Both sides share every rule below
    // except the two kind tests.
    const QString field = side == Side::Paying ? u"payingCardNo"_s : u"receivingCardNo"_s;
    if (!holder)
        return Result<CardHolder>::refuse(u"此会员不存在"_s, field);
    // KST is trimmed first, so a status padded with spaces still matches. The lost test comes
    // before the in-use test so that a lost card gets its own message and not the not-found one.
    const QString status = holder->member.KST.trimmed();
    if (status == Member::CardLost)
        return Result<CardHolder>::refuse(u"会员已挂失，无法转账"_s, field);
    // A customer without a card in use holds no money to move, nor takes any.
    if (status != Member::CardInUse)
        return Result<CardHolder>::refuse(u"此会员不存在"_s, field);
    // Example: a counted card is refused as the payer here and as the receiver at the next test; a
    // stored-value card passes both.
    if (side == Side::Paying && holder->kind != CardTypeService::StoredValue)
        return Result<CardHolder>::refuse(u"只有储值卡能转账"_s, field);
    if (side == Side::Receiving && holder->kind == CardTypeService::Counted)
        return Result<CardHolder>::refuse(u"计次卡不能转账"_s, field);
    return Result<CardHolder>::success(*holder);
}

Result<CardHolder> MemberTransfer::find(Side side, const QString &cardNo) const
{
    try {
        return check(side, FindCardHolder(m_db, m_clock, cardNo));
    } catch (const DbError &e) {
        // A database failure becomes a refusal with no field, so no box is marked.
        return Result<CardHolder>::refuse(e.message());
    }
}

Result<void> MemberTransfer::checkInput(const QString &payingCardNo, const QString &receivingCardNo,
                                        Money amount) const
{
    if (m_reader && m_reader->hasChipReader())
        return Result<void>::refuse(chipReaderText());
    // Both numbers are compared after trimming, so "123 " and "123" count as the same card.
    if (payingCardNo.trimmed() == receivingCardNo.trimmed())
        return Result<void>::refuse(u"会员卡不能给自己转账"_s, u"receivingCardNo"_s);
    if (amount.isNegative() || amount.isZero())
        return Result<void>::refuse(u"转款金额必须大于0"_s, u"amount"_s);
    return Result<void>::success();
}

Result<void> MemberTransfer::transfer(const QString &payingCardNo, const QString &receivingCardNo,
                                      Money amount, const QString &operatorName)
{
    const Result<void> input = checkInput(payingCardNo, receivingCardNo, amount);
    if (!input)
        return input;
    // The lock, both lookups and the same-card test all use these trimmed numbers.
    const QString paying = payingCardNo.trimmed();
    const QString receiving = receivingCardNo.trimmed();

    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<void> {
        // Both rows held until commit, always in the same order, so that two
        // desks moving money between the same two cards wait for each other
        // instead of deadlocking.
        m_db.table(u"SELECT ID FROM BASE_KH WHERE CARDNO IN (?, ?) ORDER BY ID"_s +
                       SqlDialect::forUpdate(m_db.engine()),
                   {paying, receiving});
        // The member is read again under the lock; what find() returned earlier is not reused.
        const Result<CardHolder> from = check(Side::Paying, FindCardHolder(m_db, m_clock, paying));
        if (!from)
            return Result<void>::refusedAs(from);
        const Result<CardHolder> to =
            check(Side::Receiving, FindCardHolder(m_db, m_clock, receiving));
        if (!to)
            return Result<void>::refusedAs(to);
        // Only an amount strictly above the balance is refused, so moving the whole balance leaves
        // the paying card at 0.
        if (amount > from->member.KYE)
            return Result<void>::refuse(
                u"转款金额不能大于转出卡的余额（%1元）"_s.arg(from->member.KYE.toString()),
                u"amount"_s);

        MemberLedger ledger(m_db, m_clock);
        // The paying card moves first. If that move fails, the receiving card is never touched and
        // the refusal is returned from the work.
        Result<void> moved = ledger.moveBalance(from->member.BM, -amount);
        if (moved)
            moved = ledger.moveBalance(to->member.BM, amount);
        if (!moved)
            return moved;
        // The 转入 row of the receiving card brings the 转出 row of the paying
        // one with it; both show the balances the transfer left.
        CardLogEntry entry;
        entry.operation = CardOperation::TransferIn;
        entry.cardNo = to->member.CARDNO;
        entry.counterpartCardNo = from->member.CARDNO;
        entry.credited = amount;
        entry.operatorName = operatorName;
        const Result<void> logged = ledger.writeCardLog(entry);
        if (!logged)
            return logged;
        return Result<void>::success(u"转账成功"_s);
    });
}

} // namespace velora
