#pragma once

#include "core/base/result.h"
#include "core/cashier/sales_slip.h"
#include "core/db/database.h"

#include <optional>
#include <QString>
#include <QVector>

namespace velora {

class MemberLedger;

// What settlement and its reversal both do to a stored slip, inside the
// caller's transaction: read it, check and move the counted uses of its
// counted lines, and move the stock of its product lines. Reversal runs
// the same moves the other way, so that it gives back exactly what was taken.

// The slip's header as stored; with `lock` its row is held against other
// desks until commit (PostgreSQL). Nothing when there is no such slip.
std::optional<SlipHeader> LoadSlipHeader(Database &db, const QString &dno, bool lock);
// The slip's lines, services then products, each in the order added, with
// the names of their items, units and employees.
QVector<SlipLine> LoadSlipLines(Database &db, const QString &dno);
// M_FWS and M_CPS of the lines: a counted service line counts 0.
SlipTotals LineTotals(const QVector<SlipLine> &lines);

// The member's remaining uses of a counted item as stored now: its BASE_KH_JC
// row, or for an item only in one of the four older card slots, that slot's
// count; 0 without a member of this shop.
qint64 RemainingUses(Database &db, const QString &memberCode, const QString &item);

// Whether a counted item of the lines needs more uses than the member has:
// an item's uses are its BASE_KH_JC row, or for an item the member has only
// in one of the four older card slots, that slot's count; a counted line of
// quantity below 1 is wrong as well. Without a member (walk-in, another
// shop's card) any counted line is short.
bool CountedUsesShort(Database &db, const QString &memberCode, const QVector<SlipLine> &lines);

// Takes (direction -1) or gives back (+1) the uses of every counted line:
// an item's uses together with the member's KYC, or a slot's count alone.
Result<void> MoveCountedUses(Database &db, MemberLedger &ledger, const QString &memberCode,
                             const QVector<SlipLine> &lines, int direction);

// "顾客姓名" and "电话" of the edits onto an unsettled walk-in slip (no card
// attached); a member's slip keeps the member's.
void StoreWalkInCustomer(Database &db, const HeaderEdits &edits);

// FKC of every product line's product moves by direction × quantity, one
// statement per line.
void MoveStock(Database &db, const QVector<SlipLine> &lines, int direction);

} // namespace velora
