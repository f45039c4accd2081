/*
 * Loads a slip's header and lines and applies their side effects on counted uses, product stock
 * and walk-in details. A member's uses for a counted item live either in a BASE_KH_JC row or in
 * one of four KJCXM/KJCXMC slot pairs on BASE_KH. placeOf looks in the item table first and then
 * in the slots, and both CountedUsesShort and MoveCountedUses use it after countedItems has merged
 * the lines by item. The move functions take a direction that multiplies each quantity, so -1
 * subtracts. No function here opens a transaction; callers such as settle() run them inside
 * theirs.
 */
#include "core/cashier/slip_moves.h"

#include "core/accounts/member_ledger.h"
#include "core/base/date_time.h"
#include "core/db/sql_dialect.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Trimmed, so codes padded by fixed-width columns compare equal.
QString text(const Record &r, const QString &column)
{
    return r.value(column).toString().trimmed();
}

// Counts stored as numbers are rounded to the nearest whole. A null reads as 0.
qint64 count(const Record &r, const QString &column)
{
    return qRound64(r.value(column).toDouble());
}

// Where a counted item's uses are kept for one member.
struct UsesPlace
{
    // Set when the item has its own row, which wins over any slot.
    bool item = false; // a BASE_KH_JC row
    int slot = 0;      // 1..4: one of the older card slots; 0: none
    qint64 left = 0;
};

// If neither place holds the item, the place has no item row, slot 0 and zero uses left, so any
// need for that item is short.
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
        // The first slot naming the item is used.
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
    // Worked case: lines A×2, B×1, A×3 give [(A,5), (B,1)]. Product lines and services that are
    // not counted are skipped.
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

// With lock set, FOR UPDATE is appended, holding the slip row until the caller's transaction ends.
// An unknown DNO gives nullopt.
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
    // Codes are trimmed. Name, phone, memo, hand number and operator are kept as stored.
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
    // The names go with the lines: the grids show them, the receipt prints them.
    const Table rows =
        db.table(u"SELECT X.ID, X.DNO, X.CP_LB, X.BM, X.CP_DW, X.CP_JG, X.CP_COU, X.CP_YH, X.JCXF, "
                 "X.TC_MAN1, X.TC_MAN2, X.TC_MAN3, "
                 "CASE WHEN X.CP_LB = '1001' THEN (SELECT NAME FROM BASE_FW WHERE BM = X.BM) "
                 "ELSE (SELECT NAME FROM BASE_CP WHERE BM = X.BM) END AS CP_NAME, "
                 "(SELECT NAME FROM BASE_DICT WHERE DLB = 3 AND BM = X.CP_DW) AS CP_DW_C, "
                 "(SELECT NAME FROM BASE_YG WHERE BM = X.TC_MAN1) AS TC_MAN1_C, "
                 "(SELECT NAME FROM BASE_YG WHERE BM = X.TC_MAN2) AS TC_MAN2_C, "
                 "(SELECT NAME FROM BASE_YG WHERE BM = X.TC_MAN3) AS TC_MAN3_C "
                 "FROM XS_CPS X WHERE X.DNO = ? "
                 "ORDER BY CASE WHEN X.CP_LB = '1002' THEN 1 ELSE 0 END, X.ID"_s,
                 {dno});
    QVector<SlipLine> lines;
    lines.reserve(rows.rowCount());
    for (const Record &r : rows) {
        SlipLine line;
        line.id = r.value(u"ID"_s).toLongLong();
        line.DNO = r.value(u"DNO"_s).toString();
        line.kind =
            text(r, u"CP_LB"_s) == SlipCode::ProductLine ? LineKind::Product : LineKind::Service;
        line.BM = text(r, u"BM"_s);
        line.name = r.value(u"CP_NAME"_s).toString();
        line.unit = text(r, u"CP_DW"_s);
        line.unitName = r.value(u"CP_DW_C"_s).toString();
        line.price = Money::fromDb(r.value(u"CP_JG"_s));
        line.quantity = count(r, u"CP_COU"_s);
        // A missing factor counts as 0, as the line total has always read it.
        line.factor = Rate::fromDb(r.value(u"CP_YH"_s));
        // Only service lines with JCXF "1" are counted. A product line never is.
        line.counted = line.kind == LineKind::Service && text(r, u"JCXF"_s) == u"1";
        // Three commission employees per line, with their codes trimmed and names kept raw.
        for (int i = 0; i < 3; ++i) {
            line.employees.at(i) = text(r, u"TC_MAN%1"_s.arg(i + 1));
            line.employeeNames.at(i) = r.value(u"TC_MAN%1_C"_s.arg(i + 1)).toString();
        }
        lines.push_back(line);
    }
    return lines;
}

SlipTotals LineTotals(const QVector<SlipLine> &lines)
{
    SlipTotals totals;
    // Each line's total goes to services or products by its kind.
    for (const SlipLine &line : lines)
        (line.kind == LineKind::Service ? totals.services : totals.products) += line.total();
    return totals;
}

qint64 RemainingUses(Database &db, const QString &memberCode, const QString &item)
{
    // An empty code, another shop's card or an empty item has no uses here.
    if (memberCode.isEmpty() || memberCode == SlipCode::OtherShopMemberCode || item.isEmpty())
        return 0;
    const Record member = slotsOf(db, memberCode);
    return member.isEmpty() ? 0 : placeOf(db, memberCode, member, item).left;
}

bool CountedUsesShort(Database &db, const QString &memberCode, const QVector<SlipLine> &lines)
{
    const QVector<std::pair<QString, qint64>> items = countedItems(lines);
    if (items.isEmpty())
        return false;
    // Counted lines with no member of this shop are always short.
    if (memberCode.isEmpty() || memberCode == SlipCode::OtherShopMemberCode)
        return true;
    for (const SlipLine &line : lines) {
        // A counted line with a quantity below 1 is treated as short, whatever the member holds.
        if (line.counted && line.quantity < 1)
            return true;
    }
    const Record member = slotsOf(db, memberCode);
    if (member.isEmpty())
        return true;
    // The merged quantity is compared. 4 uses left against lines of 2 and 3 (5 needed) is short.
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
    // If the member row is missing, the record is empty and placeOf can find only item rows.
    const Record member = slotsOf(db, memberCode);
    for (const auto &[item, quantity] : items) {
        const UsesPlace place = placeOf(db, memberCode, member, item);
        const qint64 uses = direction * quantity;
        Result<void> moved = Result<void>::success();
        // Slot uses move alone. Item uses also move the member's KYC total, through moveUses.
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
        // COALESCE treats a null stock as 0. Direction -1 times the quantity takes stock off.
        db.change(u"UPDATE BASE_CP SET FKC = COALESCE(FKC, 0) + ? WHERE BM = ?"_s,
                  {direction * line.quantity, line.BM});
    }
}

void StoreWalkInCustomer(Database &db, const HeaderEdits &edits)
{
    // Each field is written only when edited. The conditions limit the change to an unsettled slip
    // without a card number.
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
