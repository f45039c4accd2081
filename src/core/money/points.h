#pragma once

#include "core/money/money.h"
#include "core/money/rate.h"

namespace velora {

// Points for an amount at a rate in percent (1.5 means 1.5 %), truncated toward
// zero with integers only: 0.29 yuan at 10000 % is 29 points, never 28.
qint64 PointsEarned(Money amount, Rate percentRate);
// One point per whole yuanPerPoint in the amount, truncated toward zero; 0 when
// yuanPerPoint is not positive (the rule is switched off).
qint64 PointsPerUnit(Money amount, Money yuanPerPoint);

} // namespace velora
