/*
 * Builds the member report tables from the card log (KHCARD_LOG) and from the member table
 * (BASE_KH). One static table of definitions, keyed by report, gives each report its caption, the
 * card log codes it shows, the date column it filters on, whether it takes a card number, and its
 * columns with the SQL for each. compute looks up the definition, aliases the column expressions
 * as C0, C1, … and runs one query. run then reads the rows in batches and turns each value into
 * the form its column kind asks for. caption, columns, takesCardNo and takesDates all read the
 * same definitions.
 */
#include "core/accounts/member_reports.h"

#include "core/base/date_time.h"
#include "core/db/database.h"
#include "core/db/sql_dialect.h"
#include "core/dictionary/dictionary.h"
#include "core/money/money.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

using Kind = ReportColumn::Kind;

// Reports are read in batches, so that years of card log never sit in memory
// twice.
constexpr int kBatch = 1024;

// A column of a report: what it shows and the SQL that gives it. The card log
// is L, its card type C and the sellers Y1 … Y4; a member is K.
struct Source
{
    ReportColumn column;
    // An SQL expression written against the query's aliases (L, C, Y1…Y4 or K, or J for counted
    // items); it is selected as one column of the result.
    QString sql;
    // "转账类型": the code of the row, named.
    bool transferKind = false;
};

// One report: what compute needs to build its query and what the caller needs to show its columns.
struct Definition
{
    QString caption;
    QList<int> codes; // card log codes; none: the member lists
    // The column that the day range filters on and that the rows are ordered by; it is empty for
    // the member lists, which take no dates.
    QString dateColumn;
    // Whether the report accepts a card number filter; compute ignores the given card number when
    // this is false.
    bool cardNo = false;
    QVector<Source> sources;
};

// The helpers below give a Source of one column kind; transferKind stays false.
Source text(const QString &title, const QString &sql)
{
    return {{title, Kind::Text}, sql};
}
Source money(const QString &title, const QString &sql)
{
    return {{title, Kind::Money}, sql};
}
Source integer(const QString &title, const QString &sql)
{
    return {{title, Kind::Integer}, sql};
}
Source when(const QString &title, const QString &sql)
{
    return {{title, Kind::DateTime}, sql};
}

// Appended to the issue and deposit reports; the LEFT JOINs on SALE_MAN…SALE_MAN4 give a NULL name
// when a seller is unset or unknown.
QVector<Source> sellers()
{
    return {text(u"销售员1"_s, u"Y1.NAME"_s), text(u"销售员2"_s, u"Y2.NAME"_s),
            text(u"销售员3"_s, u"Y3.NAME"_s), text(u"销售员4"_s, u"Y4.NAME"_s)};
}

// The member a log row is about, as it stands now: by its code, which stays
// with a replacement card, else by the card number.
QString currentMember(const QString &column)
{
    // With a log row whose BM matches no member, the card number lookup decides; when neither
    // matches, the value is NULL.
    return u"COALESCE((SELECT K.%1 FROM BASE_KH K WHERE K.BM = L.BM), "
           "(SELECT K.%1 FROM BASE_KH K WHERE K.CARDNO = L.CARDNO))"_s.arg(column);
}

const QHash<int, Definition> &definitions()
{
    // Built once, on the first call; C++ makes this initialisation of a function-local static
    // thread-safe.
    static const QHash<int, Definition> all = [] {
        const Source card = text(u"会员卡号"_s, u"L.CARDNO"_s);
        const Source name = text(u"会员姓名"_s, u"L.KHNAME"_s);
        const Source opt = text(u"操作员"_s, u"L.OPT_MAN"_s);
        const Source type = text(u"卡类型"_s, u"C.NAME"_s);
        const Source face = money(u"卡面值"_s, u"C.MZ"_s);
        const Source balance = money(u"卡余额"_s, u"L.KYE"_s);
        const Source uses = integer(u"卡余次"_s, u"L.KYC"_s);
        const QString mdate = u"L.MDATE"_s;
        const QString kkdate = u"L.KKDATE"_s;

        QHash<int, Definition> d;
        d.insert(int(MemberReport::Issues),
                 {u"会员开卡明细表"_s,
                  {1},
                  kkdate,
                  true,
                  QVector<Source>{card, when(u"会员办卡时间"_s, kkdate), name, opt, type,
                                  money(u"实收金额"_s, u"L.SCK"_s), balance, uses} +
                      sellers()});
        d.insert(int(MemberReport::Replacements),
                 {u"会员补卡明细表"_s,
                  {2},
                  mdate,
                  false,
                  {card, text(u"旧卡号"_s, u"L.DF_CARDNO"_s), when(u"会员补卡时间"_s, mdate), name,
                   opt, type, face, balance, uses}});
        d.insert(int(MemberReport::Cancellations),
                 {u"会员销卡明细表"_s,
                  {3},
                  mdate,
                  false,
                  {card, when(u"会员销卡时间"_s, mdate), name, opt, type, balance, uses}});
        d.insert(int(MemberReport::Deposits),
                 {u"会员卡存款明细表"_s,
                  {4},
                  mdate,
                  true,
                  QVector<Source>{
                      card, when(u"会员卡存款时间"_s, mdate), name, opt, type, face,
                      money(u"本次实收金额"_s, u"L.SCK"_s), money(u"本次存款金额"_s, u"L.KCK"_s),
                      money(u"存后卡余额"_s, u"L.KYE"_s), integer(u"存后卡余次"_s, u"L.KYC"_s)} +
                      sellers()});
        d.insert(int(MemberReport::Losses),
                 {u"会员卡挂失明细表"_s,
                  {6},
                  mdate,
                  false,
                  {card, when(u"会员挂失时间"_s, mdate), name, opt, type, face, balance, uses}});
        d.insert(int(MemberReport::Activations),
                 {u"会员卡激活明细表"_s,
                  {7},
                  mdate,
                  false,
                  {card, when(u"会员卡激活时间"_s, mdate), name, opt, type, face, balance, uses}});
        // The transfer report's codes 8 and 9 are stored in L.KST; this flag makes reportValue
        // show them as names instead of numbers.
        Source transferKind = text(u"转账类型"_s, u"L.KST"_s);
        transferKind.transferKind = true;
        d.insert(int(MemberReport::Transfers),
                 {u"会员卡转账明细表"_s,
                  {8, 9},
                  mdate,
                  false,
                  {card, when(u"会员卡转帐时间"_s, mdate), name, opt, type, balance,
                   money(u"转账金额"_s, u"L.KCK"_s), transferKind,
                   text(u"对方卡号"_s, u"L.DF_CARDNO"_s)}});
        d.insert(int(MemberReport::TypeChanges),
                 {u"会员卡更变明细表"_s,
                  {10},
                  mdate,
                  false,
                  {card, when(u"会员卡变更时间"_s, mdate), name, opt, type,
                   text(u"变更前卡类型"_s, u"L.CHYCARD"_s), text(u"变更后卡类型"_s, u"L.HYCARD"_s),
                   face, balance, uses}});
        // 续期月 is read from the member's current VM, so it shows the value that stands now, not one
        // kept with the log row.
        d.insert(int(MemberReport::Renewals), {u"会员卡续期明细表"_s,
                                               {11},
                                               kkdate,
                                               false,
                                               {card, when(u"会员卡续期开始时间"_s, kkdate),
                                                text(u"续期月"_s, currentMember(u"VM"_s)), name,
                                                opt, type, face, balance, uses}});

        // Columns of the two member lists, which read BASE_KH directly instead of the card log.
        const Source memberCard = text(u"会员卡号"_s, u"K.CARDNO"_s);
        const Source memberName = text(u"会员姓名"_s, u"K.NAME"_s);
        const Source phone = text(u"联系电话"_s, u"K.TEL"_s);
        const Source idCard = text(u"身份证号码"_s, u"K.IDCARD"_s);
        d.insert(int(MemberReport::Balances),
                 {u"会员卡余额余次表"_s,
                  {},
                  {},
                  false,
                  {memberCard, memberName, text(u"卡名称"_s, u"C.NAME"_s),
                   text(u"会员卡类别"_s, Dictionary::NameSql(Dict::CardCategory, u"C.LB"_s)),
                   money(u"卡面值"_s, u"C.MZ"_s), money(u"卡余额"_s, u"K.KYE"_s),
                   integer(u"卡余次"_s, u"K.KYC"_s), phone, idCard}});
        d.insert(int(MemberReport::PointsRanking),
                 {u"会员积分排行榜"_s,
                  {},
                  {},
                  false,
                  {memberCard, memberName, phone, idCard, integer(u"会员积分"_s, u"K.KJF"_s)}});
        return d;
    }();
    return all;
}

// Every MemberReport that callers pass must have an entry in definitions().
const Definition &definition(MemberReport report)
{
    const auto it = definitions().constFind(int(report));
    Q_ASSERT(it != definitions().cend());
    return *it;
}

// A stored value as the report hands it on: money exact to the fen, counts
// as whole numbers, NULL as it is.
QVariant reportValue(const Source &s, const QVariant &v)
{
    // Code 8 gives 转入 and any other code gives 转出; for this report, 9 is the only other code
    // selected.
    if (s.transferKind)
        return v.toInt() == 8 ? u"转入"_s : u"转出"_s;
    if (v.isNull())
        return {};
    switch (s.column.kind) {
    case Kind::Money:
        // Passes through Money to keep the value exact to the fen.
        return Money::fromDb(v).toDb();
    case Kind::Integer:
        // A count stored as a floating value is cut to a whole number, e.g. 3.0 becomes 3.
        return qint64(v.toDouble());
    case Kind::Text:
    case Kind::DateTime:
    case Kind::Rate:
        return v.toString();
    }
    return v;
}

// Values are read by position: column c of each batch is alias C{c} from selectList, so the
// sources must be in the same order as the select list.
Table run(Database &db, const QVector<Source> &sources, const QString &sql,
          const QVariantList &values)
{
    QStringList titles;
    for (const Source &s : sources)
        titles << s.column.title;
    Table out(titles);
    TableCursor rows = db.cursor(sql, values);
    while (!rows.atEnd()) {
        // Fetches at most kBatch rows at a time and appends them converted, so only the converted
        // table grows in memory.
        const Table batch = rows.fetch(kBatch);
        for (int r = 0; r < batch.rowCount(); ++r) {
            QVariantList row;
            row.reserve(sources.size());
            for (int c = 0; c < sources.size(); ++c)
                row << reportValue(sources.at(c), batch.value(r, c));
            out.appendRow(row);
        }
    }
    return out;
}

// For example, card and name give "L.CARDNO AS C0, L.KHNAME AS C1".
QString selectList(const QVector<Source> &sources)
{
    QStringList parts;
    for (int c = 0; c < sources.size(); ++c)
        parts << u"%1 AS C%2"_s.arg(sources.at(c).sql).arg(c);
    return parts.join(u", "_s);
}

} // namespace

namespace MemberReports {

QString caption(MemberReport report)
{
    return definition(report).caption;
}

// The column lists are derived from definitions() once and cached; the lookup assumes the report
// has an entry.
const QVector<ReportColumn> &columns(MemberReport report)
{
    static const QHash<int, QVector<ReportColumn>> all = [] {
        QHash<int, QVector<ReportColumn>> out;
        for (auto it = definitions().cbegin(); it != definitions().cend(); ++it) {
            QVector<ReportColumn> list;
            for (const Source &s : it->sources)
                list << s.column;
            out.insert(it.key(), list);
        }
        return out;
    }();
    return *all.constFind(int(report));
}

bool takesCardNo(MemberReport report)
{
    return definition(report).cardNo;
}

// Only card log reports filter by dates; the member lists show the members as they stand.
bool takesDates(MemberReport report)
{
    return !definition(report).codes.isEmpty();
}

Table compute(Database &db, MemberReport report, const ReportRange &range, const QString &cardNo)
{
    const Definition &d = definition(report);
    // A definition with no codes is a member list, read from BASE_KH with its card type.
    if (d.codes.isEmpty()) {
        // Every member holding a card; customers registered without one hold
        // no balance to list.
        const QString order =
            report == MemberReport::PointsRanking ? u"COALESCE(K.KJF, 0) DESC, K.ID"_s : u"K.ID"_s;
        return run(
            db, d.sources,
            u"SELECT %1 FROM BASE_KH K LEFT JOIN BASE_CARD C ON C.BM = K.HYCARD "
            "WHERE COALESCE(K.CARDNO, '') <> '' ORDER BY %2"_s.arg(selectList(d.sources), order),
            {});
    }

    // The range is half-open: a row counts when its date is at or after first and before last.
    const DateTimeText::DayRange days = DateTimeText::wholeDays(range.from(), range.to());
    QStringList codes;
    QVariantList values;
    // One placeholder per code, e.g. Transfers gives "L.KST IN (?, ?)" bound to 8 and 9.
    for (int code : d.codes) {
        codes << u"?"_s;
        values << code;
    }
    QString where =
        u"L.KST IN (%1) AND %2 >= ? AND %2 < ?"_s.arg(codes.join(u", "_s), d.dateColumn);
    // Bound after the codes, in the order the placeholders appear in the WHERE text.
    values << days.first << days.last;
    // The filter is added only when the report takes a card number and the trimmed text is not
    // empty; it matches any card number that contains it, ignoring case.
    if (d.cardNo && !cardNo.trimmed().isEmpty()) {
        where += u" AND "_s + SqlDialect::containsIgnoringCase(u"L.CARDNO"_s);
        values << SqlDialect::containsPattern(cardNo.trimmed());
    }
    // Ordering by L.ID after the date keeps the order of rows with the same time stable.
    return run(db, d.sources,
               u"SELECT %1 FROM KHCARD_LOG L "
               "LEFT JOIN BASE_CARD C ON C.BM = L.HYCARD "
               "LEFT JOIN BASE_YG Y1 ON Y1.BM = L.SALE_MAN "
               "LEFT JOIN BASE_YG Y2 ON Y2.BM = L.SALE_MAN2 "
               "LEFT JOIN BASE_YG Y3 ON Y3.BM = L.SALE_MAN3 "
               "LEFT JOIN BASE_YG Y4 ON Y4.BM = L.SALE_MAN4 "
               "WHERE %2 ORDER BY %3, L.ID"_s.arg(selectList(d.sources), where, d.dateColumn),
               values);
}

// The same titles and kinds as the sources countedItems builds, for callers that need the columns
// before any data.
const QVector<ReportColumn> &countedItemColumns()
{
    static const QVector<ReportColumn> list = {
        {u"服务项目"_s, Kind::Text}, {u"价格"_s, Kind::Money}, {u"剩余次数"_s, Kind::Integer}};
    return list;
}

// Shows the service name from BASE_FW, or the raw item code when no service has that code; rows
// are listed in J.ID order for the trimmed member code.
Table countedItems(Database &db, const QString &memberCode)
{
    const QVector<Source> sources = {
        text(u"服务项目"_s,
             u"COALESCE((SELECT F.NAME FROM BASE_FW F WHERE F.BM = J.JCXM), J.JCXM)"_s),
        money(u"价格"_s, u"J.JG"_s), integer(u"剩余次数"_s, u"J.YC"_s)};
    return run(
        db, sources,
        u"SELECT %1 FROM BASE_KH_JC J WHERE J.BM = ? ORDER BY J.ID"_s.arg(selectList(sources)),
        {memberCode.trimmed()});
}

} // namespace MemberReports

} // namespace velora
