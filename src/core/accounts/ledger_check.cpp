#include "core/accounts/ledger_check.h"

#include "core/accounts/ledger_sql.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// One statement per call, so that the figures of a member come from one
// consistent view even while the desks keep working.
QString checkSql(const QString &where)
{
    // History of a member code starts after its newest cancellation.
    const QString since = u"COALESCE((SELECT MAX(C.ID) FROM KHCARD_LOG C "
                          "WHERE C.BM = K.BM AND C.KST = 3), 0)"_s;
    const QString credited = FenSql(u"L.KCK"_s);
    // Slips count from the day of the first card issue after that; a slip
    // carries its day only, so this cannot split the day of a cancellation.
    const QString opened = u"(SELECT MIN(L.MDATE) FROM KHCARD_LOG L "
                           "WHERE L.BM = K.BM AND L.KST = 1 AND L.ID > %1)"_s.arg(since);
    // The points the member held when the card was issued, opening points
    // included: the first issue row's KJF.
    const QString openingPoints =
        u"(SELECT CAST(ROUND(COALESCE(L.KJF, 0)) AS BIGINT) FROM KHCARD_LOG L WHERE L.ID = "
        "(SELECT MIN(L2.ID) FROM KHCARD_LOG L2 WHERE L2.BM = K.BM AND L2.KST = 1 AND L2.ID > %1))"_s
            .arg(since);
    // Settled slips of the member's card, as for the balance.
    const QString slips = u"FROM XS_DAN D WHERE D.KH_ID = K.BM AND D.DSTATUS = '1002' "
                          "AND D.RU_DATE >= SUBSTR(%1, 1, 10)"_s.arg(opened);
    return u"SELECT K.BM, K.CARDNO, K.NAME, %1 AS BALANCE_FEN, COALESCE(K.KYC, 0) AS USES, "
           "CAST(ROUND(COALESCE(K.KJF, 0)) AS BIGINT) AS POINTS, %2 AS SPENDING_FEN, "
           "(SELECT COUNT(*) FROM KHCARD_LOG L WHERE L.BM = K.BM AND L.KST = 1 AND L.ID > %3) "
           "AS ISSUES, "
           "(SELECT COALESCE(SUM(CASE WHEN L.KST IN (1, 4, 8, 12) THEN %4 "
           "WHEN L.KST = 9 THEN -%4 ELSE 0 END), 0) "
           "FROM KHCARD_LOG L WHERE L.BM = K.BM AND L.ID > %3) AS LOGGED_FEN, "
           "(SELECT COALESCE(SUM(%5), 0) %6) AS PAID_FEN, "
           "%8 AS OPENING_POINTS, "
           "(SELECT CAST(ROUND(COALESCE(SUM(P.DJF), 0)) AS BIGINT) FROM JF_LOG P "
           "WHERE P.KH_ID = K.BM AND P.MDATE >= %9) AS POINTS_TAKEN, "
           "(SELECT CAST(ROUND(COALESCE(SUM(D.X_JF), 0)) AS BIGINT) %6) AS SLIP_POINTS, "
           "(SELECT CAST(ROUND(COALESCE(SUM(D.M_JF), 0)) AS BIGINT) %6) AS SLIP_POINTS_SPENT, "
           "(SELECT COUNT(*) FROM BASE_KH_JC J WHERE J.BM = K.BM) AS ITEMS, "
           "(SELECT COALESCE(SUM(J.YC), 0) FROM BASE_KH_JC J WHERE J.BM = K.BM) AS ITEM_USES, "
           "CASE WHEN COALESCE(K.KJCXMC1, 0) <> 0 OR COALESCE(K.KJCXMC2, 0) <> 0 "
           "OR COALESCE(K.KJCXMC3, 0) <> 0 OR COALESCE(K.KJCXMC4, 0) <> 0 THEN 1 ELSE 0 END "
           "AS SLOTS "
           "FROM BASE_KH K %7 ORDER BY K.BM"_s.arg(FenSql(u"K.KYE"_s), FenSql(u"K.XFSUM"_s), since,
                                                   credited, FenSql(u"D.M_HY"_s), slips, where,
                                                   openingPoints, opened);
}

LedgerCheck fromRow(const Record &r)
{
    LedgerCheck c;
    c.memberCode = r.value(u"BM"_s).toString();
    c.cardNo = r.value(u"CARDNO"_s).toString();
    c.name = r.value(u"NAME"_s).toString();
    c.balance = Money::fromFen(r.value(u"BALANCE_FEN"_s).toLongLong());
    c.uses = r.value(u"USES"_s).toLongLong();
    c.points = r.value(u"POINTS"_s).toLongLong();
    c.spending = Money::fromFen(r.value(u"SPENDING_FEN"_s).toLongLong());
    if (r.value(u"ISSUES"_s).toLongLong() > 0) {
        c.expectedBalance = Money::fromFen(r.value(u"LOGGED_FEN"_s).toLongLong()) -
                            Money::fromFen(r.value(u"PAID_FEN"_s).toLongLong());
    }
    if (r.value(u"ISSUES"_s).toLongLong() > 0) {
        c.expectedPoints =
            r.value(u"OPENING_POINTS"_s).toLongLong() - r.value(u"POINTS_TAKEN"_s).toLongLong() +
            r.value(u"SLIP_POINTS"_s).toLongLong() - r.value(u"SLIP_POINTS_SPENT"_s).toLongLong();
    }
    if (r.value(u"ITEMS"_s).toLongLong() > 0 || r.value(u"SLOTS"_s).toLongLong() == 0)
        c.expectedUses = r.value(u"ITEM_USES"_s).toLongLong();
    return c;
}

} // namespace

std::optional<LedgerCheck> CheckMemberLedger(Database &db, const QString &cardNo)
{
    if (cardNo.isEmpty())
        return std::nullopt;
    const Record r = db.row(checkSql(u"WHERE K.CARDNO = ?"_s), {cardNo});
    if (r.isEmpty())
        return std::nullopt;
    return fromRow(r);
}

QVector<LedgerCheck> FindLedgerDisagreements(Database &db)
{
    QVector<LedgerCheck> out;
    for (const Record &r : db.table(checkSql(QString()))) {
        LedgerCheck c = fromRow(r);
        if (!c.agrees())
            out.push_back(std::move(c));
    }
    return out;
}

} // namespace velora
