/*
 * Makes each change to a member's balance, points, uses and counted items as a relative UPDATE
 * whose WHERE clause also holds any floor test, so the value is never read and written back
 * separately. Each writing method first requires an open transaction and otherwise throws DbError.
 * Refusals come back as a Result with a fixed message, and when an update changes no row, a lookup
 * afterwards tells a missing member from a short amount. Card log (KHCARD_LOG) and points log
 * (JF_LOG) rows are mostly filled by INSERT … SELECT from the member's row, so they carry its
 * values as they stand at that moment; callers therefore move first and log after. Money columns
 * are summed in whole fen through the ledger_sql helpers.
 */
#include "core/accounts/member_ledger.h"

#include "core/accounts/ledger_sql.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/db/sql_dialect.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

const QString kNoMember = u"此会员不存在"_s;
const QString kShortBalance = u"会员卡余额不足"_s;
const QString kShortPoints = u"积分不足"_s;
const QString kShortUses = u"会员卡余次不足"_s;
const QString kShortItem = u"会员计次不足"_s;
const QString kNoPointsRow = u"该兑换记录已不存在"_s;

bool isKnownOperation(CardOperation op)
{
    // Decides which operations writeCardLog takes as an entry; any other code makes it throw.
    switch (op) {
    case CardOperation::Issue:
    case CardOperation::Replace:
    case CardOperation::Cancel:
    case CardOperation::Deposit:
    case CardOperation::ReportLoss:
    case CardOperation::Activate:
    case CardOperation::TransferIn:
    case CardOperation::ChangeType:
    case CardOperation::Renew:
    case CardOperation::Correction:
        return true;
    case CardOperation::TransferOut:
        // Only as the second row of a transfer, so that the pair cannot split.
        return false;
    }
    // Reached only for a value outside the enum, such as an integer cast to CardOperation.
    return false;
}

// The log writes "0" for a counterpart the operation does not have.
QString counterpartOrZero(const QString &cardNo)
{
    return cardNo.isEmpty() ? u"0"_s : cardNo;
}

} // namespace

void MemberLedger::requireTransaction() const
{
    // This is thrown rather than refused: a caller that did not open Database::transact gets a
    // DbError, and nothing is written.
    if (m_db.transactionDepth() <= 0)
        throw DbError(u"会员账户的变动必须在事务中进行"_s);
}

bool MemberLedger::memberExists(const QString &memberCode)
{
    // Consulted only after an update changed no row, to choose between the no-member and the short
    // message.
    return m_db.scalar(u"SELECT 1 FROM BASE_KH WHERE BM = ?"_s, {memberCode}).isValid();
}

bool MemberLedger::cardHolderExists(const QString &cardNo)
{
    // An empty card number counts as no holder, without a query.
    return !cardNo.isEmpty() &&
           m_db.scalar(u"SELECT 1 FROM BASE_KH WHERE CARDNO = ?"_s, {cardNo}).isValid();
}

// The one place that takes the member's row before a write that depends on
// what it finds (creating a counted item the member does not have yet): two
// desks adding the same item must not both find it missing. PostgreSQL holds
// the row read FOR UPDATE until commit; SQLite already holds the database
// since BEGIN IMMEDIATE.
bool MemberLedger::lockMember(const QString &memberCode)
{
    // False when the member row does not exist, which moveItemUses reports as no member.
    return m_db
        .scalar(u"SELECT 1 FROM BASE_KH WHERE BM = ?"_s + SqlDialect::forUpdate(m_db.engine()),
                {memberCode})
        .isValid();
}

Result<void> MemberLedger::moveMoneyColumn(const QString &column, const QString &memberCode,
                                           Money amount, bool refuseBelowZero,
                                           const QString &shortMessage)
{
    requireTransaction();
    if (memberCode.isEmpty())
        return Result<void>::refuse(kNoMember);
    const QString fen = FenSql(column);
    // Taking 25.00 from KYE gives KYE = ((CAST(ROUND(COALESCE(KYE, 0) * 100) AS BIGINT) + ?) /
    // 100.0), with ? bound to -2500.
    QString sql =
        u"UPDATE BASE_KH SET %1 = %2 WHERE BM = ?"_s.arg(column, YuanFromFenSql(fen + u" + ?"_s));
    // The values follow the placeholders in text order: the fen amount in SET, the code in WHERE,
    // then the amount again for the floor test appended after it.
    QVariantList values = {amount.fen(), memberCode};
    // Only a debit is held to the floor: a deposit onto a balance that an
    // allowed overdraw left below zero must still go through.
    if (refuseBelowZero && amount.isNegative()) {
        // The test reads the column as it was before the update: 2000 fen plus -2500 is below 0,
        // so no row changes and the balance stays as it was.
        sql += u" AND %1 + ? >= 0"_s.arg(fen);
        values << amount.fen();
    }
    if (m_db.change(sql, values) == 1)
        return Result<void>::success();
    // Zero rows mean either no such member or a move stopped by the floor; the lookup picks the
    // message.
    return Result<void>::refuse(memberExists(memberCode) ? shortMessage : kNoMember);
}

Result<void> MemberLedger::moveCountColumn(const QString &column, const QString &memberCode,
                                           qint64 amount, bool refuseBelowZero,
                                           const QString &shortMessage)
{
    requireTransaction();
    if (memberCode.isEmpty())
        return Result<void>::refuse(kNoMember);
    // COALESCE lets a NULL count take a move: KJF NULL plus 5 stores 5.
    const QString current = u"COALESCE(%1, 0)"_s.arg(column);
    QString sql = u"UPDATE BASE_KH SET %1 = %2 + ? WHERE BM = ?"_s.arg(column, current);
    QVariantList values = {amount, memberCode};
    // As for money, only a taking is held to the floor.
    if (refuseBelowZero && amount < 0) {
        sql += u" AND %1 + ? >= 0"_s.arg(current);
        values << amount;
    }
    if (m_db.change(sql, values) == 1)
        return Result<void>::success();
    return Result<void>::refuse(memberExists(memberCode) ? shortMessage : kNoMember);
}

Result<void> MemberLedger::moveBalance(const QString &memberCode, Money amount, Overdraw overdraw)
{
    // Only Overdraw::Refuse turns the floor on; any other value lets KYE go below zero.
    return moveMoneyColumn(u"KYE"_s, memberCode, amount, overdraw == Overdraw::Refuse,
                           kShortBalance);
}

Result<void> MemberLedger::movePoints(const QString &memberCode, qint64 points, Overdraw overdraw)
{
    return moveCountColumn(u"KJF"_s, memberCode, points, overdraw == Overdraw::Refuse,
                           kShortPoints);
}

Result<void> MemberLedger::moveUses(const QString &memberCode, qint64 uses)
{
    // The uses total always has a floor.
    return moveCountColumn(u"KYC"_s, memberCode, uses, true, kShortUses);
}

Result<void> MemberLedger::addSpending(const QString &memberCode, Money amount)
{
    // The spending total never has a floor, and its short message is left empty.
    return moveMoneyColumn(u"XFSUM"_s, memberCode, amount, false, QString());
}

Result<void> MemberLedger::moveItemUses(const QString &memberCode, const QString &item, qint64 uses,
                                        Money unitPrice)
{
    requireTransaction();
    // The member is locked before the item is looked for, so two desks moving uses of an item the
    // member lacks cannot both insert it.
    if (memberCode.isEmpty() || !lockMember(memberCode))
        return Result<void>::refuse(kNoMember);
    // Older data may hold an item twice for one member; a movement goes to
    // one row only, so that nothing is ever taken or given twice.
    QString sql = u"UPDATE BASE_KH_JC SET YC = COALESCE(YC, 0) + ? WHERE ID = "
                  "(SELECT MIN(ID) FROM BASE_KH_JC WHERE BM = ? AND JCXM = ?)"_s;
    // Values follow the placeholders: uses, then member and item for the subquery, then uses again
    // for the floor test.
    QVariantList values = {uses, memberCode, item};
    // Only a taking is tested: with 3 uses held, a move of -5 leaves the row as it is.
    if (uses < 0) {
        sql += u" AND COALESCE(YC, 0) + ? >= 0"_s;
        values << uses;
    }
    // A matched row moved by any amount, 0 included, counts as done.
    if (m_db.change(sql, values) == 1)
        return Result<void>::success();
    // For a taking, a missing item and too few uses both read as short.
    if (uses < 0)
        return Result<void>::refuse(kShortItem);
    // With no row for the item and a move that is not negative, the item is created holding the
    // moved uses and the given price, with JC 0.
    m_db.insert(u"INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES (?, ?, ?, ?, 0)"_s,
                {memberCode, item, uses, unitPrice.toDb()});
    return Result<void>::success();
}

Result<void> MemberLedger::moveSlotUses(const QString &memberCode, int slot, qint64 uses)
{
    // Slots 1 to 4 name the columns KJCXMC1 to KJCXMC4; any other number throws before a column
    // name is built from it.
    if (slot < 1 || slot > 4)
        throw DbError(u"无效的计次位置 %1"_s.arg(slot));
    return moveCountColumn(u"KJCXMC%1"_s.arg(slot), memberCode, uses, true, kShortItem);
}

// One row from the member holding cardNo, as it stands now. Returns the
// number of rows written: 0 when no member holds the card.
int MemberLedger::insertCardLogRow(CardOperation code, const QString &cardNo,
                                   const QString &counterpart, const CardLogEntry &entry)
{
    // KST and DF_CARDNO take the first two placeholders.
    QVariantList values = {static_cast<int>(code), counterpartOrZero(counterpart)};
    // Each call appends its value and returns a placeholder, so values are bound in call order.
    // The calls below are made in the order their placeholders appear in the SQL text, and
    // reordering them would bind values to the wrong columns.
    auto param = [&values](const QVariant &value) {
        values << value;
        return u"?"_s;
    };

    // Transfers, type changes and renewals carry the member's own sellers and
    // commissions; the others those the window collected.
    const bool ownSellers = code == CardOperation::TransferIn ||
                            code == CardOperation::TransferOut ||
                            code == CardOperation::ChangeType || code == CardOperation::Renew;
    // For a type change the new type is bound into HYCARD and the member's current HYCARD is
    // copied into CHYCARD; otherwise HYCARD is copied and CHYCARD is NULL.
    QString cardType = u"HYCARD"_s;
    QString previousType = u"NULL"_s;
    if (code == CardOperation::ChangeType) {
        cardType = param(entry.newCardType);
        previousType = u"HYCARD"_s;
    }
    const QString date = param(DateTimeText::toDb(m_clock.now()));
    const QString credited = param(entry.credited.toDb());
    const QString received = param(entry.received.toDb());
    const QString debt = param(entry.debt.toDb());
    const QString optMan = param(entry.operatorName);
    const QString modMan = param(entry.operatorName);
    QStringList sellers;
    QStringList commissions;
    static const QStringList sellerColumns = {u"SALE_MAN"_s, u"SALE_MAN2"_s, u"SALE_MAN3"_s,
                                              u"SALE_MAN4"_s};
    static const QStringList commissionColumns = {u"TC1"_s, u"TC2"_s, u"TC3"_s, u"TC4"_s};
    // With the member's own sellers, bare column names copy the member row's SALE_MAN… and TC…
    // values into the log; otherwise the window's codes and amounts are bound.
    for (int i = 0; i < 4; ++i)
        sellers << (ownSellers ? sellerColumns.at(i) : param(entry.sellers.at(i)));
    for (int i = 0; i < 4; ++i) {
        // A renewal stores its month count in TC4, in place of a fourth commission.
        if (code == CardOperation::Renew && i == 3)
            commissions << param(entry.renewalMonths);
        else
            commissions << (ownSellers ? commissionColumns.at(i)
                                       : param(entry.commissions.at(i).toDb()));
    }
    values << cardNo;

    // BM and KH_BM both take the member code. KKDATE, KYE, KYC and KJF come from the member row as
    // it stands when the insert runs.
    const QString sql =
        u"INSERT INTO KHCARD_LOG (KST, DF_CARDNO, CARDNO, BM, KH_BM, KHNAME, HYCARD, CHYCARD, "
        "KKDATE, MDATE, KYE, KYC, KJF, KCK, SCK, KQKM, OPT_MAN, MOD_MAN, "
        "SALE_MAN, SALE_MAN2, SALE_MAN3, SALE_MAN4, TC1, TC2, TC3, TC4) "
        "SELECT ?, ?, CARDNO, BM, BM, NAME, %1, %2, KKDATE, %3, KYE, KYC, KJF, %4, %5, %6, "
        "%7, %8, %9, %10 FROM BASE_KH WHERE CARDNO = ?"_s.arg(
            cardType, previousType, date, credited, received, debt, optMan, modMan,
            sellers.join(u", "_s), commissions.join(u", "_s));
    // Gives 0 when no member holds the card; writeCardLog checks the holder first and ignores this
    // count.
    return m_db.change(sql, values);
}

Result<void> MemberLedger::writeCardLog(const CardLogEntry &entry)
{
    requireTransaction();
    // An unknown code, TransferOut included, is thrown as a DbError rather than refused.
    if (!isKnownOperation(entry.operation))
        throw DbError(u"无效的会员卡操作代码 %1"_s.arg(static_cast<int>(entry.operation)));
    // Both cards are looked at before anything is written, so that a refusal
    // never leaves half a transfer in the log.
    if (!cardHolderExists(entry.cardNo))
        return Result<void>::refuse(kNoMember);
    // A transfer writes two rows with the cards swapped: TransferIn on the card with the other as
    // counterpart, then TransferOut on the other card pointing back.
    if (entry.operation == CardOperation::TransferIn) {
        if (!cardHolderExists(entry.counterpartCardNo))
            return Result<void>::refuse(kNoMember);
        insertCardLogRow(CardOperation::TransferIn, entry.cardNo, entry.counterpartCardNo, entry);
        insertCardLogRow(CardOperation::TransferOut, entry.counterpartCardNo, entry.cardNo, entry);
        return Result<void>::success();
    }
    insertCardLogRow(entry.operation, entry.cardNo, entry.counterpartCardNo, entry);
    return Result<void>::success();
}

Result<void> MemberLedger::writeOtherShopDeposit(const CardLogEntry &entry, Money newBalance,
                                                 qint64 points)
{
    requireTransaction();
    if (entry.operation != CardOperation::Deposit)
        throw DbError(u"异店卡只记录存款"_s);
    // Every value is bound, since there is no member row to select from: the name "异店卡", an empty
    // type, KYC 0, and the balance and points the caller computed. Thirteen placeholders and the
    // literal 0 match the fourteen columns in order.
    m_db.insert(u"INSERT INTO KHCARD_LOG (KST, CARDNO, DF_CARDNO, KHNAME, HYCARD, MDATE, KYE, "
                "KYC, KJF, KCK, SCK, KQKM, OPT_MAN, MOD_MAN) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?)"_s,
                {static_cast<int>(CardOperation::Deposit), entry.cardNo,
                 counterpartOrZero(entry.counterpartCardNo), u"异店卡"_s, QString(),
                 DateTimeText::toDb(m_clock.now()), newBalance.toDb(), points,
                 entry.credited.toDb(), entry.received.toDb(), entry.debt.toDb(),
                 entry.operatorName, entry.operatorName});
    return Result<void>::success();
}

Result<void> MemberLedger::writePointsLog(const PointsLogEntry &entry)
{
    requireTransaction();
    if (!cardHolderExists(entry.cardNo))
        return Result<void>::refuse(kNoMember);
    // KH_JF is the member's KJF when this runs, so whether it shows points before or after the
    // exchange depends on whether the caller moved them first.
    m_db.change(u"INSERT INTO JF_LOG (MDATE, KH_ID, KH_NAME, KH_CARDNO, KH_JF, DJF, LPID, "
                "LPNAME, LPCOU, FX, OPT_MAN) "
                "SELECT ?, BM, NAME, CARDNO, KJF, ?, ?, ?, ?, ?, ? FROM BASE_KH WHERE CARDNO = ?"_s,
                {DateTimeText::toDb(m_clock.now()), entry.pointsSpent, entry.giftId, entry.giftName,
                 entry.giftCount, entry.cashPaid.toDb(), entry.operatorName, entry.cardNo});
    return Result<void>::success();
}

Result<PointsLogEntry> MemberLedger::removePointsLog(qint64 id)
{
    requireTransaction();
    // The row is locked, deleted and returned as it was; no points are moved here.
    const Record r = m_db.row(u"SELECT KH_CARDNO, DJF, LPID, LPNAME, LPCOU, FX, OPT_MAN "
                              "FROM JF_LOG WHERE ID = ?"_s +
                                  SqlDialect::forUpdate(m_db.engine()),
                              {id});
    // A row already gone, and one that the delete did not remove as exactly one row, get the same
    // refusal.
    if (r.isEmpty() || m_db.change(u"DELETE FROM JF_LOG WHERE ID = ?"_s, {id}) != 1)
        return Result<PointsLogEntry>::refuse(kNoPointsRow);
    PointsLogEntry entry;
    entry.cardNo = r.value(u"KH_CARDNO"_s).toString();
    // Points are whole numbers kept in a REAL column.
    entry.pointsSpent = qRound64(r.value(u"DJF"_s).toDouble());
    entry.giftId = r.value(u"LPID"_s).toLongLong();
    entry.giftName = r.value(u"LPNAME"_s).toString();
    entry.giftCount = r.value(u"LPCOU"_s).toInt();
    entry.cashPaid = Money::fromDb(r.value(u"FX"_s));
    entry.operatorName = r.value(u"OPT_MAN"_s).toString();
    return Result<PointsLogEntry>::success(entry);
}

Result<void> MemberLedger::movePointsLogged(const QString &memberCode, qint64 points,
                                            const QString &reason, const QString &operatorName,
                                            Overdraw overdraw)
{
    requireTransaction();
    // Zero points move and log nothing, but a missing member is still refused, as a real move
    // would be.
    if (points == 0)
        return memberCode.isEmpty() || !memberExists(memberCode) ? Result<void>::refuse(kNoMember)
                                                                 : Result<void>::success();
    const Result<void> moved = movePoints(memberCode, points, overdraw);
    // The log row is written only after a successful move, so its KH_JF shows the points after the
    // move.
    if (moved)
        insertPointsMoveRow(memberCode, points, reason, operatorName);
    return moved;
}

void MemberLedger::insertPointsMoveRow(const QString &memberCode, qint64 points,
                                       const QString &reason, const QString &operatorName)
{
    // DJF holds the negated move, so earning 10 writes DJF -10. LPID is kPointsMoveGiftId, LPNAME
    // the reason, and count and cash are 0.
    m_db.change(u"INSERT INTO JF_LOG (MDATE, KH_ID, KH_NAME, KH_CARDNO, KH_JF, DJF, LPID, "
                "LPNAME, LPCOU, FX, OPT_MAN) "
                "SELECT ?, BM, NAME, CARDNO, KJF, ?, ?, ?, 0, 0, ? FROM BASE_KH WHERE BM = ?"_s,
                {DateTimeText::toDb(m_clock.now()), -points, kPointsMoveGiftId, reason,
                 operatorName, memberCode});
}

QString MemberLedger::pointsClearedReason()
{
    return u"积分清零"_s;
}

Result<void> MemberLedger::clearPoints(const QString &memberCode, const QString &operatorName)
{
    requireTransaction();
    // COALESCE makes a NULL KJF read as 0 instead of as no value, which would be taken for a
    // missing member. An empty code is refused without a query.
    const QVariant held = memberCode.isEmpty()
                              ? QVariant()
                              : m_db.scalar(u"SELECT COALESCE(KJF, 0) FROM BASE_KH WHERE BM = ?"_s +
                                                SqlDialect::forUpdate(m_db.engine()),
                                            {memberCode});
    if (!held.isValid())
        return Result<void>::refuse(kNoMember);
    // The row is held until commit, so what was read is what is taken off.
    const qint64 points = qRound64(held.toDouble());
    // KJF 37 becomes 0 and is logged as a move of -37, so DJF shows 37; a member already at 0 gets
    // no log row.
    m_db.change(u"UPDATE BASE_KH SET KJF = 0 WHERE BM = ?"_s, {memberCode});
    if (points != 0)
        insertPointsMoveRow(memberCode, -points, pointsClearedReason(), operatorName);
    return Result<void>::success();
}

qint64 MemberLedger::clearAllPoints(const QString &operatorName)
{
    requireTransaction();
    // Members with NULL or non-zero points are locked together in ID order and then cleared one by
    // one.
    const Table held = m_db.table(u"SELECT BM FROM BASE_KH WHERE KJF IS NULL OR KJF <> 0 "
                                  "ORDER BY ID"_s +
                                  SqlDialect::forUpdate(m_db.engine()));
    qint64 cleared = 0;
    // Counts every member cleared, including one whose KJF was NULL, which is set to 0 without a
    // log row.
    for (int r = 0; r < held.rowCount(); ++r) {
        if (clearPoints(held.value(r, 0).toString(), operatorName))
            ++cleared;
    }
    return cleared;
}

QString MemberLedger::cardLogHoldsBalanceText()
{
    return u"这条记录记载了会员卡余额的变动，不能删除"_s;
}

QString MemberLedger::cardLogGoneText()
{
    return u"该记录已被删除，请重新查询"_s;
}

Result<void> MemberLedger::correctCardLog(const CardLogCorrection &c, const QString &operatorName)
{
    requireTransaction();
    // Only the received amount, debt, sellers, commissions and MOD_MAN are rewritten; the credited
    // amount and the member values copied into the row stay as logged.
    const int changed = m_db.change(
        u"UPDATE KHCARD_LOG SET SCK = ?, KQKM = ?, SALE_MAN = ?, SALE_MAN2 = ?, SALE_MAN3 = ?, "
        "SALE_MAN4 = ?, TC1 = ?, TC2 = ?, TC3 = ?, TC4 = ?, MOD_MAN = ? WHERE ID = ?"_s,
        {c.received.toDb(), c.debt.toDb(), c.sellers[0], c.sellers[1], c.sellers[2], c.sellers[3],
         c.commissions[0].toDb(), c.commissions[1].toDb(), c.commissions[2].toDb(),
         c.commissions[3].toDb(), operatorName, c.id});
    if (changed != 1)
        return Result<void>::refuse(cardLogGoneText());
    return Result<void>::success();
}

Result<void> MemberLedger::deleteCardLog(qint64 id)
{
    requireTransaction();
    // The row is locked, so the check and the delete see the same code and credited amount.
    const Record r = m_db.row(u"SELECT KST, KCK FROM KHCARD_LOG WHERE ID = ?"_s +
                                  SqlDialect::forUpdate(m_db.engine()),
                              {id});
    if (r.isEmpty())
        return Result<void>::refuse(cardLogGoneText());
    const int code = r.value(u"KST"_s).toInt();
    const bool movedValue = !Money::fromDb(r.value(u"KCK"_s)).isZero();
    // A cancel row is never deleted; issue, deposit, transfer and correction rows only when KCK is
    // zero. Other codes, and a code outside the enum, are deleted.
    switch (static_cast<CardOperation>(code)) {
    case CardOperation::Cancel:
        return Result<void>::refuse(cardLogHoldsBalanceText());
    case CardOperation::Issue:
    case CardOperation::Deposit:
    case CardOperation::TransferIn:
    case CardOperation::TransferOut:
    case CardOperation::Correction:
        if (movedValue)
            return Result<void>::refuse(cardLogHoldsBalanceText());
        break;
    default:
        break;
    }
    // Only the log row goes; no balance is moved back.
    m_db.change(u"DELETE FROM KHCARD_LOG WHERE ID = ?"_s, {id});
    return Result<void>::success();
}

} // namespace velora
