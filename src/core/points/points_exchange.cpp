/*
 * Carries out the points exchanges on a member card: a gift, undoing a gift exchange, and cash.
 * Each operation hands a lambda to inTransaction. That opens a transaction, locks the member row
 * through holdMember and runs the lambda, then, when a chip reader is configured, writes the card
 * last. A refusal anywhere inside is thrown as Refused so the transaction rolls back. If the card
 * was already written, it is restored from the image read first. findMember, giftExchanges and
 * giftReceipt only read, for the window.
 */
#include "core/points/points_exchange.h"

#include "core/accounts/member_ledger.h"
#include "core/accounts/member_service.h"
#include "core/base/clock.h"
#include "core/cards/card_type_service.h"
#include "core/cards/chip_card_reader.h"
#include "core/db/sql_dialect.h"
#include "core/dictionary/dictionary.h"
#include "core/points/points_cash_rate.h"
#include "core/receipts/receipt_fields.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

const QString kNoGift = u"该礼品已不存在，请刷新礼品列表"_s;
const QString kNoExchange = u"该兑换记录已不存在，请刷新已兑礼品列表"_s;
const QString kShortPoints = u"积分不足"_s;
const QString kShortStock = u"库存不足"_s;

// A refusal met part way through the transaction: thrown so that the
// transaction rolls back whatever was written before it.
struct Refused
{
    // Carries a Result's message, field and severity across the throw, so inTransaction can return
    // them unchanged.
    QString message;
    QString field;
    Severity severity = Severity::Error;
};

[[noreturn]] void refuse(const QString &message, const QString &field = {})
{
    throw Refused{message, field, Severity::Error};
}

void require(const Result<void> &step)
{
    if (!step)
        throw Refused{step.message, step.field, step.severity};
}

// Points are whole numbers held in a REAL column.
qint64 pointsOf(const QVariant &value)
{
    // A REAL such as 99.9999 reads as 100 points.
    return qRound64(value.toDouble());
}

} // namespace

// The member row as read under lock: its points are the balance every check in the transaction is
// made against.
struct PointsExchange::Held
{
    QString code;
    QString cardNo;
    QString name;
    QString cardType;
    qint64 points = 0;
};

PointsExchange::PointsExchange(Database &db, const Clock &clock, ChipCardReader *reader)
    : m_db(db), m_clock(clock), m_reader(reader)
{
}

QString PointsExchange::noMemberText()
{
    return u"此会员不存在"_s;
}

QString PointsExchange::notPaidOutText()
{
    return u"系统设置：积分无法兑换现金"_s;
}

QString PointsExchange::otherCardText()
{
    return u"IC卡号与充值卡号不是同一张卡，请确认后重试"_s;
}

QString PointsExchange::cardReadFailedText()
{
    return u"读取IC卡失败，积分未兑换"_s;
}

QString PointsExchange::cardWriteFailedText()
{
    return u"写入IC卡失败，积分未兑换"_s;
}

Result<PointsMember> PointsExchange::findMember(const QString &cardNo) const
{
    const std::optional<Member> m = MemberService(m_db, m_clock).loadByCardNo(cardNo);
    // A member whose card is in any state other than CardInUse is reported as not existing.
    if (!m || m->KST != Member::CardInUse)
        return Result<PointsMember>::refuse(noMemberText(), u"CARDNO"_s);
    PointsMember out;
    out.member = *m;
    // An unknown card type leaves cardTypeName empty instead of refusing.
    if (const std::optional<CardType> type = CardTypeService(m_db).find(m->HYCARD))
        out.cardTypeName = type->NAME;
    out.sexName = Dictionary(m_db).name(Dict::Sex, m->SEX);
    return Result<PointsMember>::success(out);
}

Table PointsExchange::giftExchanges(const QString &cardNo) const
{
    // Only rows with a non-zero LPCOU are listed, which matches the rows undoGiftExchange accepts.
    return m_db.table(u"SELECT ID, LPID, LPNAME, LPCOU, DJF, MDATE FROM JF_LOG "
                      "WHERE LPCOU <> 0 AND KH_CARDNO = ? ORDER BY ID"_s,
                      {cardNo.trimmed()});
}

Result<PointsExchange::Held> PointsExchange::holdMember(const QString &cardNo)
{
    const QString number = cardNo.trimmed();
    // An empty card number skips the query, and the empty Record then gives the "no member"
    // refusal.
    const Record r =
        number.isEmpty()
            ? Record()
            : m_db.row(
                  u"SELECT BM, CARDNO, NAME, HYCARD, KST, KJF FROM BASE_KH WHERE CARDNO = ?"_s +
                      SqlDialect::forUpdate(m_db.engine()),
                  {number});
    if (r.isEmpty() || r.value(u"KST"_s).toString() != Member::CardInUse)
        return Result<Held>::refuse(noMemberText(), u"CARDNO"_s);
    Held h;
    h.code = r.value(u"BM"_s).toString();
    h.cardNo = r.value(u"CARDNO"_s).toString();
    h.name = r.value(u"NAME"_s).toString();
    h.cardType = r.value(u"HYCARD"_s).toString();
    h.points = pointsOf(r.value(u"KJF"_s));
    return Result<Held>::success(h);
}

template <typename T>
Result<T> PointsExchange::inTransaction(const QString &cardNo, Interaction &ui,
                                        const std::function<Result<T>(Held &)> &store)
{
    // Whether a chip card is involved is decided once, before any attempt of the transaction.
    const bool chip = m_reader && m_reader->hasChipReader();
    // `previous` lives outside the lambda, so if the transaction is retried it keeps the image
    // from the first attempt, not from a card this operation has already written.
    std::optional<TMemberInfo> previous;
    bool written = false;
    std::optional<T> stored;
    try {
        m_db.transact([&] {
            Result<Held> held = holdMember(cardNo);
            if (!held)
                throw Refused{held.message, held.field, held.severity};
            const Result<T> done = store(*held.value);
            // A refusal returned as a Result, rather than thrown, is thrown here so that whatever
            // `store` wrote is rolled back as well.
            if (!done)
                throw Refused{done.message, done.field, done.severity};
            // The card last, once everything else is in place: a card that
            // cannot be written, or another member's, leaves nothing stored.
            if (chip) {
                // A retry after a busy database finds the card as this
                // operation wrote it: what goes back is what it held first.
                const std::optional<TMemberInfo> onCard = m_reader->imageToRestore(ui);
                if (!onCard)
                    refuse(cardReadFailedText());
                if (onCard->cardNo.trimmed() != held->cardNo)
                    refuse(otherCardText());
                if (!previous)
                    previous = onCard;
                // The balance and points are read after `store`, so the card gets the values this
                // transaction has just written.
                const Record now =
                    m_db.row(u"SELECT KYE, KJF FROM BASE_KH WHERE BM = ?"_s, {held->code});
                // The card's `extra` is carried over unchanged. Only the balance and points come
                // from the database.
                const TMemberInfo image{held->cardNo, Money::fromDb(now.value(u"KYE"_s)),
                                        pointsOf(now.value(u"KJF"_s)), onCard->extra};
                if (!m_reader->writeCard(ui, image))
                    refuse(cardWriteFailedText());
                written = true;
            }
            stored = *done.value;
        });
        // `stored` is set only at the end of the lambda, so it holds a value whenever transact
        // returns normally.
        return Result<T>::success(*stored);
    } catch (const Refused &r) {
        // After a card write, the text from RestoreCardAfterFailure replaces the refusal, and its
        // field and severity are not passed on.
        if (written)
            return Result<T>::refuse(RestoreCardAfterFailure(*m_reader, ui, *previous, r.message));
        return Result<T>::refuse(r.message, r.field, r.severity);
    } catch (const DbError &e) {
        QString text = u"保存失败：%1"_s.arg(e.message());
        // Only the commit (or a retry after it) can fail once the card is
        // written: the card must not show points the database does not have.
        if (written)
            text = RestoreCardAfterFailure(*m_reader, ui, *previous, text);
        return Result<T>::refuse(text);
    }
}

Result<GiftExchanged> PointsExchange::exchangeGift(const QString &cardNo, qint64 giftId,
                                                   Interaction &ui, const QString &operatorName)
{
    return inTransaction<GiftExchanged>(cardNo, ui, [&](Held &held) {
        MemberLedger ledger(m_db, m_clock);
        // The gift row is locked as well, so the stock and price checked below cannot change
        // before the decrement.
        const Record gift = m_db.row(u"SELECT NAME, JF, COU FROM BASE_LP WHERE ID = ?"_s +
                                         SqlDialect::forUpdate(m_db.engine()),
                                     {giftId});
        if (gift.isEmpty())
            refuse(kNoGift);
        const QString giftName = gift.value(u"NAME"_s).toString();
        const qint64 price = gift.value(u"JF"_s).toLongLong();
        // A price below zero would hand points out for a gift.
        if (price < 0)
            refuse(u"礼品“%1”的兑换积分有误，请先在礼品设置中改正"_s.arg(giftName));
        // The price is checked against the points read under the member lock. A price of 0 is
        // allowed.
        if (price > held.points)
            refuse(kShortPoints);
        if (gift.value(u"COU"_s).toLongLong() < 1)
            refuse(kShortStock);

        require(ledger.movePoints(held.code, -price));
        // The guard in the WHERE clause is a second check on stock: if it matches no row, the
        // points already moved are rolled back by the throw.
        if (m_db.change(u"UPDATE BASE_LP SET COU = COU - 1 WHERE ID = ? AND COU >= 1"_s,
                        {giftId}) != 1)
            refuse(kShortStock);
        PointsLogEntry entry;
        entry.cardNo = held.cardNo;
        entry.pointsSpent = price;
        entry.giftId = giftId;
        entry.giftName = giftName;
        entry.giftCount = 1;
        entry.operatorName = operatorName;
        require(ledger.writePointsLog(entry));

        GiftExchanged out;
        out.cardNo = held.cardNo;
        out.memberName = held.name;
        if (const std::optional<CardType> type = CardTypeService(m_db).find(held.cardType))
            out.cardTypeName = type->NAME;
        out.giftName = giftName;
        out.pointsBefore = held.points;
        // pointsAfter is computed from the locked balance rather than read back, and it matches
        // the move of -price made above.
        out.pointsAfter = held.points - price;
        return Result<GiftExchanged>::success(out);
    });
}

Result<qint64> PointsExchange::undoGiftExchange(const QString &cardNo, qint64 exchangeId,
                                                Interaction &ui)
{
    return inTransaction<qint64>(cardNo, ui, [&](Held &held) {
        MemberLedger ledger(m_db, m_clock);
        // The log entry is removed first. Any refusal after this point rolls the removal back
        // along with everything else.
        const Result<PointsLogEntry> removed = ledger.removePointsLog(exchangeId);
        if (!removed)
            refuse(kNoExchange);
        // Only the member's own gift exchanges are listed to undo.
        if (removed->cardNo != held.cardNo || removed->giftCount == 0)
            refuse(kNoExchange);
        // The points spent go back to the member in full, whatever the gift costs now.
        require(ledger.movePoints(held.code, removed->pointsSpent));
        // A gift deleted from the catalogue since has no stock to go back to.
        m_db.change(u"UPDATE BASE_LP SET COU = COALESCE(COU, 0) + ? WHERE ID = ?"_s,
                    {removed->giftCount, removed->giftId});
        // The member's points after the undo, from the locked balance plus the points returned.
        return Result<qint64>::success(held.points + removed->pointsSpent);
    });
}

Result<CashExchanged> PointsExchange::exchangeCash(const QString &cardNo, const QString &yuanTyped,
                                                   Interaction &ui, const QString &operatorName)
{
    std::optional<PointsCashRate> rate;
    try {
        // The rate is read before the transaction and outside the member lock, and a failure to
        // read it becomes a refusal with the database message.
        rate = PointsCashRate::fromSettings(m_db);
    } catch (const DbError &e) {
        return Result<CashExchanged>::refuse(e.message());
    }
    if (!rate)
        return Result<CashExchanged>::refuse(notPaidOutText());
    return inTransaction<CashExchanged>(cardNo, ui, [&](Held &held) {
        bool whole = false;
        // toInt refuses "5.0" and "5元" as well as empty text.
        const int yuan = yuanTyped.trimmed().toInt(&whole);
        if (!whole)
            refuse(u"兑换现金必须是整数"_s, u"cash"_s);
        if (yuan <= 0)
            refuse(u"兑换现金必须大于0"_s, u"cash"_s);
        // Example: at 3 yuan per 100 points, typing 7 is refused with "3元", and typing 6 costs 200
        // points.
        const std::optional<qint64> points = rate->pointsFor(yuan);
        if (!points)
            refuse(u"兑换现金必须是%1元的整数倍"_s.arg(rate->yuanStep()), u"cash"_s);
        if (*points > held.points)
            refuse(kShortPoints, u"cash"_s);

        MemberLedger ledger(m_db, m_clock);
        require(ledger.movePoints(held.code, -*points));
        PointsLogEntry entry;
        entry.cardNo = held.cardNo;
        entry.pointsSpent = *points;
        entry.cashPaid = Money::fromYuan(yuan);
        entry.operatorName = operatorName;
        require(ledger.writePointsLog(entry));
        // In order: the yuan paid, the points spent, and the points left from the locked balance.
        return Result<CashExchanged>::success({yuan, *points, held.points - *points});
    });
}

Result<ReceiptJob> PointsExchange::giftReceipt(const GiftExchanged &exchange) const
{
    ReceiptJob job{u"JF"_s, {}, ReceiptPageChoice{true, false}};
    try {
        AddShopVariables(m_db, job.data);
    } catch (const DbError &e) {
        return Result<ReceiptJob>::refuse(e.message());
    }
    ReceiptData &d = job.data;
    d.set(u"D_TITLE"_s, u"会员积分兑换单"_s);
    // The date printed is taken from the injected clock, not from when the exchange was stored.
    d.set(u"D_DATE"_s, m_clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s));
    d.set(u"CARDNO"_s, exchange.cardNo);
    d.set(u"D_KNAME"_s, exchange.memberName);
    d.set(u"D_KTYPE"_s, exchange.cardTypeName);
    d.set(u"DQ_JF"_s, QString::number(exchange.pointsBefore));
    d.set(u"D_KJF"_s, QString::number(exchange.pointsAfter));
    d.set(u"DHSP"_s, exchange.giftName);
    // XHJF is the points spent: 500 before and 380 after print 120.
    d.set(u"XHJF"_s, QString::number(exchange.pointsBefore - exchange.pointsAfter));
    return Result<ReceiptJob>::success(job);
}

} // namespace velora
