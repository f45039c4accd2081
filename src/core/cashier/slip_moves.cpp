#include "core/cashier/slip_moves.h"

#include "core/accounts/member_ledger.h"
#include "core/base/date_time.h"
#include "core/db/sql_dialect.h"
#include "core/money/line_totals.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

QString text(const Record &r, const QString &column)
{
    return r.value(column).toString().trimmed();
}

qint64 count(const Record &r, const QString &column)
{
    return qRound64(r.value(column).toDouble());
}

// Where a counted item's uses are kept for one member.
struct UsesPlace
{
    bool item = false; // a BASE_KH_JC row
    int slot = 0;      // 1..4: one of the older card slots; 0: none
    qint64 left = 0;
};

UsesPlace placeOf(Database &db, const QString &memberCode, const Record &member,
                  const QString &item)
{
    UsesPlace place;
    const QVariant uses =
        db.scalar(u"SELECT YC FROM BASE_KH_JC WHERE BM = ? AND JCXM = ?"_s, {memberCode, item});
    if (uses.isValid()) {
        place.item = true;
        place.left = qRound64(uses.toDouble());
        return place;
    }
    for (int slot = 1; slot <= 4; ++slot) {
        if (text(member, u"KJCXM%1"_s.arg(slot)) == item) {
            place.slot = slot;
            place.left = count(member, u"KJCXMC%1"_s.arg(slot));
            break;
        }
    }
    return place;
}

Record slotsOf(Database &db, const QString &memberCode)
{
    return db.row(u"SELECT KJCXM1, KJCXM2, KJCXM3, KJCXM4, KJCXMC1, KJCXMC2, KJCXMC3, KJCXMC4 "
                  "FROM BASE_KH WHERE BM = ?"_s,
                  {memberCode});
}

// The quantity of every counted item on the lines, in the order first met.
QVector<std::pair<QString, qint64>> countedItems(const QVector<SlipLine> &lines)
{
    QVector<std::pair<QString, qint64>> items;
    QHash<QString, int> at;
    for (const SlipLine &line : lines) {
        if (line.kind != LineKind::Service || !line.counted)
            continue;
        const auto found = at.constFind(line.BM);
        if (found == at.constEnd()) {
            at.insert(line.BM, static_cast<int>(items.size()));
            items.push_back({line.BM, line.quantity});
        } else {
            items[*found].second += line.quantity;
        }
    }
    return items;
}

} // namespace

std::optional<SlipHeader> LoadSlipHeader(Database &db, const QString &dno, bool lock)
{
    const Record r =
        db.row(u"SELECT ID, DNO, DSTATUS, KH_TYPE, KH_ID, CARDNO, KH_NAME, KH_SEX, KH_TEL, "
               "JS_TYPE, KH_QK, C_MK, C_WK, M_FWS, M_CPS, M_HJ, M_YH, M_YS, M_XJ, M_HY, M_XY, "
               "M_DJ, M_DX, M_KQ, M_MD, M_ZL, M_JF, X_JF, RU_MEMO, M_SDNO, RU_MAN, RU_DATE "
               "FROM XS_DAN WHERE DNO = ?"_s +
                   (lock ? SqlDialect::forUpdate(db.engine()) : QString()),
               {dno});
    if (r.isEmpty())
        return std::nullopt;
    SlipHeader h;
    h.id = r.value(u"ID"_s).toLongLong();
    h.DNO = r.value(u"DNO"_s).toString();
    h.DSTATUS = text(r, u"DSTATUS"_s);
    h.KH_TYPE = text(r, u"KH_TYPE"_s);
    h.KH_ID = text(r, u"KH_ID"_s);
    h.CARDNO = text(r, u"CARDNO"_s);
    h.KH_NAME = r.value(u"KH_NAME"_s).toString();
    h.KH_SEX = text(r, u"KH_SEX"_s);
    h.KH_TEL = r.value(u"KH_TEL"_s).toString();
    h.JS_TYPE = text(r, u"JS_TYPE"_s);
    h.KH_QK = r.value(u"KH_QK"_s).toInt();
    h.C_MK = r.value(u"C_MK"_s).toInt();
    h.C_WK = r.value(u"C_WK"_s).toInt();
    const auto money = [&r](const QString &column) { return Money::fromDb(r.value(column)); };
    h.M_FWS = money(u"M_FWS"_s);
    h.M_CPS = money(u"M_CPS"_s);
    h.M_HJ = money(u"M_HJ"_s);
    h.M_YH = money(u"M_YH"_s);
    h.M_YS = money(u"M_YS"_s);
    h.M_XJ = money(u"M_XJ"_s);
    h.M_HY = money(u"M_HY"_s);
    h.M_XY = money(u"M_XY"_s);
    h.M_DJ = money(u"M_DJ"_s);
    h.M_DX = money(u"M_DX"_s);
    h.M_KQ = money(u"M_KQ"_s);
    h.M_MD = money(u"M_MD"_s);
    h.M_ZL = money(u"M_ZL"_s);
    h.M_JF = count(r, u"M_JF"_s);
    h.X_JF = count(r, u"X_JF"_s);
    h.RU_MEMO = r.value(u"RU_MEMO"_s).toString();
    h.M_SDNO = r.value(u"M_SDNO"_s).toString();
    h.RU_MAN = r.value(u"RU_MAN"_s).toString();
    h.RU_DATE = DateTimeText::dateFromDb(r.value(u"RU_DATE"_s));
    return h;
}

QVector<SlipLine> LoadSlipLines(Database &db, const QString &dno)
{
    QVector<SlipLine> lines;
    const Table rows = db.table(u"SELECT ID, CP_LB, BM, CP_DW, CP_JG, CP_COU, CP_YH, JCXF, "
                                "TC_MAN1, TC_MAN2, TC_MAN3 FROM XS_CPS WHERE DNO = ? "
                                "ORDER BY CASE WHEN CP_LB = '1002' THEN 1 ELSE 0 END, ID"_s,
                                {dno});
    for (const Record &r : rows) {
        SlipLine line;
        line.id = r.value(u"ID"_s).toLongLong();
        line.DNO = dno;
        line.kind =
            text(r, u"CP_LB"_s) == SlipCode::ProductLine ? LineKind::Product : LineKind::Service;
        line.BM = text(r, u"BM"_s);
        line.unit = text(r, u"CP_DW"_s);
        line.price = Money::fromDb(r.value(u"CP_JG"_s));
        line.quantity = count(r, u"CP_COU"_s);
        line.factor = Rate::fromDb(r.value(u"CP_YH"_s));
        line.counted = line.kind == LineKind::Service && text(r, u"JCXF"_s) == u"1";
        for (int i = 0; i < 3; ++i)
            line.employees.at(i) = text(r, u"TC_MAN%1"_s.arg(i + 1));
        lines.push_back(line);
    }
    return lines;
}

SlipTotals LineTotals(const QVector<SlipLine> &lines)
{
    SlipTotals totals;
    for (const SlipLine &line : lines) {
        if (line.kind == LineKind::Service)
            totals.services += ServiceLineTotal(line.quantity, line.price, line.factor,
                                                line.counted ? u"1"_s : u"0"_s);
        else
            totals.products += SalesLineTotal(line.quantity, line.price, line.factor);
    }
    return totals;
}

bool CountedUsesShort(Database &db, const QString &memberCode, const QVector<SlipLine> &lines)
{
    const QVector<std::pair<QString, qint64>> items = countedItems(lines);
    if (items.isEmpty())
        return false;
    if (memberCode.isEmpty() || memberCode == SlipCode::OtherShopMemberCode)
        return true;
    for (const SlipLine &line : lines) {
        if (line.counted && line.quantity < 1)
            return true;
    }
    const Record member = slotsOf(db, memberCode);
    if (member.isEmpty())
        return true;
    for (const auto &[item, needed] : items) {
        if (placeOf(db, memberCode, member, item).left < needed)
            return true;
    }
    return false;
}

Result<void> MoveCountedUses(Database &db, MemberLedger &ledger, const QString &memberCode,
                             const QVector<SlipLine> &lines, int direction)
{
    const QVector<std::pair<QString, qint64>> items = countedItems(lines);
    if (items.isEmpty())
        return Result<void>::success();
    const Record member = slotsOf(db, memberCode);
    for (const auto &[item, quantity] : items) {
        const UsesPlace place = placeOf(db, memberCode, member, item);
        const qint64 uses = direction * quantity;
        Result<void> moved = Result<void>::success();
        if (place.slot != 0) {
            // The older slots are outside the member's KYC.
            moved = ledger.moveSlotUses(memberCode, place.slot, uses);
        } else {
            // An item deleted since settlement is made again by its uses.
            moved = ledger.moveItemUses(memberCode, item, uses);
            if (moved)
                moved = ledger.moveUses(memberCode, uses);
        }
        if (!moved)
            return moved;
    }
    return Result<void>::success();
}

void MoveStock(Database &db, const QVector<SlipLine> &lines, int direction)
{
    for (const SlipLine &line : lines) {
        if (line.kind != LineKind::Product)
            continue;
        db.change(u"UPDATE BASE_CP SET FKC = COALESCE(FKC, 0) + ? WHERE BM = ?"_s,
                  {direction * line.quantity, line.BM});
    }
}

void StoreWalkInCustomer(Database &db, const HeaderEdits &edits)
{
    if (edits.customerName)
        db.change(u"UPDATE XS_DAN SET KH_NAME = ? WHERE DNO = ? AND DSTATUS = ? AND "
                  "COALESCE(CARDNO, '') = ''"_s,
                  {edits.customerName->trimmed(), edits.dno, SlipCode::Unsettled});
    if (edits.phone)
        db.change(u"UPDATE XS_DAN SET KH_TEL = ? WHERE DNO = ? AND DSTATUS = ? AND "
                  "COALESCE(CARDNO, '') = ''"_s,
                  {edits.phone->trimmed(), edits.dno, SlipCode::Unsettled});
}

} // namespace velora
