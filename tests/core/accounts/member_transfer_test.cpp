// Transfers between member cards: the searches of either side, the money
// moved and logged, the refusals, a failure part way, and two desks moving
// money between the same cards at once.
#include "core/accounts/ledger_check.h"
#include "core/accounts/member_transfer.h"
#include "devices/card_reader.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"
#include "support/card_holders.h"
#include "support/failing_writes.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kOperator = u"前台小王"_s;
using Side = MemberTransfer::Side;

using test::Yuan;

struct TransferShop
{
    test::TempShop shop;
    Database &db = shop.db();
    MemberTransfer transfers{shop.db(), shop.clock()};

    // A 300 on a 金卡, B 50 on a 钻石卡, D 80 on a card of a kind the shop
    // added, C a counted card, L a lost 金卡 with 40, N a customer whose
    // number carries no card in use.
    TransferShop()
    {
        test::AddCardTypes(db);
        add(u"1"_s, u"A"_s, u"H1"_s, Yuan(u"300"));
        add(u"2"_s, u"B"_s, u"H2"_s, Yuan(u"50"));
        add(u"3"_s, u"C"_s, u"H3"_s, {});
        add(u"4"_s, u"D"_s, u"H4"_s, Yuan(u"80"));
        add(u"5"_s, u"L"_s, u"H1"_s, Yuan(u"40"), u"2"_s);
        add(u"6"_s, u"N"_s, u"H1"_s, {}, u"0"_s);
    }

    void add(const QString &code, const QString &cardNo, const QString &type, Money balance,
             const QString &status = u"1"_s)
    {
        test::AddCardHolder(db, shop.clock(),
                            {code, cardNo, u"会员"_s + cardNo, type, balance, 0, status});
    }

    Money balance(const QString &cardNo)
    {
        return Money::fromDb(db.scalar(u"SELECT KYE FROM BASE_KH WHERE CARDNO = ?"_s, {cardNo}));
    }
    Table transferLog()
    {
        return db.table(u"SELECT * FROM KHCARD_LOG WHERE KST IN (8, 9) ORDER BY ID"_s);
    }
};

} // namespace

TEST(MemberTransfer, EachSideFindsOnlyTheCardsItMayUse)
{
    struct Case
    {
        QString cardNo;
        QString paying;    // refusal; empty: found
        QString receiving; // refusal; empty: found
    };
    const Case cases[] = {
        {u"A"_s, {}, {}},
        {u"B"_s, {}, {}},
        {u"D"_s, u"只有储值卡能转账"_s, {}},
        {u"C"_s, u"只有储值卡能转账"_s, u"计次卡不能转账"_s},
        {u"L"_s, u"会员已挂失，无法转账"_s, u"会员已挂失，无法转账"_s},
        {u"N"_s, u"此会员不存在"_s, u"此会员不存在"_s},
        {u"X"_s, u"此会员不存在"_s, u"此会员不存在"_s},
        {QString(), u"此会员不存在"_s, u"此会员不存在"_s},
    };
    TransferShop s;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cardNo.toStdString());
        const Result<CardHolder> paying = s.transfers.find(Side::Paying, c.cardNo);
        EXPECT_EQ(paying.ok(), c.paying.isEmpty());
        EXPECT_EQ(paying.message, c.paying);
        const Result<CardHolder> receiving = s.transfers.find(Side::Receiving, c.cardNo);
        EXPECT_EQ(receiving.ok(), c.receiving.isEmpty());
        EXPECT_EQ(receiving.message, c.receiving);
    }
    const Result<CardHolder> a = s.transfers.find(Side::Paying, u" A "_s);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a->member.NAME, u"会员A"_s);
    EXPECT_EQ(a->cardTypeName, u"金卡"_s);
    EXPECT_EQ(a->member.KYE, Yuan(u"300"));
}

// 转入 for the receiving card, 转出 for the paying one, each with the other
// card, the amount and the balance the transfer left.
TEST(MemberTransfer, MovesTheAmountAndLogsBothCards)
{
    struct Case
    {
        const char *name;
        QString to;
        Money amount;
        Money payerAfter, receiverAfter;
    };
    const Case cases[] = {
        {"to a stored-value card", u"B"_s, Yuan(u"120.50"), Yuan(u"179.50"), Yuan(u"170.50")},
        {"to a card of an added kind", u"D"_s, Yuan(u"20"), Yuan(u"280"), Yuan(u"100")},
        {"the whole balance", u"B"_s, Yuan(u"300"), Money(), Yuan(u"350")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransferShop s;
        const Result<void> done = s.transfers.transfer(u"A"_s, c.to, c.amount, kOperator);
        ASSERT_TRUE(done.ok()) << done.message.toStdString();
        EXPECT_EQ(done.message, u"转账成功"_s);
        EXPECT_EQ(s.balance(u"A"_s), c.payerAfter);
        EXPECT_EQ(s.balance(c.to), c.receiverAfter);

        const Table log = s.transferLog();
        ASSERT_EQ(log.rowCount(), 2);
        EXPECT_EQ(log.value(0, u"KST").toInt(), 8);
        EXPECT_EQ(log.value(0, u"CARDNO").toString(), c.to);
        EXPECT_EQ(log.value(0, u"DF_CARDNO").toString(), u"A"_s);
        EXPECT_EQ(Money::fromDb(log.value(0, u"KYE")), c.receiverAfter);
        EXPECT_EQ(log.value(1, u"KST").toInt(), 9);
        EXPECT_EQ(log.value(1, u"CARDNO").toString(), u"A"_s);
        EXPECT_EQ(log.value(1, u"DF_CARDNO").toString(), c.to);
        EXPECT_EQ(Money::fromDb(log.value(1, u"KYE")), c.payerAfter);
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(Money::fromDb(log.value(row, u"KCK")), c.amount);
            EXPECT_EQ(log.value(row, u"OPT_MAN").toString(), kOperator);
        }
        EXPECT_TRUE(FindLedgerDisagreements(s.db).isEmpty());
    }
}

TEST(MemberTransfer, RefusalsMoveNothing)
{
    struct Case
    {
        const char *name;
        QString from, to;
        Money amount;
        std::function<void(TransferShop &)> meanwhile; // after the window's searches
        QString message;
        QString field;
    };
    const auto nothing = [](TransferShop &) {};
    const Case cases[] = {
        {"to itself", u"A"_s, u" A"_s, Yuan(u"10"), nothing, u"会员卡不能给自己转账"_s,
         u"receivingCardNo"_s},
        {"nothing", u"A"_s, u"B"_s, Money(), nothing, u"转款金额必须大于0"_s, u"amount"_s},
        {"a negative amount", u"A"_s, u"B"_s, Yuan(u"-5"), nothing, u"转款金额必须大于0"_s,
         u"amount"_s},
        {"more than the card holds", u"A"_s, u"B"_s, Yuan(u"300.01"), nothing,
         u"转款金额不能大于转出卡的余额（300.00元）"_s, u"amount"_s},
        {"the balance spent meanwhile", u"A"_s, u"B"_s, Yuan(u"200"),
         [](TransferShop &s) { s.db.change(u"UPDATE BASE_KH SET KYE = 150 WHERE CARDNO = 'A'"_s); },
         u"转款金额不能大于转出卡的余额（150.00元）"_s, u"amount"_s},
        {"the paying card lost meanwhile", u"A"_s, u"B"_s, Yuan(u"10"),
         [](TransferShop &s) { s.db.change(u"UPDATE BASE_KH SET KST = '2' WHERE CARDNO = 'A'"_s); },
         u"会员已挂失，无法转账"_s, u"payingCardNo"_s},
        {"the receiving card made a counted card meanwhile", u"A"_s, u"B"_s, Yuan(u"10"),
         [](TransferShop &s) {
             s.db.change(u"UPDATE BASE_KH SET HYCARD = 'H3' WHERE CARDNO = 'B'"_s);
         },
         u"计次卡不能转账"_s, u"receivingCardNo"_s},
        {"the receiving card cancelled meanwhile", u"A"_s, u"B"_s, Yuan(u"10"),
         [](TransferShop &s) { s.db.change(u"DELETE FROM BASE_KH WHERE CARDNO = 'B'"_s); },
         u"此会员不存在"_s, u"receivingCardNo"_s},
        {"from a counted card", u"C"_s, u"B"_s, Yuan(u"10"), nothing, u"只有储值卡能转账"_s,
         u"payingCardNo"_s},
        {"to a lost card", u"A"_s, u"L"_s, Yuan(u"10"), nothing, u"会员已挂失，无法转账"_s,
         u"receivingCardNo"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransferShop s;
        c.meanwhile(s);
        const Money from = s.balance(c.from), to = s.balance(c.to.trimmed());
        const Result<void> done = s.transfers.transfer(c.from, c.to, c.amount, kOperator);
        EXPECT_FALSE(done.ok());
        EXPECT_EQ(done.message, c.message);
        EXPECT_EQ(done.field, c.field);
        EXPECT_EQ(s.balance(c.from), from);
        EXPECT_EQ(s.balance(c.to.trimmed()), to);
        EXPECT_EQ(s.transferLog().rowCount(), 0);
        EXPECT_EQ(s.db.transactionDepth(), 0);
    }
}

// The cards carry their balance: a transfer that does not touch them would be
// undone by the next read, so a desk with a chip card reader does none.
TEST(MemberTransfer, RefusedAtADeskWithAChipCardReader)
{
    TransferShop s;
    const QString cardFile = SimulatedCardFile::pathIn(s.shop.folder().root());
    SimulatedMifareReader mifare(cardFile);
    SimulatedSle4442Reader sle(cardFile);
    CardReader chip(mifare, sle, {ContactlessMifareReader, u"FFFFFFFFFFFF"_s});
    const Result<void> done = MemberTransfer(s.db, s.shop.clock(), &chip)
                                  .transfer(u"A"_s, u"B"_s, Yuan(u"10"), kOperator);
    EXPECT_EQ(done.message, u"IC卡不能使用会员转账功能,请退出"_s);
    EXPECT_EQ(done.message, MemberTransfer::chipReaderText());
    EXPECT_EQ(s.balance(u"A"_s), Yuan(u"300"));
    EXPECT_EQ(s.transferLog().rowCount(), 0);

    // A magnetic-stripe reader types like a keyboard: transfers go on.
    CardReader stripe(mifare, sle, {MagneticStripeReader, {}});
    EXPECT_TRUE(MemberTransfer(s.db, s.shop.clock(), &stripe)
                    .transfer(u"A"_s, u"B"_s, Yuan(u"10"), kOperator)
                    .ok());
}

// The receiving card's credit failing after the paying card was debited, or
// the commit failing after both rows were logged, leaves both balances and
// the log as they were.
TEST(MemberTransfer, AFailurePartWayLeavesBothCardsAsTheyWere)
{
    for (const bool atCommit : {false, true}) {
        SCOPED_TRACE(atCommit ? "at the commit" : "on the receiving card");
        TransferShop s;
        Result<void> done = Result<void>::success();
        if (atCommit) {
            test::FailingCommit failing(s.db, u"KHCARD_LOG"_s, u"磁盘已满"_s);
            done = s.transfers.transfer(u"A"_s, u"B"_s, Yuan(u"100"), kOperator);
        } else {
            test::FailingUpdates failing(s.db, u"BASE_KH"_s, u"磁盘已满"_s, u"OLD.CARDNO = 'B'"_s);
            done = s.transfers.transfer(u"A"_s, u"B"_s, Yuan(u"100"), kOperator);
        }
        EXPECT_FALSE(done.ok());
        EXPECT_TRUE(done.message.startsWith(u"保存失败："_s)) << done.message.toStdString();
        EXPECT_EQ(s.balance(u"A"_s), Yuan(u"300"));
        EXPECT_EQ(s.balance(u"B"_s), Yuan(u"50"));
        EXPECT_EQ(s.transferLog().rowCount(), 0);
        EXPECT_EQ(s.db.transactionDepth(), 0);
    }
}

// Two desks, each on its own connection in a thread of its own, moving money
// between the same cards at once: every transfer lands or is refused whole,
// no card ever pays more than it holds, and the log has both rows of each.
TEST(MemberTransfer, TwoDesksAtOnceNeitherLoseNorOverdrawMoney)
{
    TransferShop s;
    // Both desks draw from P, which covers only some of what they ask for,
    // and one of them also pays from B.
    s.add(u"7"_s, u"P"_s, u"H1"_s, Yuan(u"50"));
    s.add(u"8"_s, u"E"_s, u"H1"_s, {});

    constexpr int kEach = 40;
    struct Desk
    {
        QString error;
        int done = 0;
        int refusedShort = 0;
        QStringList other; // any other outcome
    };
    Desk desks[2];
    const auto work = [&](Desk &desk, bool paysBack) {
        Database own;
        if (!own.open(s.db.location(), &desk.error))
            return;
        MemberTransfer transfers(own, s.shop.clock());
        for (int i = 0; i < kEach; ++i) {
            const Result<void> r = transfers.transfer(u"P"_s, u"E"_s, Yuan(u"1"), kOperator);
            if (r.ok())
                ++desk.done;
            else if (r.message.startsWith(u"转款金额不能大于转出卡的余额"_s))
                ++desk.refusedShort;
            else
                desk.other << r.message;
            if (paysBack && i % 4 == 0) {
                const Result<void> back =
                    transfers.transfer(u"B"_s, u"E"_s, Yuan(u"0.50"), kOperator);
                if (!back.ok())
                    desk.other << back.message;
            }
        }
    };
    std::thread first([&] { work(desks[0], true); });
    std::thread second([&] { work(desks[1], false); });
    first.join();
    second.join();

    for (const Desk &d : desks) {
        EXPECT_TRUE(d.error.isEmpty()) << d.error.toStdString();
        EXPECT_TRUE(d.other.isEmpty()) << d.other.join(u'|').toStdString();
        EXPECT_EQ(d.done + d.refusedShort, kEach);
    }
    // P covered exactly fifty of the eighty yuan asked for.
    EXPECT_EQ(desks[0].done + desks[1].done, 50);
    EXPECT_EQ(s.balance(u"P"_s), Money());
    const Money paidBack = Money::fromFen(50 * (kEach / 4));
    EXPECT_EQ(s.balance(u"B"_s), Yuan(u"50") - paidBack);
    EXPECT_EQ(s.balance(u"E"_s), Yuan(u"50") + paidBack);
    EXPECT_EQ(s.transferLog().rowCount(), 2 * (50 + kEach / 4));
    EXPECT_TRUE(FindLedgerDisagreements(s.db).isEmpty());
    EXPECT_EQ(s.db.scalar(u"SELECT COUNT(*) FROM BASE_KH WHERE KYE < 0"_s).toInt(), 0);
}
