#pragma once

#include "core/base/result.h"
#include "core/db/database.h"
#include "core/money/money.h"

#include <QString>

namespace velora {

class ChipCardReader;
class Clock;
class Interaction;
struct AppConfig;

// What a reversal gave back, for the window to show.
struct ReversalDone
{
    QString dno;
    Money balanceAfter;
    qint64 pointsAfter = 0;
    qint64 usesAfter = 0;
};

// "撤单": a settled slip back to unsettled, giving back exactly what its
// settlement applied, as one transaction: the status change "WHERE DSTATUS =
// '1002'" with its row count checked, the card payment M_HY back onto the
// balance, the points earned X_JF taken off and the points spent M_JF given
// back (as stored on the slip, whatever SY_JF_M says today), the spending
// M_YS taken off, the counted uses of the counted lines given back, and the
// products back into stock; with a chip reader the card last, checked to be
// the slip's and written with the figures as stored. The payment columns
// keep their values until the slip is settled again. The administrator
// prompt before it is the window's.
class SlipReversal
{
public:
    // `reader` may be null: no card is read or written.
    SlipReversal(Database &db, const Clock &clock, const AppConfig &config,
                 ChipCardReader *reader = nullptr);

    // Refusals, in order: "单据未结算" for an unsettled slip; with a chip
    // reader "异店卡不能撤单！" for another shop's card and
    // "IC卡号与结算卡号不是同一张卡，请确认后重试" for another card on it.
    Result<ReversalDone> reverse(const QString &dno, Interaction &ui);

    static QString unsettledText();     // "单据未结算"
    static QString otherShopCardText(); // "异店卡不能撤单！"

private:
    Database &m_db;
    const Clock &m_clock;
    const AppConfig &m_config;
    ChipCardReader *m_reader;
};

} // namespace velora
