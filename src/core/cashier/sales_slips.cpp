/*
 * Manages the cashier's sales slips, the XS_DAN headers and their XS_CPS lines, from opening to
 * holding or deletion. Each change runs inside TransactResult and starts with lockUnsettled, which
 * locks the header and refuses a missing or settled slip. After lines change, refreshTotals
 * rewrites the header's sums and amount due. Member lookups read the member and card type in one
 * query, and line prices follow the attached member through memberFactor. Counted services are
 * judged against the member's remaining uses less those already counted on the slip. Read-only
 * calls go through reading, which turns a DbError into a refusal.
 */
#include "core/cashier/sales_slips.h"

#include "core/cashier/slip_moves.h"

#include "core/accounts/card_check.h"
#include "core/accounts/member.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/interaction.h"
#include "core/db/sql_dialect.h"
#include "core/db/transact_result.h"
#include "core/dictionary/dictionary.h"
#include "core/settings/app_config.h"
#include "core/settings/doc_numbering.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// These are the refusal messages, kept in one place so every path gives the same wording.
QString missingSlipText()
{
    return u"该单据已不存在"_s;
}

QString missingLineText()
{
    return u"该明细已不存在"_s;
}

QString emptySlipText()
{
    return u"消费明细为空"_s;
}

QString deleteSettledText()
{
    return u"单据已结算，不能删除"_s;
}

QString deleteQuestion()
{
    return u"您是否确定删除此单据"_s;
}

QString unknownCardText()
{
    return u"会员卡号不存在"_s;
}

// The day a slip was held or settled, as RU_DATE keeps it. Range bounds are
// written the same way: "yyyy-MM-dd" sorts before "yyyy-MM-dd HH:mm:ss" of the
// same day, so a bound of the day matches slips stored either way.
QString dayText(const QDate &day)
{
    return day.toString(u"yyyy-MM-dd"_s);
}

QString lineCode(LineKind kind)
{
    // Maps the line kind onto the CP_LB code stored in XS_CPS and used as XMLB in BASE_CARD_ZK.
    return kind == LineKind::Service ? SlipCode::ServiceLine : SlipCode::ProductLine;
}

// Table names come from this fixed pair, never from input.
QString itemTable(LineKind kind)
{
    return kind == LineKind::Service ? u"BASE_FW"_s : u"BASE_CP"_s;
}

QString itemKindName(LineKind kind)
{
    return kind == LineKind::Service ? u"服务项目"_s : u"产品"_s;
}

// A stored factor; an empty one means full price.
Rate factorOrOne(const QVariant &stored)
{
    // Both SQL NULL and a blank or all-space string count as empty.
    if (stored.isNull() || stored.toString().trimmed().isEmpty())
        return Rate::one();
    return Rate::fromDb(stored);
}

// Rounds a stored number to the nearest integer, so 12.6 points read as 13; a null reads as 0.
qint64 wholeNumber(const QVariant &stored)
{
    return qRound64(stored.toDouble());
}

QString searchColumn(SlipSearchField field)
{
    // Maps the search field onto a fixed column name, so no user text reaches the SQL as a column.
    switch (field) {
    case SlipSearchField::Number:
        return u"D.DNO"_s;
    case SlipSearchField::CardNo:
        return u"D.CARDNO"_s;
    case SlipSearchField::Name:
        return u"D.KH_NAME"_s;
    case SlipSearchField::Phone:
        return u"D.KH_TEL"_s;
    case SlipSearchField::HandNumber:
        return u"D.M_SDNO"_s;
    }
    // Reached only for a value outside the enum; it falls back to the slip number.
    return u"D.DNO"_s;
}

// The member and the card type in one read by the indexed card number.
const QString kMemberSelect =
    u"SELECT KH.BM, KH.NAME, KH.SEX, KH.TEL, KH.CARDNO, KH.HYCARD, KH.KST, KH.KYE, KH.KJF, "
    "KH.KYC, KH.XFSUM, KH.KKDATE, KH.VM, KH.LDATE, KH.POSTCODE, KH.SM, KH.Photo, "
    "KH.KJCXM1, KH.KJCXM2, KH.KJCXM3, KH.KJCXM4, "
    "KH.KJCXMC1, KH.KJCXMC2, KH.KJCXMC3, KH.KJCXMC4, "
    "CARD.NAME AS CARDNAME, CARD.LB, CARD.MZ, CARD.FWZK, CARD.CPZK, CARD.FWJF, CARD.CPJF, "
    "(SELECT NAME FROM BASE_DICT WHERE DLB = 1 AND BM = KH.SEX) AS SEX_C, "
    "(SELECT NAME FROM BASE_DICT WHERE DLB = 17 AND BM = CARD.LB) AS LB_C "
    "FROM BASE_KH KH LEFT JOIN BASE_CARD CARD ON CARD.BM = KH.HYCARD "
    "WHERE KH.CARDNO = ?"_s;

// Holds what a member lookup yields beyond the snapshot: whether the card is lost and when it
// expires, both of which findMember checks before handing the snapshot out.
struct MemberRead
{
    MemberSnapshot snapshot;
    bool lost = false;
    QDate expiry; // invalid: the card never runs out
};

// Copies one kMemberSelect row into a snapshot, reading each column by name.
MemberRead memberFrom(const Record &r)
{
    MemberRead out;
    MemberSnapshot &m = out.snapshot;
    m.memberCode = r.value(u"BM"_s).toString();
    m.name = r.value(u"NAME"_s).toString();
    m.sex = r.value(u"SEX"_s).toString();
    m.sexName = r.value(u"SEX_C"_s).toString();
    m.phone = r.value(u"TEL"_s).toString();
    m.cardNo = r.value(u"CARDNO"_s).toString();
    m.cardCategory = r.value(u"LB"_s).toString();
    m.cardCategoryName = r.value(u"LB_C"_s).toString();
    m.cardType = r.value(u"HYCARD"_s).toString();
    m.cardTypeName = r.value(u"CARDNAME"_s).toString();
    m.faceValue = Money::fromDb(r.value(u"MZ"_s));
    m.balance = Money::fromDb(r.value(u"KYE"_s));
    m.points = wholeNumber(r.value(u"KJF"_s));
    // Uses are converted straight to an integer, while points go through wholeNumber's rounding.
    m.uses = r.value(u"KYC"_s).toLongLong();
    m.spending = Money::fromDb(r.value(u"XFSUM"_s));
    m.issued = DateTimeText::fromDb(r.value(u"KKDATE"_s));
    m.lastVisit = DateTimeText::fromDb(r.value(u"LDATE"_s));
    m.postcode = r.value(u"POSTCODE"_s).toString();
    m.memo = r.value(u"SM"_s).toString();
    m.photo = r.value(u"Photo"_s).toString();
    // A null FWZK, as from a member whose card type row is missing under the LEFT JOIN, gives full
    // price.
    m.serviceDiscount = factorOrOne(r.value(u"FWZK"_s));
    m.productDiscount = factorOrOne(r.value(u"CPZK"_s));
    m.servicePoints = Rate::fromDb(r.value(u"FWJF"_s));
    m.productPoints = Rate::fromDb(r.value(u"CPJF"_s));
    for (int i = 0; i < 4; ++i) {
        m.slotItems[i] = r.value(u"KJCXM%1"_s.arg(i + 1)).toString();
        m.slotUses[i] = r.value(u"KJCXMC%1"_s.arg(i + 1)).toLongLong();
    }
    // A lost card is only flagged here; findMember does the refusing.
    out.lost = r.value(u"KST"_s).toString().trimmed() == Member::CardLost;
    // Months as the deposit window counts them; 0 or none never runs out.
    const int months = r.value(u"VM"_s).toString().trimmed().toInt();
    if (months <= 0) {
        m.validityText = u"无期限"_s;
    } else if (m.issued.isValid()) {
        // AddMonths counts VM months from the issue day; the time of day is dropped.
        out.expiry = AddMonths(m.issued.date(), months);
        m.validityText = out.expiry.toString(u"yyyy-MM-dd"_s);
    }
    return out;
}

// What the cashier knows of a card issued by another shop: what it holds,
// at full price, with no points rates and no counted uses.
MemberSnapshot otherShopCard(const QString &cardNo, Money balance, qint64 points)
{
    MemberSnapshot m;
    // Code "0" and the name "异店卡" go onto the slip; SlipHeader::otherShop later recognises such a
    // slip by that name.
    m.memberCode = SlipCode::OtherShopMemberCode;
    m.name = SlipCode::OtherShopName;
    m.cardNo = cardNo;
    m.balance = balance;
    m.points = points;
    m.otherShop = true;
    return m;
}

// Missing means no XS_DAN row has the number.
enum class SlipState { Missing, Unsettled, Settled };

// The slip's status; with `lock` the header row is held until the end of the
// transaction (on a server: SQLite holds the whole file since BEGIN).
SlipState slipState(Database &db, const QString &dno, bool lock)
{
    // forUpdate is appended only when locking, so a read outside a transaction takes no lock.
    const QVariant status = db.scalar(u"SELECT DSTATUS FROM XS_DAN WHERE DNO = ?"_s +
                                          (lock ? SqlDialect::forUpdate(db.engine()) : QString()),
                                      {dno});
    if (!status.isValid())
        return SlipState::Missing;
    // Only an unsettled slip may change; whatever else a row says keeps it.
    return status.toString() == SlipCode::Unsettled ? SlipState::Unsettled : SlipState::Settled;
}

// Every change of a slip or its lines starts here, inside its transaction.
Result<void> lockUnsettled(Database &db, const QString &dno)
{
    // Called at the start of each change transaction, so a settlement from another desk cannot
    // land between this check and the write.
    switch (slipState(db, dno, true)) {
    case SlipState::Missing:
        return Result<void>::refuse(missingSlipText());
    case SlipState::Settled:
        return Result<void>::refuse(SalesSlips::settledLineText());
    case SlipState::Unsettled:
        break;
    }
    return Result<void>::success();
}

// Reads the slip back after a change, so the caller gets the header as stored, or a refusal when
// the slip is gone.
Result<SlipHeader> headerResult(Database &db, const QString &dno)
{
    const std::optional<SlipHeader> h = LoadSlipHeader(db, dno, false);
    if (!h)
        return Result<SlipHeader>::refuse(missingSlipText());
    return Result<SlipHeader>::success(*h);
}

// The header's sums follow its lines: when they change, the amount due
// becomes the new total less the reduction, as the window's totals do.
void refreshTotals(Database &db, const QString &dno)
{
    // The sums come from the lines as stored now, within the same transaction.
    const SlipTotals t = LineTotals(LoadSlipLines(db, dno));
    const Record h = db.row(u"SELECT M_FWS, M_CPS, M_HJ, M_YH FROM XS_DAN WHERE DNO = ?"_s, {dno});
    if (h.isEmpty())
        return;
    // When all three sums already match, nothing is written, so a reduction or amount due typed by
    // hand stays as it is.
    if (Money::fromDb(h.value(0)) == t.services && Money::fromDb(h.value(1)) == t.products &&
        Money::fromDb(h.value(2)) == t.total())
        return;
    // Example: services 80, products 20 and a reduction of 10 give M_HJ 100 and M_YS 90.
    const Money due = t.total() - Money::fromDb(h.value(3));
    // The DSTATUS condition keeps a settled slip's sums from being rewritten, even without the
    // caller's check.
    db.change(u"UPDATE XS_DAN SET M_FWS = ?, M_CPS = ?, M_HJ = ?, M_YS = ? "
              "WHERE DNO = ? AND DSTATUS = ?"_s,
              {t.services.toDb(), t.products.toDb(), t.total().toDb(), due.toDb(), dno,
               SlipCode::Unsettled});
}

// The factor of a line for the customer: full price for a walk-in and for an
// item that takes no card discounts; otherwise the card type's factor for
// the item, else its general one for services or products.
Rate memberFactor(Database &db, LineKind kind, const QString &code, bool discountable,
                  const MemberSnapshot *member)
{
    // Callers set discountable from the item's FDZ flag being 1.
    if (!member || !discountable)
        return Rate::one();
    // Another shop's card has no card type, so it goes straight to the snapshot's general factors,
    // which are full price for such a card.
    if (!member->cardType.isEmpty()) {
        // ORDER BY ID LIMIT 1 takes the earliest per-item row when several rows name the same
        // item.
        const Record own = db.row(u"SELECT FWZK FROM BASE_CARD_ZK WHERE KBM = ? AND XMLB = ? "
                                  "AND XMBM = ? ORDER BY ID LIMIT 1"_s,
                                  {member->cardType, lineCode(kind), code});
        // A per-item row with an empty FWZK still wins and gives full price, instead of falling
        // back to the general factor.
        if (!own.isEmpty())
            return factorOrOne(own.value(0));
    }
    return kind == LineKind::Service ? member->serviceDiscount : member->productDiscount;
}

// Whose counted uses a slip may take: nobody's for a walk-in or another
// shop's card.
QString memberCodeOf(const MemberSnapshot *member)
{
    // An empty code stands for no member when passed on to RemainingUses and CountedUsesShort.
    return member && !member->otherShop ? member->memberCode : QString();
}

// Sums the quantities of the slip's counted service lines for one item, giving 0 when there are
// none, so a line of quantity 3 takes three uses.
qint64 countedOnSlip(Database &db, const QString &dno, const QString &item)
{
    return db
        .scalar(u"SELECT COALESCE(SUM(CP_COU), 0) FROM XS_CPS "
                "WHERE DNO = ? AND BM = ? AND CP_LB = ? AND JCXF = '1'"_s,
                {dno, item, SlipCode::ServiceLine})
        .toLongLong();
}

// Whether some counted item of the slip needs more uses than remain. Without
// a member (or with another shop's card) no counted line can be paid.
bool slipShortage(Database &db, const QString &dno, const MemberSnapshot *member)
{
    return CountedUsesShort(db, memberCodeOf(member), LoadSlipLines(db, dno));
}

// Runs a read and turns a DbError into a refusal with its message, so a database failure reaches
// the window as a refusal.
template <typename T, typename Work> Result<T> reading(Work &&work)
{
    try {
        return work();
    } catch (const DbError &e) {
        return Result<T>::refuse(e.message());
    }
}

} // namespace

SalesSlips::SalesSlips(Database &db, const Clock &clock, const AppConfig &config)
    : m_db(db), m_clock(clock), m_config(config)
{
}

// Builds the slip list's SQL and values from a search; all user text goes in as bound values.
SlipQuery SalesSlips::listQuery(const SlipSearch &search)
{
    QStringList where;
    QVariantList values;
    if (search.from.isValid()) {
        where << u"D.RU_DATE >= ?"_s;
        values << dayText(search.from);
    } else {
        where << u"D.RU_DATE IS NOT NULL"_s; // a slip never held is listed nowhere
    }
    // The upper bound is exclusive and falls on the next day, so setting to equal from lists one
    // whole day whether RU_DATE holds a date alone or a date with a time.
    if (search.to.isValid()) {
        where << u"D.RU_DATE < ?"_s;
        values << dayText(search.to.addDays(1));
    }
    const QString text = search.text.trimmed();
    // A blank search text adds no filter; otherwise the match is case-insensitive and may fall
    // anywhere in the chosen column.
    if (!text.isEmpty()) {
        where << SqlDialect::containsIgnoringCase(searchColumn(search.field));
        values << SqlDialect::containsPattern(text);
    }
    SlipQuery q;
    // Names for status, customer kind and sex come from the dictionary in the same query; rows
    // come back in ID order.
    q.sql = u"SELECT D.DNO, D.M_SDNO, D.DSTATUS, %1 AS DSTATUS_C, D.KH_TYPE, %2 AS KH_TYPE_C, "
            "D.KH_SEX, %3 AS KH_SEX_C, D.KH_NAME, D.M_HJ, D.M_YH, D.M_YS, D.M_XJ, D.M_HY, "
            "D.M_XY, D.M_DJ, D.M_JF, D.M_DX, D.M_MD, D.RU_MAN, D.RU_DATE, D.ID, D.CARDNO "
            "FROM XS_DAN D WHERE %4 ORDER BY D.ID"_s.arg(
                Dictionary::NameSql(Dict::SlipState, u"D.DSTATUS"_s),
                Dictionary::NameSql(Dict::CustomerKind, u"D.KH_TYPE"_s),
                Dictionary::NameSql(Dict::Sex, u"D.KH_SEX"_s), where.join(u" AND "_s));
    q.values = values;
    return q;
}

Result<Table> SalesSlips::search(const SlipSearch &search) const
{
    return reading<Table>([&] {
        const SlipQuery q = listQuery(search);
        return Result<Table>::success(m_db.table(q.sql, q.values));
    });
}

// Today serves as both bounds, which listQuery widens to the whole day.
Result<Table> SalesSlips::today() const
{
    SlipSearch s;
    s.from = m_clock.today();
    s.to = s.from;
    return search(s);
}

Result<SlipHeader> SalesSlips::header(const QString &dno) const
{
    return reading<SlipHeader>([&] { return headerResult(m_db, dno); });
}

// Numbering and the header insert run in one transaction, so a refusal or an error rolls both
// back.
Result<SlipHeader> SalesSlips::open(const QString &operatorName)
{
    return TransactResult(m_db, u"开单失败：%1"_s, [&]() -> Result<SlipHeader> {
        const Result<QString> dno =
            NextDocNo(m_db, RuleFor(m_config, DocKind::Sales), DocKind::Sales, m_clock.now());
        if (!dno)
            return Result<SlipHeader>::refusedAs(dno);
        // Lines under a number that no slip owns are left from a slip that
        // was opened and dropped before it was stored; a slip's own lines
        // are never touched.
        m_db.change(u"DELETE FROM XS_CPS WHERE DNO = ? "
                    "AND NOT EXISTS (SELECT 1 FROM XS_DAN WHERE DNO = ?)"_s,
                    {*dno, *dno});
        // The new slip starts as an unsettled walk-in with zero sums and no RU_DATE, so listQuery
        // leaves it out until it is held.
        m_db.insert(u"INSERT INTO XS_DAN (DNO, DSTATUS, KH_TYPE, KH_SEX, KH_QK, RU_MAN, M_FWS, "
                    "M_CPS, M_HJ, M_YH, M_YS) VALUES (?, ?, ?, ?, 0, ?, 0, 0, 0, 0, 0)"_s,
                    {*dno, SlipCode::Unsettled, SlipCode::WalkIn, SlipCode::Male, operatorName});
        return headerResult(m_db, *dno);
    });
}

// Drops a slip only while it is unsettled and has never been held; a held, settled or missing slip
// is left alone and still reported as success.
Result<void> SalesSlips::cancel(const QString &dno)
{
    return TransactResult(m_db, u"取消失败：%1"_s, [&]() -> Result<void> {
        const Record r = m_db.row(u"SELECT DSTATUS, RU_DATE FROM XS_DAN WHERE DNO = ?"_s +
                                      SqlDialect::forUpdate(m_db.engine()),
                                  {dno});
        if (r.isEmpty() || r.value(0).toString() != SlipCode::Unsettled ||
            !r.value(1).toString().trimmed().isEmpty())
            return Result<void>::success();
        // The lines are deleted first, so none is left under a number that has no header.
        m_db.change(u"DELETE FROM XS_CPS WHERE DNO = ?"_s, {dno});
        // The WHERE clause repeats the checks made above as a guard on the delete itself.
        m_db.change(u"DELETE FROM XS_DAN WHERE DNO = ? AND DSTATUS = ? "
                    "AND (RU_DATE IS NULL OR RU_DATE = '')"_s,
                    {dno, SlipCode::Unsettled});
        return Result<void>::success();
    });
}

// lastRead is the card last read by the reader, or null; checkExpiry is off when memberOf reads
// back the member of an existing slip.
Result<MemberSnapshot> SalesSlips::findMember(const QString &cardNo, const CardReading *lastRead,
                                              bool checkExpiry) const
{
    const QString number = cardNo.trimmed();
    // A customer without a card has an empty number: nobody is found by one.
    if (number.isEmpty())
        return Result<MemberSnapshot>::refuse(unknownCardText());
    return reading<MemberSnapshot>([&]() -> Result<MemberSnapshot> {
        const Record r = m_db.row(kMemberSelect, {number});
        if (r.isEmpty()) {
            // Another shop's card only as the card just read with this
            // number: its own figures are all there is to go by.
            if (m_config.icSet > 1 && m_config.isYD && lastRead &&
                lastRead->cardNo.trimmed() == number)
                return Result<MemberSnapshot>::success(
                    otherShopCard(number, lastRead->balance, lastRead->points));
            return Result<MemberSnapshot>::refuse(unknownCardText());
        }
        const MemberRead m = memberFrom(r);
        // A lost card is refused before expiry is checked, so a card that is both lost and expired
        // reports as lost.
        if (m.lost)
            return Result<MemberSnapshot>::refuse(u"该会员卡号已挂失"_s);
        // Valid through the expiry date itself.
        if (checkExpiry && m.expiry.isValid() && m_clock.today() > m.expiry)
            return Result<MemberSnapshot>::refuse(u"该会员卡号已到期"_s);
        return Result<MemberSnapshot>::success(m.snapshot);
    });
}

Result<std::optional<MemberSnapshot>> SalesSlips::memberOf(const SlipHeader &slip) const
{
    using Out = Result<std::optional<MemberSnapshot>>;
    // A slip without a card number has no member; that is a success carrying nothing, not a
    // refusal.
    if (!slip.hasMember())
        return Out::success(std::nullopt);
    // Another shop's card is rebuilt with balance and points of 0, since the slip keeps only its
    // number.
    if (slip.otherShop())
        return Out::success(otherShopCard(slip.CARDNO, Money(), 0));
    // Expiry is not checked, so an expired member still loads for a slip already made out to them.
    const Result<MemberSnapshot> m = findMember(slip.CARDNO, nullptr, false);
    if (!m)
        return Out::refusedAs(m);
    return Out::success(*m);
}

// Writes the member onto the header, then reprices every line at the member's factor; JCXF is left
// as it is, so counted lines stay counted.
Result<SlipHeader> SalesSlips::attachMember(const QString &dno, const MemberSnapshot &member,
                                            const QString &operatorName)
{
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<SlipHeader> {
        const Result<void> editable = lockUnsettled(m_db, dno);
        if (!editable)
            return Result<SlipHeader>::refusedAs(editable);
        // KH_QK is set to 1 here and to 0 by makeWalkIn; JS_TYPE takes the card category.
        m_db.change(u"UPDATE XS_DAN SET KH_ID = ?, KH_SEX = ?, KH_TEL = ?, KH_TYPE = ?, "
                    "JS_TYPE = ?, RU_MAN = ?, CARDNO = ?, KH_NAME = ?, KH_QK = 1 "
                    "WHERE DNO = ? AND DSTATUS = ?"_s,
                    {member.memberCode, member.sex, member.phone, SlipCode::Member,
                     member.cardCategory, operatorName, member.cardNo, member.name, dno,
                     SlipCode::Unsettled});
        // Every line at the member's prices; counted lines stay counted.
        const Table lines = m_db.table(u"SELECT X.ID, X.CP_LB, X.BM, CASE WHEN X.CP_LB = '1001' "
                                       "THEN (SELECT FDZ FROM BASE_FW WHERE BM = X.BM) "
                                       "ELSE (SELECT FDZ FROM BASE_CP WHERE BM = X.BM) END AS FDZ "
                                       "FROM XS_CPS X WHERE X.DNO = ?"_s,
                                       {dno});
        // The CASE takes FDZ from BASE_FW for a service line and from BASE_CP otherwise. An item
        // no longer in its table gives a null FDZ, which reads as 0, so that line goes to full
        // price.
        for (const Record &l : lines) {
            const LineKind kind = l.value(1).toString() == SlipCode::ServiceLine
                                      ? LineKind::Service
                                      : LineKind::Product;
            const Rate factor =
                memberFactor(m_db, kind, l.value(2).toString(), l.value(3).toInt() == 1, &member);
            m_db.change(u"UPDATE XS_CPS SET CP_YH = ? WHERE ID = ?"_s,
                        {factor.toDb(), l.value(0).toLongLong()});
        }
        // Repricing can change the sums, so totals and the amount due are refreshed before the
        // header is read back.
        refreshTotals(m_db, dno);
        return headerResult(m_db, dno);
    });
}

// Clears every member field of the header and puts each line back to full price, the reverse of
// attachMember.
Result<SlipHeader> SalesSlips::makeWalkIn(const QString &dno, const QString &operatorName)
{
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<SlipHeader> {
        const Result<void> editable = lockUnsettled(m_db, dno);
        if (!editable)
            return Result<SlipHeader>::refusedAs(editable);
        m_db.change(u"UPDATE XS_DAN SET KH_ID = '', KH_SEX = '', KH_TEL = '', JS_TYPE = '', "
                    "CARDNO = '', KH_NAME = '', KH_TYPE = ?, RU_MAN = ?, KH_QK = 0 "
                    "WHERE DNO = ? AND DSTATUS = ?"_s,
                    {SlipCode::WalkIn, operatorName, dno, SlipCode::Unsettled});
        m_db.change(u"UPDATE XS_CPS SET CP_YH = ? WHERE DNO = ?"_s, {Rate::one().toDb(), dno});
        refreshTotals(m_db, dno);
        return headerResult(m_db, dno);
    });
}

Result<QVector<SlipLine>> SalesSlips::lines(const QString &dno) const
{
    return reading<QVector<SlipLine>>(
        [&] { return Result<QVector<SlipLine>>::success(LoadSlipLines(m_db, dno)); });
}

SlipTotals SalesSlips::totals(const QVector<SlipLine> &lines) const
{
    return LineTotals(lines);
}

// Adds one line per code, each with quantity 1, in the order given, and returns only the new
// lines. A code no longer in the item table refuses the whole batch, which rolls back the lines
// already added.
Result<QVector<SlipLine>> SalesSlips::addItems(const QString &dno, LineKind kind,
                                               const QStringList &codes,
                                               const MemberSnapshot *member, LineSource source)
{
    // Pickers and barcodes count uses alike; only finding the item differs.
    Q_UNUSED(source);
    using Out = Result<QVector<SlipLine>>;
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Out {
        const Result<void> editable = lockUnsettled(m_db, dno);
        if (!editable)
            return Out::refusedAs(editable);
        QList<qint64> added;
        for (const QString &code : codes) {
            // The kind picks BASE_FW or BASE_CP; FDW, FJG and FDZ give the line's unit, its price
            // and whether card discounts apply.
            const Record item = m_db.row(
                u"SELECT BM, FDW, FJG, FDZ FROM %1 WHERE BM = ?"_s.arg(itemTable(kind)), {code});
            if (item.isEmpty())
                return Out::refuse(u"%1“%2”已不存在"_s.arg(itemKindName(kind), code));
            const Rate factor = memberFactor(m_db, kind, code, item.value(3).toInt() == 1, member);
            // A service is counted while the member has a use of it left
            // beyond the counted lines of it already on the slip (this one's
            // earlier lines included).
            const bool counted =
                kind == LineKind::Service && member &&
                RemainingUses(m_db, memberCodeOf(member), code) - countedOnSlip(m_db, dno, code) >=
                    1;
            // An example of the counted test above: 2 uses left and a counted line of quantity 1
            // already on the slip leave 1, so this line is counted. A further line of the same
            // item then leaves 0 and is charged. The new ID is kept so these lines can be picked
            // out below.
            added << m_db.insert(
                u"INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_DW, CP_JG, CP_COU, CP_YH, RU_DATE, "
                "TC_KD1, TC_KD2, TC_KD3, TC1, JCXF) VALUES (?, ?, ?, ?, ?, 1, ?, ?, 0, 0, 0, ?, ?)"_s,
                {dno, lineCode(kind), code, item.value(1).toString(),
                 Money::fromDb(item.value(2)).toDb(), factor.toDb(),
                 DateTimeText::toDb(m_clock.now()), kind == LineKind::Product ? 100 : 0,
                 counted ? u"1"_s : u"0"_s});
        }
        // Totals are refreshed once, after all the inserts.
        refreshTotals(m_db, dno);
        QVector<SlipLine> out;
        for (const SlipLine &l : LoadSlipLines(m_db, dno)) {
            if (added.contains(l.id))
                out << l;
        }
        // In the order added, which is the order of their IDs within a kind.
        std::sort(out.begin(), out.end(),
                  [&](const SlipLine &a, const SlipLine &b) { return a.id < b.id; });
        return Out::success(out);
    });
}

// The slip is checked before the barcode, so a settled or missing slip is reported even for an
// empty barcode. A barcode that matches nothing is a success carrying nothing.
Result<std::optional<SlipLine>> SalesSlips::addByBarcode(const QString &dno, LineKind kind,
                                                         const QString &barcode,
                                                         const MemberSnapshot *member)
{
    using Out = Result<std::optional<SlipLine>>;
    // This first check takes no lock; addItems checks again under its lock.
    const Result<SlipState> state =
        reading<SlipState>([&] { return Result<SlipState>::success(slipState(m_db, dno, false)); });
    if (!state)
        return Out::refusedAs(state);
    if (*state == SlipState::Missing)
        return Out::refuse(missingSlipText());
    if (*state == SlipState::Settled)
        return Out::refuse(settledLineText());
    const QString code = barcode.trimmed();
    if (code.isEmpty())
        return Out::refuse(u"请输入条码"_s, u"barcode"_s);
    // Only an enabled item is sold by its barcode.
    const Result<QString> found = reading<QString>([&] {
        return Result<QString>::success(
            m_db.scalar(u"SELECT BM FROM %1 WHERE FZT = 1 AND FTM = ? ORDER BY ID LIMIT 1"_s.arg(
                            itemTable(kind)),
                        {code})
                .toString());
    });
    if (!found)
        return Out::refusedAs(found);
    // No enabled item has this barcode: nothing is added and there is no refusal.
    if (found->isEmpty())
        return Out::success(std::nullopt);
    const Result<QVector<SlipLine>> added =
        addItems(dno, kind, {*found}, member, LineSource::Barcode);
    if (!added)
        return Out::refusedAs(added);
    if (added->isEmpty())
        return Out::success(std::nullopt);
    return Out::success(added->first());
}

// Validates the edit before any database work: quantity at least 1, and neither price nor factor
// negative. Only the fields present in the edit are written. Totals are refreshed only when
// something was written, and a shortage of counted uses is reported either way rather than
// refused.
Result<LineChange> SalesSlips::updateLine(qint64 lineId, const LineEdit &edit,
                                          const MemberSnapshot *member)
{
    if (edit.quantity && *edit.quantity < 1)
        return Result<LineChange>::refuse(u"数量必须大于0"_s, u"CP_COU"_s);
    if (edit.price && edit.price->isNegative())
        return Result<LineChange>::refuse(u"单价不能小于0"_s, u"CP_JG"_s);
    if (edit.factor && edit.factor->micros() < 0)
        return Result<LineChange>::refuse(u"折扣不能小于0"_s, u"CP_YH"_s);
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<LineChange> {
        // The line's slip is looked up first, so the lock is taken on that slip's header.
        const QVariant dno = m_db.scalar(u"SELECT DNO FROM XS_CPS WHERE ID = ?"_s, {lineId});
        if (!dno.isValid())
            return Result<LineChange>::refuse(missingLineText());
        const Result<void> editable = lockUnsettled(m_db, dno.toString());
        if (!editable)
            return Result<LineChange>::refusedAs(editable);
        QStringList set;
        QVariantList values;
        if (edit.price) {
            set << u"CP_JG = ?"_s;
            values << edit.price->toDb();
        }
        if (edit.quantity) {
            set << u"CP_COU = ?"_s;
            values << *edit.quantity;
        }
        if (edit.factor) {
            set << u"CP_YH = ?"_s;
            values << edit.factor->toDb();
        }
        for (int i = 0; i < 3; ++i) {
            if (edit.employees[i]) {
                // Column names are built from the index, 1 to 3, never from input.
                set << u"TC_MAN%1 = ?"_s.arg(i + 1);
                values << *edit.employees[i];
            }
        }
        if (!set.isEmpty()) {
            values << lineId;
            m_db.change(u"UPDATE XS_CPS SET %1 WHERE ID = ?"_s.arg(set.join(u", "_s)), values);
            refreshTotals(m_db, dno.toString());
        }
        LineChange change;
        // A quantity raised past the member's uses is stored anyway; LineChange.shortage tells the
        // window about it.
        change.shortage = slipShortage(m_db, dno.toString(), member);
        return Result<LineChange>::success(change);
    });
}

Result<void> SalesSlips::removeLine(qint64 lineId)
{
    return TransactResult(m_db, u"删除失败：%1"_s, [&]() -> Result<void> {
        const QVariant dno = m_db.scalar(u"SELECT DNO FROM XS_CPS WHERE ID = ?"_s, {lineId});
        if (!dno.isValid())
            return Result<void>::refuse(missingLineText());
        const Result<void> editable = lockUnsettled(m_db, dno.toString());
        if (!editable)
            return editable;
        // A counted line's uses are free again: availability is counted
        // from the lines that remain.
        m_db.change(u"DELETE FROM XS_CPS WHERE ID = ?"_s, {lineId});
        refreshTotals(m_db, dno.toString());
        return Result<void>::success();
    });
}

Result<bool> SalesSlips::hasShortage(const QString &dno, const MemberSnapshot *member) const
{
    return reading<bool>([&] { return Result<bool>::success(slipShortage(m_db, dno, member)); });
}

// Clamped at 0, so a slip counting more uses than the member holds shows none left rather than a
// negative number: 3 remaining with 5 counted gives 0.
Result<qint64> SalesSlips::availableUses(const QString &dno, const MemberSnapshot &member,
                                         const QString &item) const
{
    return reading<qint64>([&] {
        return Result<qint64>::success(qMax<qint64>(
            0, RemainingUses(m_db, memberCodeOf(&member), item) - countedOnSlip(m_db, dno, item)));
    });
}

namespace {

// The window's edits and the sums of the lines, on an unsettled slip the
// caller has locked.
void writeEdits(Database &db, const HeaderEdits &edits)
{
    // The sums are recomputed from the lines while the reduction and amount due are taken as
    // typed, so M_YS need not equal M_HJ − M_YH.
    const SlipTotals t = LineTotals(LoadSlipLines(db, edits.dno));
    db.change(u"UPDATE XS_DAN SET M_FWS = ?, M_CPS = ?, M_HJ = ?, M_YH = ?, M_YS = ?, C_MK = ?, "
              "C_WK = ?, RU_MEMO = ?, M_SDNO = ? WHERE DNO = ? AND DSTATUS = ?"_s,
              {t.services.toDb(), t.products.toDb(), t.total().toDb(), edits.reduction.toDb(),
               edits.amountDue.toDb(), edits.maleGuests, edits.femaleGuests, edits.memo,
               edits.handNumber, edits.dno, SlipCode::Unsettled});
    // The walk-in's name and phone are stored in the same transaction.
    StoreWalkInCustomer(db, edits);
}

// The checks of holding a slip, in their order.
Result<void> holdable(Database &db, const QString &dno, const MemberSnapshot *member)
{
    // Locks only when called inside a transaction: hold takes the lock, while checkHold reads
    // without one.
    switch (slipState(db, dno, db.transactionDepth() > 0)) {
    case SlipState::Missing:
        return Result<void>::refuse(missingSlipText());
    case SlipState::Settled:
        return Result<void>::refuse(SalesSlips::settledLineText());
    case SlipState::Unsettled:
        break;
    }
    if (!db.scalar(u"SELECT 1 FROM XS_CPS WHERE DNO = ? LIMIT 1"_s, {dno}).isValid())
        return Result<void>::refuse(emptySlipText());
    // A shortage is refused here, unlike in updateLine, which only reports it.
    if (slipShortage(db, dno, member))
        return Result<void>::refuse(SalesSlips::shortageText());
    return Result<void>::success();
}

} // namespace

// Saves the window's edits without holding the slip: RU_DATE and RU_MAN stay as they are, so a
// slip that was never held stays out of the list.
Result<SlipHeader> SalesSlips::storeEdits(const HeaderEdits &edits)
{
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<SlipHeader> {
        const Result<void> editable = lockUnsettled(m_db, edits.dno);
        if (!editable)
            return Result<SlipHeader>::refusedAs(editable);
        writeEdits(m_db, edits);
        return headerResult(m_db, edits.dno);
    });
}

Result<SlipHeader> SalesSlips::hold(const HeaderEdits &edits, const MemberSnapshot *member,
                                    const QString &operatorName)
{
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<SlipHeader> {
        const Result<void> ok = holdable(m_db, edits.dno, member);
        if (!ok)
            return Result<SlipHeader>::refusedAs(ok);
        writeEdits(m_db, edits);
        // Setting RU_DATE to today makes the slip show up in listQuery and stops cancel from
        // dropping it.
        m_db.change(u"UPDATE XS_DAN SET RU_MAN = ?, RU_DATE = ? WHERE DNO = ? AND DSTATUS = ?"_s,
                    {operatorName, dayText(m_clock.today()), edits.dno, SlipCode::Unsettled});
        return headerResult(m_db, edits.dno);
    });
}

// Runs the same checks as hold without writing anything; database errors become refusals.
Result<void> SalesSlips::checkHold(const QString &dno, const MemberSnapshot *member) const
{
    try {
        return holdable(m_db, dno, member);
    } catch (const DbError &e) {
        return Result<void>::refuse(e.message());
    }
}

// A missing slip returns false without asking, and a settled one is refused. Otherwise the user is
// asked, and the state is checked again under the lock afterwards.
Result<bool> SalesSlips::remove(const QString &dno, Interaction &ui)
{
    const Result<SlipState> state =
        reading<SlipState>([&] { return Result<SlipState>::success(slipState(m_db, dno, false)); });
    if (!state)
        return Result<bool>::refusedAs(state);
    if (*state == SlipState::Missing)
        return Result<bool>::success(false);
    if (*state == SlipState::Settled)
        return Result<bool>::refuse(deleteSettledText());
    if (!ui.ask(deleteQuestion()))
        return Result<bool>::success(false);
    return TransactResult(m_db, u"删除失败：%1"_s, [&]() -> Result<bool> {
        // Settled by another desk while the question was open: it stays.
        switch (slipState(m_db, dno, true)) {
        case SlipState::Missing:
            return Result<bool>::success(false);
        case SlipState::Settled:
            return Result<bool>::refuse(deleteSettledText());
        case SlipState::Unsettled:
            break;
        }
        m_db.change(u"DELETE FROM XS_CPS WHERE DNO = ?"_s, {dno});
        // Any deleted count other than 1 is refused, which rolls back the line delete too.
        if (m_db.change(u"DELETE FROM XS_DAN WHERE DNO = ? AND DSTATUS = ?"_s,
                        {dno, SlipCode::Unsettled}) != 1)
            return Result<bool>::refuse(deleteSettledText());
        return Result<bool>::success(true);
    });
}

// Lists a member's counted items from BASE_KH_JC with each service's name, in ID order; an item
// whose service no longer exists gets a null name.
Result<Table> SalesSlips::countedItems(const QString &memberCode) const
{
    return reading<Table>([&] {
        return Result<Table>::success(
            m_db.table(u"SELECT J.JCXM, F.NAME AS JCXM_C, J.JG, J.YC FROM BASE_KH_JC J "
                       "LEFT JOIN BASE_FW F ON F.BM = J.JCXM WHERE J.BM = ? ORDER BY J.ID"_s,
                       {memberCode}));
    });
}

QString SalesSlips::settledLineText()
{
    return u"对应单据已结算，不能操作"_s;
}

QString SalesSlips::shortageText()
{
    return u"计次余额不足，请重新输入！"_s;
}

QString SalesSlips::holdQuestion()
{
    return u"是否进行此单据结算"_s;
}

} // namespace velora
