/*
 * Serves the card log correction window. It lists the log rows of one operation code over whole
 * days, with the card type and seller names joined in, and it saves or deletes one row inside a
 * transaction through MemberLedger. save checks the amounts before it touches the database, then
 * maps each seller to an employee code, and commits only when the ledger accepts the correction.
 * remove asks first and leaves the database untouched on No.
 */
#include "core/accounts/card_log_history.h"

#include "core/accounts/member_ledger.h"
#include "core/accounts/seller_commissions.h"
#include "core/base/date_time.h"
#include "core/base/interaction.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

const QVector<CardLogHistory::Category> &CardLogHistory::categories()
{
    // Code 5 is never written and code 12 (correction) is left out, so neither can be chosen here.
    static const QVector<Category> list = {
        {u"开卡"_s, 1}, {u"补卡"_s, 2}, {u"销卡"_s, 3}, {u"存款"_s, 4},  {u"挂失"_s, 6},
        {u"激活"_s, 7}, {u"转入"_s, 8}, {u"转出"_s, 9}, {u"变更"_s, 10}, {u"续期"_s, 11},
    };
    return list;
}

Result<Table> CardLogHistory::query(const ReportRange &range, std::optional<int> code) const
{
    // The refusal names the "category" field so the window can point at the empty selection.
    if (!code)
        return Result<Table>::refuse(u"请选择类别"_s, u"category"_s);
    // wholeDays turns the range into a half-open span: MDATE >= first and MDATE < last.
    const DateTimeText::DayRange days = DateTimeText::wholeDays(range.from(), range.to());
    try {
        return Result<Table>::success(m_db.table(
            u"SELECT L.ID, L.CARDNO, L.KHNAME, L.DF_CARDNO, C.NAME AS HYCARD_C, L.KYE, L.KYC, "
            "L.KJF, L.KCK, L.SCK, L.KQKM, L.SALE_MAN, L.SALE_MAN2, L.SALE_MAN3, L.SALE_MAN4, "
            "Y1.NAME AS SALE_MAN_C, Y2.NAME AS SALE_MAN2_C, Y3.NAME AS SALE_MAN3_C, "
            "Y4.NAME AS SALE_MAN4_C, L.TC1, L.TC2, L.TC3, L.TC4, L.MDATE, L.OPT_MAN "
            "FROM KHCARD_LOG L "
            "LEFT JOIN BASE_CARD C ON C.BM = L.HYCARD "
            "LEFT JOIN BASE_YG Y1 ON Y1.BM = L.SALE_MAN "
            "LEFT JOIN BASE_YG Y2 ON Y2.BM = L.SALE_MAN2 "
            "LEFT JOIN BASE_YG Y3 ON Y3.BM = L.SALE_MAN3 "
            "LEFT JOIN BASE_YG Y4 ON Y4.BM = L.SALE_MAN4 "
            "WHERE L.KST = ? AND L.MDATE >= ? AND L.MDATE < ? ORDER BY L.MDATE, L.ID"_s,
            {*code, days.first, days.last}));
    } catch (const DbError &e) {
        // A database error during the read comes back as a refusal carrying the driver's message,
        // not as an exception.
        return Result<Table>::refuse(e.message());
    }
}

Table CardLogHistory::employees() const
{
    return m_db.table(u"SELECT BM, NAME FROM BASE_YG ORDER BY BM"_s);
}

Result<void> CardLogHistory::save(const CardLogCorrection &c, const QString &operatorName)
{
    // These checks run before any transaction is opened, so a bad entry never reaches the
    // database.
    if (c.received.isNegative())
        return Result<void>::refuse(u"实际收款不能小于0"_s, u"SCK"_s);
    if (c.debt.isNegative())
        return Result<void>::refuse(u"欠款不能小于0"_s, u"KQKM"_s);
    // The column holds whole yuan.
    if (c.debt.fen() % 100 != 0)
        return Result<void>::refuse(u"欠款必须是整数"_s, u"KQKM"_s);
    for (int i = 0; i < 4; ++i) {
        // The field key is 1-based to match TC1..TC4.
        if (c.commissions[i].isNegative())
            return Result<void>::refuse(u"分享%不能小于0"_s, u"TC%1"_s.arg(i + 1));
    }
    // A copy, so the sellers can be trimmed and replaced by codes without touching the caller's
    // value.
    CardLogCorrection stored = c;
    try {
        Transaction tx(m_db);
        for (int i = 0; i < 4; ++i) {
            stored.sellers[i] = c.sellers[i].trimmed();
            if (stored.sellers[i].isEmpty())
                continue;
            // Older rows may hold a staff card number: the log keeps the code.
            const std::optional<QString> seller =
                SellerCommissions::findSeller(m_db, stored.sellers[i]);
            // The first seller's field is SALE_MAN without a digit, and the others are
            // SALE_MAN2..SALE_MAN4.
            if (!seller)
                return Result<void>::refuse(u"员工%1不存在"_s.arg(i + 1),
                                            i == 0 ? u"SALE_MAN"_s : u"SALE_MAN%1"_s.arg(i + 1));
            stored.sellers[i] = *seller;
        }
        const Result<void> st = MemberLedger(m_db, m_clock).correctCardLog(stored, operatorName);
        // Returning here leaves the transaction uncommitted, so nothing of the correction is kept.
        if (!st)
            return st;
        tx.commit();
    } catch (const DbError &e) {
        return Result<void>::refuse(u"保存失败：%1"_s.arg(e.message()));
    }
    return Result<void>::success(u"操作成功"_s);
}

Result<bool> CardLogHistory::remove(qint64 id, Interaction &ui)
{
    // No is a success with false, so the window can tell a declined delete from a refused one.
    if (!ui.ask(u"是否删除这条记录"_s))
        return Result<bool>::success(false);
    try {
        Transaction tx(m_db);
        const Result<void> st = MemberLedger(m_db, m_clock).deleteCardLog(id);
        // The ledger's refusal is passed on unchanged, for example for a row that still explains a
        // member's stored value.
        if (!st)
            return Result<bool>::refusedAs(st);
        tx.commit();
    } catch (const DbError &e) {
        return Result<bool>::refuse(u"删除失败：%1"_s.arg(e.message()));
    }
    return Result<bool>::success(true);
}

} // namespace velora
