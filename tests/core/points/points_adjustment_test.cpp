// Points set and cleared by hand, and the cash rate of points.
#include "core/accounts/member_ledger.h"
#include "core/points/points_adjustment.h"
#include "core/points/points_cash_rate.h"
#include "points_test_shop.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

using test::PointsShop;

// 张三 (M1) holds 300 points; the dialog showed `shown`.
TEST(PointsAdjustment, SetPointsStoresTheTypedValueOverWhatWasShown)
{
    // shown is the value the dialog displayed; setPoints compares it with the stored points before
    // storing the typed text.
    struct Case
    {
        const char *name;
        QString member;
        qint64 shown;
        QString typed;
        QString message;
        qint64 after;
    };
    const QString notWhole = u"积分必须是不小于0的整数"_s;
    // In "moved meanwhile" the shown 350 differs from the stored 300, so the save is refused and
    // the message carries the current 300.
    const Case cases[] = {
        {"more", u"M1"_s, 300, u"500"_s, {}, 500},
        {"less", u"M1"_s, 300, u" 20 "_s, {}, 20},
        {"none", u"M1"_s, 300, u"0"_s, {}, 0},
        {"the same", u"M1"_s, 300, u"300"_s, {}, 300},
        {"below zero", u"M1"_s, 300, u"-1"_s, notWhole, 300},
        {"a fraction", u"M1"_s, 300, u"1.5"_s, notWhole, 300},
        {"nothing typed", u"M1"_s, 300, u""_s, notWhole, 300},
        // Another desk spent 50 points since the dialog opened: the typed
        // value would give them back.
        {"moved meanwhile", u"M1"_s, 350, u"350"_s, u"该会员的积分已变为300，请重新修改"_s, 300},
        {"a member deleted meanwhile", u"M9"_s, 300, u"10"_s, u"此会员不存在"_s, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh shop per case, so each case starts from M1 at 300 and M2 at 500.
        PointsShop s;
        const Result<qint64> out = PointsAdjustment(s.db, s.shop.clock(), u"管理员"_s)
                                       .setPoints(c.member, c.shown, c.typed);
        EXPECT_EQ(out.ok(), c.message.isEmpty()) << out.message.toStdString();
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(s.points(u"M1"_s), c.after);
        // M2 staying at 500 shows that only the named member's points change.
        EXPECT_EQ(s.points(u"M2"_s), 500);
        // A change is recorded with the points it took off (negative: put
        // on); no change, no row.
        const qint64 moved = out.ok() ? c.after - 300 : 0;
        ASSERT_EQ(s.count(u"JF_LOG"_s), moved != 0 ? 1 : 0);
        if (moved != 0) {
            const Record row = s.db.row(u"SELECT * FROM JF_LOG"_s);
            EXPECT_EQ(row.value(u"KH_ID"_s).toString(), u"M1"_s);
            EXPECT_EQ(row.value(u"KH_CARDNO"_s).toString(), u"C001"_s);
            // DJF and KH_JF are read back as doubles, hence the rounding before comparing.
            EXPECT_EQ(qRound64(row.value(u"DJF"_s).toDouble()), -moved);
            EXPECT_EQ(qRound64(row.value(u"KH_JF"_s).toDouble()), c.after);
            // A hand adjustment stores MemberLedger::kPointsMoveGiftId as its gift id with a count
            // of 0, the same id the clearing rows below carry.
            EXPECT_EQ(row.value(u"LPID"_s).toLongLong(), MemberLedger::kPointsMoveGiftId);
            EXPECT_EQ(row.value(u"LPNAME"_s).toString(), u"积分调整"_s);
            EXPECT_EQ(row.value(u"LPCOU"_s).toInt(), 0);
            EXPECT_EQ(row.value(u"OPT_MAN"_s).toString(), u"管理员"_s);
        }
    }
}

TEST(PointsAdjustment, ClearingOneOrEveryMember)
{
    PointsShop s;
    PointsAdjustment adjust(s.db, s.shop.clock(), u"管理员"_s);
    EXPECT_EQ(adjust.points(u"M1"_s), 300);
    // An unknown member gives no value rather than 0 points.
    EXPECT_EQ(adjust.points(u"M9"_s), std::nullopt);

    ASSERT_TRUE(adjust.clear(u"M1"_s).ok());
    EXPECT_EQ(s.points(u"M1"_s), 0);
    EXPECT_EQ(s.points(u"M2"_s), 500);
    EXPECT_EQ(adjust.clear(u"M9"_s).message, u"此会员不存在"_s);

    // Every member, whatever the card's state: a lost card, no card at all.
    s.addMember(u"M4"_s, u"C004"_s, u"赵六"_s, u"1"_s, 7);
    // The result is 3 because M1 was already emptied by clear, leaving M2, M3 and M4 as the only
    // members holding points.
    const Result<qint64> all = adjust.clearAll();
    ASSERT_TRUE(all.ok()) << all.message.toStdString();
    EXPECT_EQ(*all, 3);
    EXPECT_EQ(s.db.scalar(u"SELECT COUNT(*) FROM BASE_KH WHERE KJF <> 0"_s).toInt(), 0);
    // Clearing keeps all four member rows and only zeroes their points.
    EXPECT_EQ(s.count(u"BASE_KH"_s), 4);
    // One row per member who held points, with what was taken off.
    QStringList logged;
    // The M1 row comes from the earlier clear and the other three from clearAll. Each row has
    // KH_JF 0 and DJF equal to the points removed.
    for (Query q = s.db.exec(u"SELECT KH_ID, DJF, KH_JF, LPID, LPNAME FROM JF_LOG ORDER BY ID"_s);
         q.next();) {
        EXPECT_EQ(q.value(2).toDouble(), 0);
        EXPECT_EQ(q.value(3).toLongLong(), MemberLedger::kPointsMoveGiftId);
        EXPECT_EQ(q.value(4).toString(), u"积分清零"_s);
        logged << u"%1 %2"_s.arg(q.value(0).toString()).arg(qRound64(q.value(1).toDouble()));
    }
    EXPECT_EQ(logged, (QStringList{u"M1 300"_s, u"M2 500"_s, u"M3 80"_s, u"M4 7"_s}));
}

TEST(PointsAdjustment, NotWithAChipReader)
{
    PointsShop s;
    const QString refusal = u"IC卡不能修改积分，若一定要修改请使用IC卡初始化功能。"_s;
    // checkOpen refuses a chip card reader but passes with no reader, or with a reader set to
    // NoCardDevice.
    EXPECT_EQ(PointsAdjustment::checkOpen(&s.reader).message, refusal);
    EXPECT_TRUE(PointsAdjustment::checkOpen(nullptr).ok());
    CardReader none(s.mifare, s.sle, {NoCardDevice, test::kCardKey});
    EXPECT_TRUE(PointsAdjustment::checkOpen(&none).ok());
}

TEST(PointsCashRate, StepsAndLargestPayouts)
{
    struct Case
    {
        QString setting;
        bool usable;
        qint64 yuanStep;
        qint64 pointsStep;
        qint64 payoutFor310; // the largest payout of 310 points
    };
    // The setting is yuan per 100 points. At "5" the steps are 1 yuan per 20 points, and 310
    // points pay at most 15 yuan (300 points). At "3" no whole number of points buys one yuan, so
    // the step is 3 yuan per 100 points, and 310 points pay 9. A zero, blank, negative or
    // non-numeric setting gives no rate.
    const Case cases[] = {
        {u"5"_s, true, 1, 20, 15},   {u"1"_s, true, 1, 100, 3},   {u"3"_s, true, 3, 100, 9},
        {u"10"_s, true, 1, 10, 31},  {u"0.5"_s, true, 1, 200, 1}, {u"2.5"_s, true, 1, 40, 7},
        {u"100"_s, true, 1, 1, 310}, {u"0"_s, false, 0, 0, 0},    {u""_s, false, 0, 0, 0},
        {u"-5"_s, false, 0, 0, 0},   {u"五"_s, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        const std::optional<PointsCashRate> rate = PointsCashRate::fromText(c.setting);
        ASSERT_EQ(rate.has_value(), c.usable);
        if (!rate)
            continue;
        EXPECT_EQ(rate->yuanStep(), c.yuanStep);
        EXPECT_EQ(rate->pointsStep(), c.pointsStep);
        EXPECT_EQ(rate->largestPayout(310), c.payoutFor310);
        // What the largest payout costs is never more than the points held.
        EXPECT_LE(rate->pointsFor(c.payoutFor310).value_or(-1), 310);
        EXPECT_EQ(rate->pointsFor(c.yuanStep), c.pointsStep);
        // Zero or negative points pay nothing rather than a negative amount.
        EXPECT_EQ(rate->largestPayout(0), 0);
        EXPECT_EQ(rate->largestPayout(-40), 0);
    }
    // At 3 yuan per 100 points only multiples of 3 yuan cost whole points.
    const PointsCashRate three = *PointsCashRate::fromText(u"3"_s);
    EXPECT_EQ(three.pointsFor(6), 200);
    // 10 yuan at 3 per 100 points would need 333⅓ points, so there is no value.
    EXPECT_EQ(three.pointsFor(10), std::nullopt);
}
