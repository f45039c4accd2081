#pragma once

#include "core/base/result.h"
#include "core/db/database.h"

#include <QString>

#include <optional>

namespace velora {

class ChipCardReader;
class Clock;

// Points set or cleared by hand ("积分修改", "清零", "全部清零"), behind the
// administrator prompt the window shows first. Each is one transaction
// through the ledger, which records the points moved in JF_LOG ("积分调整",
// "积分清零") under the operator's name.
class PointsAdjustment
{
public:
    PointsAdjustment(Database &db, const Clock &clock, QString operatorName)
        : m_db(db), m_clock(clock), m_operatorName(std::move(operatorName))
    {
    }

    // Points on a chip card are the card's to carry: with a reader
    // configured the window does not open ("IC卡不能修改积分…").
    static Result<void> checkOpen(const ChipCardReader *reader);

    // The member's points now, for the dialog "积分修改"; nothing when the
    // member is gone.
    std::optional<qint64> points(const QString &memberCode) const;

    // "确定" of "积分修改": the member's points become the typed whole
    // number. `shownPoints` is what the dialog showed: when another desk has
    // moved the points since, nothing is stored and the user is told the
    // points as they now are, so that an exchange made meanwhile is never
    // undone by a value typed over an older one. The points stored.
    Result<qint64> setPoints(const QString &memberCode, qint64 shownPoints, const QString &typed);
    // "清零" of one member.
    Result<void> clear(const QString &memberCode);
    // "全部清零": every member's points, listed or not. How many members held
    // points.
    Result<qint64> clearAll();

private:
    Database &m_db;
    const Clock &m_clock;
    QString m_operatorName;
};

} // namespace velora
