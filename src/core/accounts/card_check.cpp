/*
 * Compares a chip card's reading with the member who holds its number and, when the user takes the
 * card's side, moves the member's balance and points to match. compare finds the member through
 * MemberService and returns both sides, and differenceQuestion formats them for the user.
 * takeCardValues then reads the holder again inside TransactResult, writes the differences through
 * MemberLedger and ends with a correction card log row. It does not reuse the figures the
 * Comparison showed, so changes made in between are taken into account.
 */
#include "core/accounts/card_check.h"

#include "core/accounts/member_ledger.h"
#include "core/accounts/member_service.h"
#include "core/db/sql_dialect.h"
#include "core/db/transact_result.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

Result<CardCheck::Comparison> CardCheck::compare(const CardReading &card) const
{
    // A blank number gets the same refusal as an unknown one. The returned reading carries the
    // trimmed number, so later calls look up the same key.
    const QString cardNo = card.cardNo.trimmed();
    if (cardNo.isEmpty())
        return Result<Comparison>::refuse(u"此会员不存在"_s);
    const std::optional<Member> member = MemberService(m_db, m_clock).loadByCardNo(cardNo);
    if (!member)
        return Result<Comparison>::refuse(u"此会员不存在"_s);
    CardReading read = card;
    read.cardNo = cardNo;
    return Result<Comparison>::success(Comparison{*member, read});
}

QString CardCheck::differenceQuestion(const Comparison &c)
{
    // The two-argument arg fills both balances as %1 and %2; the points then fill %3 and %4 one
    // call at a time.
    return u"IC卡上的数据与系统中的不一致：\n"
           "IC卡余额：%1    系统余额：%2\n"
           "IC卡积分：%3    系统积分：%4\n"
           "是否以IC卡上的数据为准？\n"
           "（选\"否\"以系统数据为准，并重写IC卡）"_s
               .arg(c.card.balance.toString(), c.member.KYE.toString())
               .arg(c.card.points)
               .arg(c.member.KJF);
}

Result<void> CardCheck::takeCardValues(const CardReading &card, const QString &operatorName)
{
    const QString cardNo = card.cardNo.trimmed();
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<void> {
        // The holder is found again by card number, with the engine's lock clause, inside the
        // transaction.
        const Record r = m_db.row(u"SELECT BM, KYE, KJF FROM BASE_KH WHERE CARDNO = ?"_s +
                                      SqlDialect::forUpdate(m_db.engine()),
                                  {cardNo});
        // A blank number is refused even if some row has a blank CARDNO.
        if (r.isEmpty() || cardNo.isEmpty())
            return Result<void>::refuse(u"此会员不存在"_s);
        const QString code = r.value(u"BM"_s).toString();
        // The move is the card's figure minus what the database holds now. For example, a card
        // balance of 120.00 against KYE 100.00 moves +20.00, and card points of 30 against KJF 50
        // move -20.
        const Money balanceMove = card.balance - Money::fromDb(r.value(u"KYE"_s));
        const qint64 pointsMove = card.points - r.value(u"KJF"_s).toLongLong();
        // When both figures already agree, it returns success without any ledger move or log row.
        if (balanceMove.isZero() && pointsMove == 0)
            return Result<void>::success();
        MemberLedger ledger(m_db, m_clock);
        // A card may hold a debt the database never had: the values are
        // taken as they are, whatever their sign.
        Result<void> moved = ledger.moveBalance(code, balanceMove, Overdraw::Allow);
        if (moved)
            moved = ledger.movePointsLogged(code, pointsMove, u"IC卡积分校正"_s, operatorName,
                                            Overdraw::Allow);
        // The log entry records only the balance move in credited; the points move is recorded by
        // movePointsLogged with its own reason text.
        CardLogEntry entry;
        entry.operation = CardOperation::Correction;
        entry.cardNo = cardNo;
        entry.credited = balanceMove;
        entry.operatorName = operatorName;
        // Each step runs only while the earlier ones succeeded, and the first refusal is what the
        // transaction returns.
        if (moved)
            moved = ledger.writeCardLog(entry);
        return moved;
    });
}

} // namespace velora
