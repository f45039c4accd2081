#include "core/accounts/member_search.h"

#include "core/accounts/ledger_sql.h"
#include "core/base/date_time.h"
#include "core/base/pinyin_initials.h"
#include "core/db/sql_dialect.h"
#include "core/dictionary/dictionary.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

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
    case MemberSearchKey::Pinyin: // never a column condition
        return u"BASE_KH.BM"_s;
    }
    return u"BASE_KH.NAME"_s;
}

// The WHERE clause of a filter (empty for none) and its values.
bool byPinyin(const MemberSearch::Filter &filter)
{
    return filter.key == MemberSearchKey::Pinyin && !filter.text.trimmed().isEmpty();
}

// How many IDs go into one "ID IN (...)": well below what either engine
// binds in one statement.
constexpr qsizetype IdBatch = 500;

// The WHERE clause of a filter (empty for none) and its values; a pinyin
// search adds the IDs it found as "ID IN (...)".
MemberQuery condition(const MemberSearch::Filter &filter, const QList<qint64> &ids = {})
{
    QStringList parts;
    MemberQuery q;
    if (byPinyin(filter)) {
        QStringList marks;
        for (const qint64 id : ids) {
            marks << u"?"_s;
            q.values << id;
        }
        parts << u"BASE_KH.ID IN (%1)"_s.arg(marks.join(u", "_s));
    } else if (filter.key && !filter.text.trimmed().isEmpty()) {
        parts << SqlDialect::containsIgnoringCase(column(*filter.key));
        q.values << SqlDialect::containsPattern(filter.text.trimmed());
    }
    if (filter.registeredFrom.isValid() && filter.registeredThrough.isValid()) {
        const DateTimeText::DayRange days =
            DateTimeText::wholeDays(filter.registeredFrom, filter.registeredThrough);
        parts << u"BASE_KH.MDATE >= ? AND BASE_KH.MDATE < ?"_s;
        q.values << days.first << days.last;
    }
    if (!parts.isEmpty())
        q.sql = u" WHERE "_s + parts.join(u" AND "_s);
    return q;
}

QString selectSql()
{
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
    MemberQuery q = condition(filter);
    q.sql = selectSql() + q.sql + NewestFirst;
    return q;
}

TableCursor MemberSearch::list() const
{
    return rows({});
}

Result<TableCursor> MemberSearch::search(MemberSearchKey key, const QString &text) const
{
    if (text.trimmed().isEmpty())
        return Result<TableCursor>::refuse(u"请输入关键字"_s);
    Filter f;
    f.key = key;
    f.text = text;
    return Result<TableCursor>::success(rows(f));
}

TableCursor MemberSearch::rows(const Filter &filter) const
{
    if (!byPinyin(filter)) {
        const MemberQuery q = listQuery(filter);
        return m_db.cursor(q.sql, q.values);
    }
    // Only the matches are read, a batch of IDs at a time, in the list's
    // order (the IDs come newest first).
    const QList<qint64> ids = pinyinMatches(filter.text);
    Table found = m_db.table(selectSql() + u" WHERE 1 = 0"_s);
    for (qsizetype at = 0; at < ids.size(); at += IdBatch) {
        const MemberQuery q = condition(filter, ids.mid(at, IdBatch));
        found.append(m_db.table(selectSql() + q.sql + NewestFirst, q.values));
    }
    return TableCursor(std::move(found));
}

QList<qint64> MemberSearch::pinyinMatches(const QString &text) const
{
    const QString wanted = text.trimmed().toUpper();
    QList<qint64> ids;
    TableCursor names = m_db.cursor(u"SELECT ID, NAME FROM BASE_KH ORDER BY ID DESC"_s);
    while (!names.atEnd()) {
        const Table batch = names.fetch(1000);
        for (int r = 0; r < batch.rowCount(); ++r) {
            if (PinyinInitials(batch.value(r, 1).toString()).contains(wanted))
                ids << batch.value(r, 0).toLongLong();
        }
    }
    return ids;
}

MemberSearch::Totals MemberSearch::totals(const Filter &filter) const
{
    const QString sql = u"SELECT COUNT(*) AS N, COALESCE(SUM(%1), 0) AS FEN FROM BASE_KH"_s.arg(
        FenSql(u"BASE_KH.KYE"_s));
    Totals t;
    const auto add = [&](const MemberQuery &where) {
        const Record r = m_db.row(sql + where.sql, where.values);
        t.count += r.value(u"N"_s).toLongLong();
        t.balance += Money::fromFen(r.value(u"FEN"_s).toLongLong());
    };
    if (!byPinyin(filter)) {
        add(condition(filter));
        return t;
    }
    const QList<qint64> ids = pinyinMatches(filter.text);
    for (qsizetype at = 0; at < ids.size(); at += IdBatch)
        add(condition(filter, ids.mid(at, IdBatch)));
    return t;
}

TableCursor MemberSearch::findExact(MemberSearchKey key, const QString &text) const
{
    const QString value = text.trimmed();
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
    Query q = m_db.exec(u"SELECT CARDNO FROM BASE_KH WHERE %1 = ? AND CARDNO IS NOT NULL "
                        "AND CARDNO <> '' ORDER BY ID DESC"_s.arg(column(key)),
                        {value});
    while (q.next())
        numbers << q.value(0).toString();
    return numbers;
}

TableCursor MemberSearch::cardLog(const QString &memberCode, const QDate &from,
                                  const QDate &through) const
{
    const DateTimeText::DayRange days = DateTimeText::wholeDays(from, through);
    return m_db.cursor(u"SELECT * FROM KHCARD_LOG WHERE KH_BM = ? AND MDATE >= ? AND MDATE < ? "
                       "ORDER BY MDATE, ID"_s,
                       {memberCode, days.first, days.last});
}

} // namespace velora
