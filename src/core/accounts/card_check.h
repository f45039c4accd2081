#pragma once

#include "core/accounts/member.h"
#include "core/base/result.h"
#include "core/db/database.h"
#include "core/money/money.h"

#include <QString>

namespace velora {

class Clock;

// What a chip card said: its number, balance and points. Only a complete,
// well-formed read becomes one (the reader refuses the rest).
struct CardReading
{
    QString cardNo;
    Money balance;
    qint64 points = 0;
};

// A card read at the desk, held against the member it belongs to. The
// database is the master of an own-shop card: the card only identifies the
// member, and when its balance or points differ from the database the user is
// shown both and says which is right. Taking the card's values is a
// correction written through the ledger with its card log row (code 12);
// taking the database's means writing the card again, which is the caller's
// (it owns the reader).
class CardCheck
{
public:
    CardCheck(Database &db, const Clock &clock) : m_db(db), m_clock(clock) {}

    struct Comparison
    {
        Member member;
        CardReading card;
        bool balanceDiffers() const { return card.balance != member.KYE; }
        bool pointsDiffer() const { return card.points != member.KJF; }
        bool agrees() const { return !balanceDiffers() && !pointsDiffer(); }
    };

    // The member holding the card's number, "此会员不存在" when none does.
    Result<Comparison> compare(const CardReading &card) const;

    // The question shown when the two differ: both figures side by side;
    // Yes takes the card's values, No keeps the database's.
    static QString differenceQuestion(const Comparison &comparison);

    // Sets the member's balance and points to the card's, as one operation:
    // the member is re-read under its lock and moved by the difference from
    // what the database holds now, and a code 12 row records it. A member
    // whose card changed hands or whose figures already agree is left alone.
    Result<void> takeCardValues(const CardReading &card, const QString &operatorName);

private:
    Database &m_db;
    const Clock &m_clock;
};

} // namespace velora
