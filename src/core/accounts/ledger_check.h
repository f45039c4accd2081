#pragma once

#include "core/db/database.h"
#include "core/money/money.h"

#include <QString>
#include <QVector>

#include <optional>

namespace velora {

// Does a member's stored balance follow from what was recorded about it?
//
// Stored value (KYE) is recomputed. Every credit and debit of it is written
// down somewhere: the card log holds the opening deposit (1), deposits (4) and
// transfers in (8) and out (9) and the corrections taken from a chip card (12)
// with their amount in KCK; card payments at the
// cashier are not in the card log but on the member's settled slips (XS_DAN
// M_HY; a reversed slip is open again and drops out). So
//   KYE = KCK of 1, 4, 8, 12  -  KCK of 9  -  M_HY of settled slips.
// A card issue does not reset this sum: value that vanishes when a card is
// issued again is reported, not hidden. A cancellation (3) ends the history
// of its member code, so a code given again later starts afresh.
// Not checkable, so left unchecked: members with no card issue in the log
// (cards made in batch, members read from a spreadsheet).
//
// Remaining uses (KYC) cannot be recomputed from the log (it records no use
// counts), but issuing, deposits and settlement all keep KYC equal to the sum
// of the member's counted items, which the ledger also writes; that is what
// is checked. Left unchecked: cards whose uses live only in the older four
// slots (KJCXMC1..4), which no log or item row follows.
//
// Points (KJF) are recomputed too. The first card issue row holds the points
// the member had then, opening points included (its KJF); every later move
// is a JF_LOG row of the member (KH_ID) with the points taken off in DJF:
// redemptions (an undone one is deleted with its row) and, negative, what
// MemberLedger::movePointsLogged put on or took off (deposit points, a chip
// card's points taken, changes by hand, spending turned into points). Points
// earned at the cashier are the settled slips' X_JF, and points spent there
// on paying part of a slip are their M_JF. So
//   KJF = KJF of the first issue row  -  DJF of JF_LOG rows since
//         +  X_JF  -  M_JF of settled slips.
// JF_LOG rows carry a time, not a place in the card log: a row counts from
// the second of the first issue on. Left unchecked: members without a card
// issue in the log, as for the balance.
//
// Spending (XFSUM) is reported as stored and not checked.
struct LedgerCheck
{
    QString memberCode;
    QString cardNo;
    QString name;

    Money balance;
    std::optional<Money> expectedBalance;
    qint64 uses = 0;
    std::optional<qint64> expectedUses;
    qint64 points = 0;
    std::optional<qint64> expectedPoints;
    Money spending;

    bool balanceAgrees() const { return !expectedBalance || *expectedBalance == balance; }
    bool usesAgree() const { return !expectedUses || *expectedUses == uses; }
    bool pointsAgree() const { return !expectedPoints || *expectedPoints == points; }
    bool agrees() const { return balanceAgrees() && usesAgree() && pointsAgree(); }
};

// The member holding cardNo; nullopt when no member holds it.
std::optional<LedgerCheck> CheckMemberLedger(Database &db, const QString &cardNo);
// Every member whose checked figures disagree, by member code.
QVector<LedgerCheck> FindLedgerDisagreements(Database &db);

} // namespace velora
