/*
 * Turns amounts into points with integer arithmetic only, truncating toward zero.
 */
#include "core/money/points.h"

#include <limits>
#include <stdexcept>

namespace velora {

qint64 PointsEarned(Money amount, Rate percentRate)
{
    // fen × micro-percent over fen per yuan × percent × micros per unit.
    constexpr __int128 kDivisor = __int128(100) * 100 * Rate::kMicrosPerUnit;
    // For 29 fen at 10000 % (10^10 micros), 29 × 10^10 divided by 10^10 is exactly 29.
    const __int128 points = __int128(amount.fen()) * percentRate.micros() / kDivisor;
    if (points > std::numeric_limits<qint64>::max() || points < std::numeric_limits<qint64>::min())
        throw std::overflow_error("points out of range");
    return qint64(points);
}

qint64 PointsPerUnit(Money amount, Money yuanPerPoint)
{
    // Checked here because wholeUnits throws on a unit that is not positive.
    if (yuanPerPoint.fen() <= 0)
        return 0;
    return amount.wholeUnits(yuanPerPoint);
}

} // namespace velora
