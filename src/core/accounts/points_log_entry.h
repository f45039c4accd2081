#pragma once

#include "core/money/money.h"

#include <QString>

namespace velora {

// One points redemption for JF_LOG: a gift (giftCount 1) or cash (giftCount 0).
// The member's code, name and points after the redemption come from the
// member row when the row is written, so the points move goes first.
struct PointsLogEntry
{
    QString cardNo;
    qint64 pointsSpent = 0; // DJF
    qint64 giftId = 0;      // LPID, 0 for cash
    QString giftName;       // LPNAME
    int giftCount = 0;      // LPCOU: 1 a gift, 0 cash
    Money cashPaid;         // FX
    QString operatorName;   // OPT_MAN
};

} // namespace velora
