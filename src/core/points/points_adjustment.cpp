/*
 * Sets or clears member points (BASE_KH.KJF) by hand. Each change runs inside one Database
 * transaction through MemberLedger, and a DbError becomes a refusal. setPoints locks the member
 * row and compares its points with what the dialog showed before moving the difference. checkOpen
 * is a static gate, independent of any instance.
 */
#include "core/points/points_adjustment.h"

#include "core/accounts/member_ledger.h"
#include "core/cards/chip_card_reader.h"
#include "core/db/sql_dialect.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

const QString kNoMember = u"此会员不存在"_s;

} // namespace

Result<void> PointsAdjustment::checkOpen(const ChipCardReader *reader)
{
    // No reader, or a reader without a chip reader, lets the window open.
    if (reader && reader->hasChipReader())
        return Result<void>::refuse(u"IC卡不能修改积分，若一定要修改请使用IC卡初始化功能。"_s);
    return Result<void>::success();
}

std::optional<qint64> PointsAdjustment::points(const QString &memberCode) const
{
    // COALESCE makes a null KJF read as 0, so the value is invalid only when no member has this
    // code.
    const QVariant v =
        m_db.scalar(u"SELECT COALESCE(KJF, 0) FROM BASE_KH WHERE BM = ?"_s, {memberCode});
    if (!v.isValid())
        return std::nullopt;
    // Points are held in a REAL column, so they are rounded back to whole numbers.
    return qRound64(v.toDouble());
}

Result<qint64> PointsAdjustment::setPoints(const QString &memberCode, qint64 shownPoints,
                                           const QString &typed)
{
    bool whole = false;
    // Empty text, fractions and non-numbers all fail toLongLong and are refused with the same
    // message as negative numbers.
    const qint64 wanted = typed.trimmed().toLongLong(&whole);
    if (!whole || wanted < 0)
        return Result<qint64>::refuse(u"积分必须是不小于0的整数"_s, u"KJF"_s);
    try {
        Result<qint64> out = Result<qint64>::success(wanted);
        m_db.transact([&] {
            const QVariant now =
                m_db.scalar(u"SELECT COALESCE(KJF, 0) FROM BASE_KH WHERE BM = ?"_s +
                                SqlDialect::forUpdate(m_db.engine()),
                            {memberCode});
            if (!now.isValid()) {
                out = Result<qint64>::refuse(kNoMember);
                return;
            }
            const qint64 current = qRound64(now.toDouble());
            // Example: the dialog showed 120 and the user typed 50, but an exchange has since
            // spent 20. The current value is 100, so the user is told 100 and nothing is moved.
            if (current != shownPoints) {
                out = Result<qint64>::refuse(u"该会员的积分已变为%1，请重新修改"_s.arg(current),
                                             u"KJF"_s);
                return;
            }
            // The one statement of the operation: a refusal leaves nothing.
            const Result<void> moved =
                MemberLedger(m_db, m_clock)
                    .movePointsLogged(memberCode, wanted - current, u"积分调整"_s, m_operatorName);
            if (!moved)
                out = Result<qint64>::refusedAs(moved);
        });
        return out;
    } catch (const DbError &e) {
        return Result<qint64>::refuse(u"保存失败：%1"_s.arg(e.message()));
    }
}

Result<void> PointsAdjustment::clear(const QString &memberCode)
{
    try {
        Result<void> out = Result<void>::success();
        m_db.transact(
            [&] { out = MemberLedger(m_db, m_clock).clearPoints(memberCode, m_operatorName); });
        return out;
    } catch (const DbError &e) {
        return Result<void>::refuse(u"保存失败：%1"_s.arg(e.message()));
    }
}

Result<qint64> PointsAdjustment::clearAll()
{
    try {
        qint64 cleared = 0;
        m_db.transact(
            [&] { cleared = MemberLedger(m_db, m_clock).clearAllPoints(m_operatorName); });
        return Result<qint64>::success(cleared);
    } catch (const DbError &e) {
        return Result<qint64>::refuse(u"保存失败：%1"_s.arg(e.message()));
    }
}

} // namespace velora
