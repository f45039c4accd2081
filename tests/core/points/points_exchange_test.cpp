// Points for gifts and for cash, and the undo of a gift exchange: what each
// stores, the refusals in their order, the chip card written last, and two
// desks spending one member's points at once.
#include "core/points/points_exchange.h"
#include "core/points/points_reports.h"
#include "core/settings/shop_settings.h"
#include "points_test_shop.h"
#include "support/card_image_printer.h"
#include "support/failing_writes.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::kCashier;
using test::PointsShop;

// What the exchange tables check after each case: the member's points, the
// stock of the gift used and the ledger.
struct After
{
    qint64 points;
    qint64 stock;
    int ledgerRows;
};

Result<GiftExchanged> exchange(PointsShop &s, const QString &cardNo, qint64 gift,
                               ChipCardReader *reader = nullptr)
{
    return PointsExchange(s.db, s.shop.clock(), reader).exchangeGift(cardNo, gift, s.ui, kCashier);
}

} // namespace

TEST(PointsExchange, FindsOnlyAMemberWhoseCardIsInUse)
{
    PointsShop s;
    PointsExchange points(s.db, s.shop.clock());
    const Result<PointsMember> found = points.findMember(u" C001 "_s);
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->member.NAME, u"张三"_s);
    EXPECT_EQ(found->member.KJF, 300);
    EXPECT_EQ(found->cardTypeName, u"金卡"_s);
    EXPECT_EQ(found->sexName, u"女"_s);
    // A lost card, a customer without a card, an unknown or empty number.
    for (const QString &card : {u"C002"_s, u""_s, u"C999"_s, u"  "_s}) {
        const Result<PointsMember> refused = points.findMember(card);
        EXPECT_FALSE(refused.ok()) << card.toStdString();
        EXPECT_EQ(refused.message, u"此会员不存在"_s);
    }
}

// Each case starts from the same shop: 张三 (C001) with 300 points.
TEST(PointsExchange, GiftExchangesAndTheirRefusals)
{
    struct Case
    {
        const char *name;
        QString card;
        QString gift; // by name; "" a gift that is not in the catalogue
        QString message;
        After after; // points of M1, stock of the gift, JF_LOG rows
    };
    const Case cases[] = {
        {"exactly the member's points", u"C001"_s, u"发梳"_s, {}, {0, 0, 1}},
        {"fewer points than the gift", u"C001"_s, u"护发素"_s, u"积分不足"_s, {300, 5, 0}},
        {"out of stock", u"C001"_s, u"毛巾"_s, u"库存不足"_s, {300, 0, 0}},
        // Points are checked before stock.
        {"short of both", u"C001"_s, u"烫发券"_s, u"积分不足"_s, {300, 0, 0}},
        {"a lost card", u"C002"_s, u"洗发水"_s, u"此会员不存在"_s, {300, 2, 0}},
        {"no card number", u""_s, u"洗发水"_s, u"此会员不存在"_s, {300, 2, 0}},
        {"a gift deleted meanwhile",
         u"C001"_s,
         u""_s,
         u"该礼品已不存在，请刷新礼品列表"_s,
         {300, 0, 0}},
        {"a gift priced below zero",
         u"C001"_s,
         u"坏数据"_s,
         u"礼品“坏数据”的兑换积分有误，请先在礼品设置中改正"_s,
         {300, 9, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PointsShop s;
        QHash<QString, qint64> gifts;
        gifts[u"洗发水"_s] = s.addGift(u"洗发水"_s, 100, 2);
        gifts[u"发梳"_s] = s.addGift(u"发梳"_s, 300, 1);
        gifts[u"护发素"_s] = s.addGift(u"护发素"_s, 400, 5);
        gifts[u"毛巾"_s] = s.addGift(u"毛巾"_s, 50, 0);
        gifts[u"烫发券"_s] = s.addGift(u"烫发券"_s, 1000, 0);
        gifts[u"坏数据"_s] = s.addGift(u"坏数据"_s, -10, 9);
        const qint64 gift = c.gift.isEmpty() ? 999 : gifts.value(c.gift);

        const Result<GiftExchanged> out = exchange(s, c.card, gift);
        EXPECT_EQ(out.ok(), c.message.isEmpty()) << out.message.toStdString();
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(s.points(u"M1"_s), c.after.points);
        if (gift != 999) {
            EXPECT_EQ(s.stock(gift), c.after.stock);
        }
        EXPECT_EQ(s.count(u"JF_LOG"_s), c.after.ledgerRows);
        EXPECT_EQ(s.db.transactionDepth(), 0);
        // Nobody else's points move.
        EXPECT_EQ(s.points(u"M2"_s), 500);
        EXPECT_EQ(s.points(u"M3"_s), 80);
    }
}

// The ledger row of a gift exchange, and what the receipt is filled with.
TEST(PointsExchange, AGiftExchangeIsLoggedAndPrintsItsReceipt)
{
    PointsShop s;
    s.db.exec(u"UPDATE BASE_SHOP SET name = '丽影', daddr = '湖畔路 1 号', dtel = '8888'"_s);
    SetSetting(s.db, u"AD1"_s, u"欢迎再来"_s);
    const qint64 comb = s.addGift(u"发梳"_s, 120, 3, Money::fromYuan(15));
    const Result<GiftExchanged> out = exchange(s, u"C001"_s, comb);
    ASSERT_TRUE(out.ok()) << out.message.toStdString();

    const Record row = s.db.row(u"SELECT * FROM JF_LOG"_s);
    EXPECT_EQ(row.value(u"MDATE"_s).toString(), u"2026-12-11 09:30:05"_s);
    EXPECT_EQ(row.value(u"KH_ID"_s).toString(), u"M1"_s);
    EXPECT_EQ(row.value(u"KH_NAME"_s).toString(), u"张三"_s);
    EXPECT_EQ(row.value(u"KH_CARDNO"_s).toString(), u"C001"_s);
    EXPECT_EQ(row.value(u"KH_JF"_s).toDouble(), 180);
    EXPECT_EQ(row.value(u"DJF"_s).toDouble(), 120);
    EXPECT_EQ(row.value(u"LPID"_s).toLongLong(), comb);
    EXPECT_EQ(row.value(u"LPNAME"_s).toString(), u"发梳"_s);
    EXPECT_EQ(row.value(u"LPCOU"_s).toInt(), 1);
    EXPECT_EQ(Money::fromDb(row.value(u"FX"_s)), Money());
    EXPECT_EQ(row.value(u"OPT_MAN"_s).toString(), kCashier);
    EXPECT_EQ(s.stock(comb), 2);
    // The balance is not touched.
    EXPECT_EQ(s.balance(u"M1"_s), Money::fromFen(5050));

    const Result<ReceiptJob> job = PointsExchange(s.db, s.shop.clock()).giftReceipt(*out);
    ASSERT_TRUE(job.ok());
    EXPECT_EQ(job->templateName, u"JF"_s);
    const struct
    {
        const char16_t *name;
        const char16_t *value;
    } expected[] = {
        {u"D_NAME", u"丽影"},
        {u"D_TITLE", u"会员积分兑换单"},
        {u"D_DATE", u"2026-12-11 09:30:05"},
        {u"CARDNO", u"C001"},
        {u"D_KNAME", u"张三"},
        {u"D_KTYPE", u"金卡"},
        {u"DQ_JF", u"300"},
        {u"D_KJF", u"180"},
        {u"DHSP", u"发梳"},
        {u"XHJF", u"120"},
        {u"D_ADDR", u"湖畔路 1 号"},
        {u"D_TEL", u"8888"},
        {u"AD1", u"欢迎再来"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(job->data.value(QString::fromUtf16(e.name)), QString::fromUtf16(e.value))
            << QString::fromUtf16(e.name).toStdString();
}

// A gift in stock twice goes twice; undoing gives points and stock back and
// takes the row out of the list and the reports; the same row cannot be
// undone twice, nor another member's.
TEST(PointsExchange, UndoGivesPointsAndStockBackAndRemovesTheRow)
{
    PointsShop s;
    s.addMember(u"M4"_s, u"C004"_s, u"赵六"_s, u"1"_s, 1000);
    const qint64 shampoo = s.addGift(u"洗发水"_s, 100, 2);
    PointsExchange points(s.db, s.shop.clock());

    ASSERT_TRUE(exchange(s, u"C001"_s, shampoo).ok());
    ASSERT_TRUE(exchange(s, u"C001"_s, shampoo).ok());
    EXPECT_EQ(exchange(s, u"C001"_s, shampoo).message, u"库存不足"_s);
    EXPECT_EQ(s.points(u"M1"_s), 100);
    EXPECT_EQ(s.stock(shampoo), 0);
    const Table mine = points.giftExchanges(u"C001"_s);
    ASSERT_EQ(mine.rowCount(), 2);
    EXPECT_EQ(mine.value(0, u"LPNAME"_s).toString(), u"洗发水"_s);
    EXPECT_EQ(mine.value(0, u"DJF"_s).toDouble(), 100);
    const qint64 first = mine.value(0, u"ID"_s).toLongLong();
    const qint64 second = mine.value(1, u"ID"_s).toLongLong();

    const Result<qint64> undone = points.undoGiftExchange(u"C001"_s, first, s.ui);
    ASSERT_TRUE(undone.ok()) << undone.message.toStdString();
    EXPECT_EQ(*undone, 200);
    EXPECT_EQ(s.points(u"M1"_s), 200);
    EXPECT_EQ(s.stock(shampoo), 1);
    EXPECT_EQ(points.giftExchanges(u"C001"_s).rowCount(), 1);
    const Table summary = PointsReportTable(s.db, PointsReport::GiftSummary,
                                            ReportRange(QDate(2026, 12, 11), QDate(2026, 12, 11)));
    ASSERT_EQ(summary.rowCount(), 1);
    EXPECT_EQ(summary.value(0, u"数量"_s).toLongLong(), 1);
    EXPECT_EQ(summary.value(0, u"兑换积分"_s).toLongLong(), 100);

    const QString gone = u"该兑换记录已不存在，请刷新已兑礼品列表"_s;
    EXPECT_EQ(points.undoGiftExchange(u"C001"_s, first, s.ui).message, gone);
    // Another member's exchange, and a cash exchange, are not this list's.
    EXPECT_EQ(points.undoGiftExchange(u"C004"_s, second, s.ui).message, gone);
    SetSetting(s.db, u"SY_JF_M"_s, u"5"_s);
    ASSERT_TRUE(points.exchangeCash(u"C001"_s, u"1"_s, s.ui, kCashier).ok());
    const qint64 cash = s.db.scalar(u"SELECT ID FROM JF_LOG WHERE LPCOU = 0"_s).toLongLong();
    EXPECT_EQ(points.undoGiftExchange(u"C001"_s, cash, s.ui).message, gone);
    EXPECT_EQ(s.points(u"M1"_s), 180);
    EXPECT_EQ(s.points(u"M4"_s), 1000);
    EXPECT_EQ(s.count(u"JF_LOG"_s), 2);

    // A gift deleted from the catalogue since: the points still come back.
    s.db.exec(u"DELETE FROM BASE_LP"_s);
    ASSERT_TRUE(points.undoGiftExchange(u"C001"_s, second, s.ui).ok());
    EXPECT_EQ(s.points(u"M1"_s), 280);
    EXPECT_EQ(s.count(u"JF_LOG"_s), 1);
}

TEST(PointsExchange, CashExchangesAndTheirRefusals)
{
    struct Case
    {
        const char *name;
        QString rate; // SY_JF_M
        QString card;
        QString yuan;
        QString message;
        qint64 pointsAfter; // of 300
    };
    const QString notWhole = u"兑换现金必须是整数"_s;
    const QString notAbove0 = u"兑换现金必须大于0"_s;
    const Case cases[] = {
        {"ten yuan at 5 per 100 points", u"5"_s, u"C001"_s, u"10"_s, {}, 100},
        {"everything the points pay", u"5"_s, u"C001"_s, u" 15 "_s, {}, 0},
        {"one yuan more than that", u"5"_s, u"C001"_s, u"16"_s, u"积分不足"_s, 300},
        {"zero", u"5"_s, u"C001"_s, u"0"_s, notAbove0, 300},
        {"below zero", u"5"_s, u"C001"_s, u"-5"_s, notAbove0, 300},
        {"not a number", u"5"_s, u"C001"_s, u"十"_s, notWhole, 300},
        {"a fraction", u"5"_s, u"C001"_s, u"2.5"_s, notWhole, 300},
        {"nothing typed", u"5"_s, u"C001"_s, u""_s, notWhole, 300},
        {"points that are no whole number", u"3"_s, u"C001"_s, u"10"_s,
         u"兑换现金必须是3元的整数倍"_s, 300},
        {"a multiple of the step", u"3"_s, u"C001"_s, u"6"_s, {}, 100},
        {"half a yuan per 100 points", u"0.5"_s, u"C001"_s, u"1"_s, {}, 100},
        {"cash switched off", u"0"_s, u"C001"_s, u"10"_s, u"系统设置：积分无法兑换现金"_s, 300},
        {"never set", u""_s, u"C001"_s, u"10"_s, u"系统设置：积分无法兑换现金"_s, 300},
        {"a lost card", u"5"_s, u"C002"_s, u"10"_s, u"此会员不存在"_s, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PointsShop s;
        SetSetting(s.db, u"SY_JF_M"_s, c.rate);
        const Result<CashExchanged> out =
            PointsExchange(s.db, s.shop.clock()).exchangeCash(c.card, c.yuan, s.ui, kCashier);
        EXPECT_EQ(out.ok(), c.message.isEmpty()) << out.message.toStdString();
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(s.points(u"M1"_s), c.pointsAfter);
        EXPECT_EQ(s.points(u"M2"_s), 500);
        EXPECT_EQ(s.count(u"JF_LOG"_s), out.ok() ? 1 : 0);
        if (!out.ok())
            continue;
        EXPECT_EQ(out->pointsAfter, c.pointsAfter);
        const Record row = s.db.row(u"SELECT * FROM JF_LOG"_s);
        EXPECT_EQ(row.value(u"DJF"_s).toDouble(), 300 - c.pointsAfter);
        EXPECT_EQ(row.value(u"KH_JF"_s).toDouble(), c.pointsAfter);
        EXPECT_EQ(Money::fromDb(row.value(u"FX"_s)), Money::fromYuan(c.yuan.trimmed().toInt()));
        EXPECT_EQ(row.value(u"LPCOU"_s).toInt(), 0);
        EXPECT_EQ(row.value(u"LPID"_s).toInt(), 0);
        EXPECT_TRUE(row.value(u"LPNAME"_s).toString().isEmpty());
        EXPECT_EQ(row.value(u"KH_ID"_s).toString(), u"M1"_s);
    }
}

// With a chip reader each operation writes the member's card last, with the
// balance and points the database holds; a card that cannot be read or
// written, or another member's, stores nothing, and a commit that fails
// after the card was written puts the card back as it was.
TEST(PointsExchange, ChipCardIsWrittenLastAndAFailureLeavesNothing)
{
    enum class Op { Gift, Undo, Cash };
    struct Case
    {
        const char *name;
        Op op;
        std::optional<TMemberInfo> cardBefore; // nothing: a factory-fresh card
        bool present = true;
        bool unwritable = false;
        bool failCommit = false;
        QString message;                      // empty: stored
        std::optional<TMemberInfo> cardAfter; // nothing: as before
    };
    const Money balance = Money::fromFen(5050);
    // The card held points the database does not know of; the database is
    // the master and its figures are what the card gets.
    const TMemberInfo own{u"C001"_s, balance, 310, {}};
    const TMemberInfo other{u"C002"_s, Money::fromYuan(9), 500, {}};
    const QString readFailed = PointsExchange::cardReadFailedText();
    const QString writeFailed = PointsExchange::cardWriteFailedText();
    const QString otherCard = PointsExchange::otherCardText();
    const Case cases[] = {
        {"gift", Op::Gift, own, true, false, false, {}, TMemberInfo{u"C001"_s, balance, 100, {}}},
        {"undo", Op::Undo, own, true, false, false, {}, TMemberInfo{u"C001"_s, balance, 300, {}}},
        {"cash", Op::Cash, own, true, false, false, {}, TMemberInfo{u"C001"_s, balance, 180, {}}},
        {"gift, another member's card", Op::Gift, other, true, false, false, otherCard, {}},
        {"undo, another member's card", Op::Undo, other, true, false, false, otherCard, {}},
        {"cash, another member's card", Op::Cash, other, true, false, false, otherCard, {}},
        {"gift, a blank card", Op::Gift, std::nullopt, true, false, false, otherCard, {}},
        {"gift, no card on the reader", Op::Gift, own, false, false, false, readFailed, {}},
        {"cash, no card on the reader", Op::Cash, own, false, false, false, readFailed, {}},
        {"gift, the write fails", Op::Gift, own, true, true, false, writeFailed, {}},
        {"undo, the write fails", Op::Undo, own, true, true, false, writeFailed, {}},
        {"cash, the write fails", Op::Cash, own, true, true, false, writeFailed, {}},
        {"gift, the commit fails", Op::Gift, own, true, false, true, u"保存失败："_s, own},
        {"undo, the commit fails", Op::Undo, own, true, false, true, u"保存失败："_s, own},
        {"cash, the commit fails", Op::Cash, own, true, false, true, u"保存失败："_s, own},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PointsShop s;
        SetSetting(s.db, u"SY_JF_M"_s, u"5"_s);
        const qint64 gift = s.addGift(u"洗发水"_s, 100, 2);
        // The exchange to undo, stored without a reader.
        ASSERT_TRUE(exchange(s, u"C001"_s, gift).ok());
        const qint64 logged = s.db.scalar(u"SELECT ID FROM JF_LOG"_s).toLongLong();
        s.putCard(c.cardBefore, c.present);
        const SimulatedCardFile before = s.card();

        test::UnwritableMifare broken(s.cardFile);
        CardReader brokenReader(broken, s.sle, {ContactlessMifareReader, test::kCardKey});
        CardReader &reader = c.unwritable ? brokenReader : s.reader;
        std::unique_ptr<test::FailingCommit> failCommit;
        if (c.failCommit)
            failCommit =
                c.op == Op::Undo
                    ? std::make_unique<test::FailingCommit>(s.db, u"BASE_LP"_s, u"磁盘已满"_s,
                                                            u"UPDATE"_s)
                    : std::make_unique<test::FailingCommit>(s.db, u"JF_LOG"_s, u"磁盘已满"_s);
        PointsExchange points(s.db, s.shop.clock(), &reader);
        Result<void> out;
        switch (c.op) {
        case Op::Gift: {
            const Result<GiftExchanged> r = points.exchangeGift(u"C001"_s, gift, s.ui, kCashier);
            out = r ? Result<void>::success() : Result<void>::refusedAs(r);
            break;
        }
        case Op::Undo: {
            const Result<qint64> r = points.undoGiftExchange(u"C001"_s, logged, s.ui);
            out = r ? Result<void>::success() : Result<void>::refusedAs(r);
            break;
        }
        case Op::Cash: {
            const Result<CashExchanged> r = points.exchangeCash(u"C001"_s, u"1"_s, s.ui, kCashier);
            out = r ? Result<void>::success() : Result<void>::refusedAs(r);
            break;
        }
        }
        failCommit.reset();

        const bool stored = c.message.isEmpty();
        EXPECT_EQ(out.ok(), stored) << out.message.toStdString();
        if (c.failCommit) {
            EXPECT_TRUE(out.message.startsWith(c.message)) << out.message.toStdString();
        } else {
            EXPECT_EQ(out.message, c.message);
        }
        // Unless stored, the database is as the earlier exchange left it:
        // 200 points, one gift left, one row.
        struct
        {
            qint64 points;
            qint64 stock;
            int rows;
        } expected = {200, 1, 1};
        if (stored) {
            switch (c.op) {
            case Op::Gift:
                expected = {100, 0, 2};
                break;
            case Op::Undo:
                expected = {300, 2, 0};
                break;
            case Op::Cash:
                expected = {180, 1, 2};
                break;
            }
        }
        EXPECT_EQ(s.points(u"M1"_s), expected.points);
        EXPECT_EQ(s.stock(gift), expected.stock);
        EXPECT_EQ(s.count(u"JF_LOG"_s), expected.rows);
        EXPECT_EQ(s.balance(u"M1"_s), balance);
        EXPECT_EQ(s.db.transactionDepth(), 0);

        if (c.cardAfter) {
            EXPECT_EQ(s.card().memberInfo(), c.cardAfter);
        } else {
            for (int block = 4; block <= 6; ++block)
                EXPECT_EQ(s.card().block(block), before.block(block)) << "block " << block;
        }
    }
}

// Two desks, each on a connection of its own, spend one member's points at
// the same time: every exchange either lands whole or is refused for want
// of points, and the points never go below zero.
TEST(PointsExchange, TwoDesksNeverSpendMorePointsThanTheMemberHas)
{
    PointsShop s;
    SetSetting(s.db, u"SY_JF_M"_s, u"5"_s);
    const qint64 gift = s.addGift(u"发夹"_s, 7, 1000);
    constexpr int kEach = 40;
    struct Desk
    {
        int gifts = 0;
        int cash = 0;
        int short_ = 0;
        QStringList other;
    };
    Desk desks[2];
    std::atomic<int> ready = 0;
    const auto work = [&](Desk &desk, int which) {
        Database db;
        QString error;
        if (!db.open(s.db.location(), &error)) {
            desk.other << error;
            return;
        }
        test::ScriptedInteraction ui;
        PointsExchange points(db, s.shop.clock());
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        for (int i = 0; i < kEach; ++i) {
            // One desk mostly gives gifts, the other mostly pays cash (1 yuan, 20 points).
            const bool cash = (i % 3 == 0) == (which == 0);
            QString message;
            if (cash) {
                const Result<CashExchanged> r =
                    points.exchangeCash(u"C001"_s, u"1"_s, ui, kCashier);
                if (r)
                    ++desk.cash;
                message = r.message;
            } else {
                const Result<GiftExchanged> r = points.exchangeGift(u"C001"_s, gift, ui, kCashier);
                if (r)
                    ++desk.gifts;
                message = r.message;
            }
            if (message == u"积分不足")
                ++desk.short_;
            else if (!message.isEmpty())
                desk.other << message;
        }
    };
    std::thread first(work, std::ref(desks[0]), 0);
    std::thread second(work, std::ref(desks[1]), 1);
    first.join();
    second.join();

    const int gifts = desks[0].gifts + desks[1].gifts;
    const int cash = desks[0].cash + desks[1].cash;
    EXPECT_TRUE(desks[0].other.isEmpty()) << desks[0].other.join(u'\n').toStdString();
    EXPECT_TRUE(desks[1].other.isEmpty()) << desks[1].other.join(u'\n').toStdString();
    EXPECT_EQ(gifts + cash + desks[0].short_ + desks[1].short_, 2 * kEach);
    // 300 points cannot pay for all 80.
    EXPECT_GT(desks[0].short_ + desks[1].short_, 0);
    const qint64 left = s.points(u"M1"_s);
    EXPECT_GE(left, 0);
    EXPECT_LT(left, 7); // nothing left that would pay for another gift
    EXPECT_EQ(left, 300 - 7 * gifts - 20 * cash);
    EXPECT_EQ(s.stock(gift), 1000 - gifts);
    EXPECT_EQ(s.db.scalar(u"SELECT COUNT(*) FROM JF_LOG WHERE LPCOU = 1"_s).toInt(), gifts);
    EXPECT_EQ(s.db.scalar(u"SELECT COUNT(*) FROM JF_LOG WHERE LPCOU = 0"_s).toInt(), cash);
    // Each row shows the points its own exchange left, one after the other.
    qint64 previous = 300;
    for (Query q = s.db.exec(u"SELECT KH_JF, DJF FROM JF_LOG ORDER BY ID"_s); q.next();) {
        const qint64 after = qRound64(q.value(0).toDouble());
        EXPECT_EQ(after, previous - qRound64(q.value(1).toDouble()));
        previous = after;
    }
    EXPECT_EQ(previous, left);
}
