/*
 * Turns SY_JF_M, yuan per 100 points, into the smallest whole-yuan payout and its whole-points
 * cost by reducing fen/10000 by their greatest common divisor, then answers payout questions in
 * those steps.
 */
#include "core/points/points_cash_rate.h"

#include "core/settings/shop_settings.h"

#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// 100 points in fen per yuan: a payout of y yuan costs y * 10000 / fen points.
constexpr qint64 kScale = 100 * 100;

} // namespace

PointsCashRate::PointsCashRate(Money per100) : m_per100(per100)
{
    const qint64 fen = per100.fen();
    // Examples: 5 yuan (500 fen) has gcd 500, giving steps of 1 yuan per 20 points. 3 yuan (300
    // fen) has gcd 100, giving 3 yuan per 100 points. 0.5 yuan (50 fen) gives 1 yuan per 200
    // points.
    const qint64 common = std::gcd(kScale, fen);
    m_yuanStep = fen / common;
    m_pointsStep = kScale / common;
}

std::optional<PointsCashRate> PointsCashRate::fromText(const QString &setting)
{
    const std::optional<Money> per100 = Money::parse(setting);
    // A rate of zero would give gcd 10000 and a yuanStep of 0, which pointsFor would then divide
    // by.
    if (!per100 || per100->isNegative() || per100->isZero())
        return std::nullopt;
    return PointsCashRate(*per100);
}

std::optional<PointsCashRate> PointsCashRate::fromSettings(Database &db)
{
    return fromText(GetSetting(db, u"SY_JF_M"_s));
}

std::optional<qint64> PointsCashRate::pointsFor(qint64 yuan) const
{
    // Example: at 3 yuan per 100 points, 7 yuan is not a multiple of the step and is refused,
    // while 9 yuan costs 300 points.
    if (yuan % m_yuanStep != 0)
        return std::nullopt;
    return yuan / m_yuanStep * m_pointsStep;
}

qint64 PointsCashRate::largestPayout(qint64 points) const
{
    if (points <= 0)
        return 0;
    // Points round down to whole steps: 250 points at 3 yuan per 100 points pay 2 steps, that is 6
    // yuan.
    return points / m_pointsStep * m_yuanStep;
}

} // namespace velora
