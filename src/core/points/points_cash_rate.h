#pragma once

#include "core/money/money.h"

#include <QString>

#include <optional>

namespace velora {

class Database;

// What points are worth in cash: the setting SY_JF_M, yuan paid for 100
// points. Cash is paid out in whole yuan, and only for a whole number of
// points: at 5 yuan per 100 points a yuan costs 20 points; at 3 yuan only
// multiples of 3 yuan can be paid (100 points each).
class PointsCashRate
{
public:
    // SY_JF_M as read from the shop's settings; nothing when it is empty,
    // 0, negative or no amount: points are then not paid out at all.
    static std::optional<PointsCashRate> fromSettings(Database &db);
    static std::optional<PointsCashRate> fromText(const QString &setting);

    Money yuanPer100Points() const { return m_per100; }

    // The smallest payout in whole yuan that costs whole points, and its points.
    qint64 yuanStep() const { return m_yuanStep; }
    qint64 pointsStep() const { return m_pointsStep; }
    // The points a payout of `yuan` costs; nothing when they are not whole.
    std::optional<qint64> pointsFor(qint64 yuan) const;
    // The largest payout in whole yuan that `points` can pay for.
    qint64 largestPayout(qint64 points) const;

private:
    explicit PointsCashRate(Money per100);

    Money m_per100;
    qint64 m_yuanStep = 1;
    qint64 m_pointsStep = 1;
};

} // namespace velora
