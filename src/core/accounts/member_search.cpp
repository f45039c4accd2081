/*
 * Builds and runs the statements behind the member list, its searches and lookups over BASE_KH,
 * and a member's slips (XS_DAN) and card log (KHCARD_LOG). The static builders return SQL text
 * with its bound values in placeholder order, and the instance methods run them through the
 * Database they hold. The list, search and rows read through a live cursor, while prefix lookups,
 * slips and the card log are read whole into a table and wrapped as a cursor. condition() gives
 * the same WHERE text to the list and to totals(), so the footer counts exactly the rows the list
 * shows.
 */
#include "core/accounts/member_search.h"

#include "core/accounts/ledger_sql.h"
#include "core/base/date_time.h"
#include "core/db/sql_dialect.h"
#include "core/dictionary/dictionary.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// The returned text is pasted into SQL, so only these fixed column names reach a statement, never
// typed text.
QString column(MemberSearchKey key)
{
    switch (key) {
    case MemberSearchKey::CardNo:
        return u"BASE_KH.CARDNO"_s;
    case MemberSearchKey::Name:
        return u"BASE_KH.NAME"_s;
    case MemberSearchKey::Phone:
        return u"BASE_KH.TEL"_s;
    case MemberSearchKey::Code:
        return u"BASE_KH.BM"_s;
    case MemberSearchKey::Pinyin:
        return u"BASE_KH.PY"_s;
    }
    // Reached only for a value outside the enumerators; falls back to the name column.
    return u"BASE_KH.NAME"_s;
}

// The WHERE clause of a filter (empty for none) and its values.
MemberQuery condition(const MemberSearch::Filter &filter)
{
    QStringList parts;
    MemberQuery q;
    // A key with blank text adds no filter, so everyone is listed. The text is trimmed both for
    // the test and for the pattern.
    if (filter.key && !filter.text.trimmed().isEmpty()) {
        parts << SqlDialect::containsIgnoringCase(column(*filter.key));
        q.values << SqlDialect::containsPattern(filter.text.trimmed());
    }
    // Both ends must be valid; a single date is ignored. days.last is an exclusive end, so it must
    // lie after the last day wanted.
    if (filter.registeredFrom.isValid() && filter.registeredThrough.isValid()) {
        const DateTimeText::DayRange days =
            DateTimeText::wholeDays(filter.registeredFrom, filter.registeredThrough);
        parts << u"BASE_KH.MDATE >= ? AND BASE_KH.MDATE < ?"_s;
        q.values << days.first << days.last;
    }
    // With neither filter q.sql stays empty, so callers can append it unconditionally.
    if (!parts.isEmpty())
        q.sql = u" WHERE "_s + parts.join(u" AND "_s);
    return q;
}

QString selectSql()
{
    // HYCARD_C is a per-row subquery on BASE_CARD; %1 and %2 become the dictionary name
    // expressions for SEX and KST.
    return u"SELECT BASE_KH.ID, BASE_KH.CARDNO, BASE_KH.BM, BASE_KH.NAME, BASE_KH.HYCARD, "
           "(SELECT NAME FROM BASE_CARD WHERE BASE_CARD.BM = BASE_KH.HYCARD) AS HYCARD_C, "
           "BASE_KH.SEX, %1 AS SEX_C, BASE_KH.KST, %2 AS KST_C, BASE_KH.KYE, BASE_KH.KYC, "
           "BASE_KH.KJF, BASE_KH.KKDATE, BASE_KH.BDAY, BASE_KH.TEL, BASE_KH.IDCARD, "
           "BASE_KH.ADDR, BASE_KH.POSTCODE, BASE_KH.MDATE, BASE_KH.OPT_MAN, BASE_KH.MOD_MAN, "
           "BASE_KH.QQ, BASE_KH.MAIL, BASE_KH.SM FROM BASE_KH"_s.arg(
               Dictionary::NameSql(Dict::Sex, u"BASE_KH.SEX"_s),
               Dictionary::NameSql(Dict::CardState, u"BASE_KH.KST"_s));
}

// Newest code first: a new customer's code is the next ID.
const QString NewestFirst = u" ORDER BY BASE_KH.ID DESC"_s;

} // namespace

MemberQuery MemberSearch::listQuery(const Filter &filter)
{
    // The WHERE text sits between the select and the ORDER BY; the values need no reordering
    // because only condition() added any.
    MemberQuery q = condition(filter);
    q.sql = selectSql() + q.sql + NewestFirst;
    return q;
}

TableCursor MemberSearch::list() const
{
    // An empty Filter has no key and invalid dates, so no WHERE clause is added.
    return rows({});
}

Result<TableCursor> MemberSearch::search(MemberSearchKey key, const QString &text) const
{
    // Blank text is refused here, whereas rows() with the same filter would list everyone.
    if (text.trimmed().isEmpty())
        return Result<TableCursor>::refuse(u"请输入关键字"_s);
    Filter f;
    f.key = key;
    f.text = text;
    return Result<TableCursor>::success(rows(f));
}

TableCursor MemberSearch::rows(const Filter &filter) const
{
    const MemberQuery q = listQuery(filter);
    return m_db.cursor(q.sql, q.values);
}

MemberSearch::Totals MemberSearch::totals(const Filter &filter) const
{
    const MemberQuery where = condition(filter);
    // No ORDER BY is needed for an aggregate. COALESCE makes an empty match give 0 rather than
    // NULL, so no rows yields count 0 and a zero balance.
    const Record r =
        m_db.row(u"SELECT COUNT(*) AS N, COALESCE(SUM(%1), 0) AS FEN FROM BASE_KH"_s.arg(
                     FenSql(u"BASE_KH.KYE"_s)) +
                     where.sql,
                 where.values);
    Totals t;
    t.count = r.value(u"N"_s).toLongLong();
    t.balance = Money::fromFen(r.value(u"FEN"_s).toLongLong());
    return t;
}

TableCursor MemberSearch::findExact(MemberSearchKey key, const QString &text) const
{
    const QString value = text.trimmed();
    // An empty value returns an empty cursor rather than every row, and pinyin is never matched
    // exactly.
    if (value.isEmpty() || key == MemberSearchKey::Pinyin)
        return {};
    return m_db.cursor(selectSql() + u" WHERE %1 = ?"_s.arg(column(key)) + NewestFirst, {value});
}

QStringList MemberSearch::cardNumbersFor(MemberSearchKey key, const QString &text) const
{
    const QString value = text.trimmed();
    QStringList numbers;
    if (value.isEmpty() || key == MemberSearchKey::Pinyin)
        return numbers;
    // Members without a card number (NULL or empty) are skipped; highest ID first, so the newest
    // holder comes first.
    Query q = m_db.exec(u"SELECT CARDNO FROM BASE_KH WHERE %1 = ? AND CARDNO IS NOT NULL "
                        "AND CARDNO <> '' ORDER BY ID DESC"_s.arg(column(key)),
                        {value});
    while (q.next())
        numbers << q.value(0).toString();
    return numbers;
}

MemberQuery MemberSearch::prefixQuery(DatabaseEngine engine, PrefixKey key, const QString &text,
                                      int limit)
{
    // The matches' IDs first, from the index alone (it holds the ID), then
    // the list's columns of the newest few: the card type and dictionary
    // names are looked up for the rows shown, not for every match.
    const QString indexed = key == PrefixKey::Name ? u"UPPER(P.NAME)"_s : u"P.PY"_s;
    MemberQuery q;
    q.sql = selectSql() +
            u" WHERE BASE_KH.ID IN (SELECT P.ID FROM BASE_KH P WHERE %1 "
            "ORDER BY P.ID DESC LIMIT ?)"_s.arg(SqlDialect::startsWith(engine, indexed, true)) +
            NewestFirst;
    // The prefix values come first and the limit last, matching the placeholders: the prefix
    // condition precedes LIMIT ? in the subquery.
    q.values = SqlDialect::startsWithValues(text.trimmed());
    q.values << limit;
    return q;
}

TableCursor MemberSearch::findByPrefix(PrefixKey key, const QString &text, int limit) const
{
    // Blank text or a limit of zero or less returns an empty cursor without a query; prefixQuery
    // expects non-blank text.
    if (text.trimmed().isEmpty() || limit <= 0)
        return {};
    const MemberQuery q = prefixQuery(m_db.engine(), key, text, limit);
    return TableCursor(m_db.table(q.sql, q.values));
}

// One member's history is short: read whole through a statement the
// connection keeps (a cursor takes its statement over for good, and the next
// lookup would prepare it again), with the columns listed rather than "*",
// since Database keeps no "*" text.
MemberQuery MemberSearch::slipsQuery(const QString &memberCode)
{
    // ID breaks ties between slips of the same RU_DATE, so the order is stable.
    return {u"SELECT ID, DNO, RU_DATE, RU_MAN, RU_MEMO, DSTATUS, CARDNO, KH_ID, KH_NAME, KH_SEX, "
            "KH_TEL, KH_TYPE, KH_QK, JS_TYPE, M_SDNO, C_MK, C_WK, M_FWS, M_CPS, M_HJ, M_YH, M_YS, "
            "M_XJ, M_HY, M_XY, M_DJ, M_DX, M_JF, M_KQ, M_MD, M_ZL, X_JF FROM XS_DAN "
            "WHERE KH_ID = ? ORDER BY RU_DATE DESC, ID DESC"_s,
            {memberCode}};
}

TableCursor MemberSearch::slips(const QString &memberCode) const
{
    const MemberQuery q = slipsQuery(memberCode);
    return TableCursor(m_db.table(q.sql, q.values));
}

MemberQuery MemberSearch::cardLogQuery(const QString &memberCode, const QDate &from,
                                       const QDate &through)
{
    // days.last is an exclusive end, as in the list filter; ties on MDATE are ordered by ID.
    const DateTimeText::DayRange days = DateTimeText::wholeDays(from, through);
    return {u"SELECT ID, KST, CARDNO, DF_CARDNO, BM, KH_BM, KHNAME, HYCARD, CHYCARD, KKDATE, "
            "MDATE, KYE, KYC, KJF, KCK, SCK, KQKM, KCC, OPT_MAN, MOD_MAN, SALE_MAN, SALE_MAN2, "
            "SALE_MAN3, SALE_MAN4, TC1, TC2, TC3, TC4 FROM KHCARD_LOG "
            "WHERE KH_BM = ? AND MDATE >= ? AND MDATE < ? ORDER BY MDATE, ID"_s,
            {memberCode, days.first, days.last}};
}

TableCursor MemberSearch::cardLog(const QString &memberCode, const QDate &from,
                                  const QDate &through) const
{
    const MemberQuery q = cardLogQuery(memberCode, from, through);
    return TableCursor(m_db.table(q.sql, q.values));
}

} // namespace velora
