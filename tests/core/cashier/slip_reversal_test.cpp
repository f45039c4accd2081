// Reversal ("撤单"): what it gives back, its refusals and the chip card; a
// random run of settlements, some reversed, that must leave every balance,
// point, use and stock where it was; and the sales receipt of a slip.
#include "core/accounts/ledger_check.h"
#include "core/cashier/sales_receipt.h"
#include "core/cashier/settlement.h"
#include "core/cashier/slip_reversal.h"
#include "core/receipts/receipt_fields.h"
#include "slip_fixture.h"
#include "support/failing_writes.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <random>

using namespace velora;
using namespace velora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Short names for the two line kinds, so the case tables below stay readable.
const QString S = SlipCode::ServiceLine;
const QString P = SlipCode::ProductLine;

// Builds a new SlipReversal from the fixture's database, clock and config on each call and
// reverses slip dno through the fixture's ui. A null reader means the reversal runs with no card
// reader.
Result<ReversalDone> reverse(CashierShop &s, const QString &dno, ChipCardReader *reader = nullptr)
{
    return SlipReversal(s.db, s.shop.clock(), s.config, reader).reverse(dno, s.ui);
}

} // namespace

// Each slip is settled and reversed: what the settlement moved is back, the
// slip is unsettled again and keeps its payment columns.
TEST(SlipReversal, GivesBackExactlyWhatTheSettlementTook)
{
    // One settle-and-reverse scenario: a label for SCOPED_TRACE, the customer's card number (empty
    // for a walk-in), the slip's lines and the payment that settles them.
    struct Case
    {
        const char *name;
        QString cardNo;
        QList<FixtureLine> lines;
        Payment payment;
    };
    // Together, 50 + 147 + 3 add up to 200, the price of the single F3 line in the first case.
    Payment offset = CardPayment(Yuan(u"50"), Yuan(u"147"));
    offset.offset = Yuan(u"3");
    // 300 in cash covers both slips it pays for: 2×68 + 45 + 80 for the walk-in and 3×68 for the
    // other shop's card.
    Payment cash;
    cash.cash = Yuan(u"300");
    // Only the free flag is set, with no amounts.
    Payment free;
    free.free = true;
    // In the second case the two counted F1 lines cost nothing, so the card pays 150×0.8 = 120 for
    // F4 alone. The third case has only a counted line, so the card pays 0.
    const Case cases[] = {
        {"card 50, 10 points earned, 60 spent on an offset of 3",
         u"C001"_s,
         {{S, u"F3"_s, u"200"}},
         offset},
        {"two counted lines of one service, 1 and 2", u"C002"_s,
         QList<FixtureLine>{{S, u"F1"_s, u"30", 1, u"1", true},
                            {S, u"F1"_s, u"30", 2, u"1", true},
                            {S, u"F4"_s, u"150", 1, u"0.8"}},
         CardPayment(Yuan(u"120"))},
        {"counted uses from a card slot",
         u"C001"_s,
         {{S, u"F2"_s, u"80", 4, u"1", true}},
         CardPayment(Yuan(u"0"))},
        {"walk-in: only the stock",
         {},
         QList<FixtureLine>{{P, u"P1"_s, u"68", 2}, {P, u"P2"_s, u"45", 1}, {S, u"F2"_s, u"80"}},
         cash},
        {"free slip", u"C003"_s, QList<FixtureLine>{{S, u"F3"_s, u"200"}, {P, u"P1"_s, u"68"}},
         free},
        {"another shop's card, no reader configured", u"Y9001"_s,
         QList<FixtureLine>{{P, u"P1"_s, u"68", 3}}, cash},
    };
    // Each case gets a new CashierShop, so nothing settled in one case carries into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CashierShop s;
        // SY_JF is 1 and SY_JF_M is 5 while the slip is settled. SY_JF_M is changed before the
        // reversal.
        s.setSetting(u"SY_JF"_s, u"1"_s);
        s.setSetting(u"SY_JF_M"_s, u"5"_s);
        s.addSlip(u"XS1"_s, c.cardNo, c.lines);
        // State after the slip is added but before it is settled: the state the reversal must
        // restore.
        const QStringList before = s.balances();
        // Card shown to the settlement for the Y9001 case only. The other cases settle with no
        // reader.
        FakeChipReader otherShopCard;
        otherShopCard.card = TMemberInfo{u"Y9001"_s, Yuan(u"500"), 0, {}};
        const bool otherShop = c.cardNo == u"Y9001";
        const Result<SettlementDone> settled =
            s.settle(u"XS1"_s, c.payment, otherShop ? &otherShopCard : nullptr);
        ASSERT_TRUE(settled.ok()) << settled.message.toStdString();
        const Record paid = s.slip(u"XS1"_s);
        // The settlement must have changed something; otherwise the equality after the reversal
        // would prove nothing.
        EXPECT_NE(s.balances(), before);

        // Points are worth more today: the points spent are given back as
        // the slip holds them, not as today's rate would make them.
        s.setSetting(u"SY_JF_M"_s, u"10"_s);
        // Every case is reversed without a reader, the other shop's card included.
        const Result<ReversalDone> done = reverse(s, u"XS1"_s);
        ASSERT_TRUE(done.ok()) << done.message.toStdString();
        EXPECT_EQ(s.balances(), before);
        const Record slip = s.slip(u"XS1"_s);
        EXPECT_EQ(slip.value(u"DSTATUS"_s).toString(), u"1001"_s);
        // The payment columns after the reversal must equal what the settled slip held, so the
        // reversal leaves them as they are.
        for (const QString &column :
             {u"M_XJ"_s, u"M_HY"_s, u"M_DX"_s, u"M_JF"_s, u"M_MD"_s, u"X_JF"_s, u"M_YS"_s})
            EXPECT_EQ(slip.value(column).toDouble(), paid.value(column).toDouble())
                << column.toStdString();
        // After the reversal, FindLedgerDisagreements must find nothing.
        EXPECT_TRUE(FindLedgerDisagreements(s.db).isEmpty());
        // Walk-ins have no member row and Y9001 is not looked up. For the rest, the reversal's
        // reported balance, points and uses must equal KYE, KJF and KYC as stored.
        if (!c.cardNo.isEmpty() && !otherShop) {
            const Record m =
                s.db.row(u"SELECT KYE, KJF, KYC FROM BASE_KH WHERE CARDNO = ?"_s, {c.cardNo});
            EXPECT_EQ(done->balanceAfter, Money::fromDb(m.value(u"KYE"_s)));
            EXPECT_EQ(done->pointsAfter, m.value(u"KJF"_s).toLongLong());
            EXPECT_EQ(done->usesAfter, m.value(u"KYC"_s).toLongLong());
        }
    }
}

TEST(SlipReversal, RefusalsChangeNothing)
{
    // settle=false leaves the slip unsettled, and reverseFirst reverses it once before the attempt
    // under test. card is what the reader holds at that attempt; without one, no reader is passed.
    // A message ending in '…' only has to prefix the actual message. cardAfter is the card
    // expected on the reader afterwards.
    struct Case
    {
        const char *name;
        QString cardNo;
        bool settle = true;
        bool reverseFirst = false;
        std::optional<TMemberInfo> card; // with a reader: the card on it
        bool failWrite = false;
        bool failCommit = false;
        QString message;
        std::optional<TMemberInfo> cardAfter;
    };
    // Card image used in the write-failure and commit-failure cases. Both expect to find it
    // unchanged on the reader afterwards.
    const TMemberInfo member{u"C001"_s, Yuan(u"300"), 110, u"e"_s};
    const TMemberInfo other{u"Y9001"_s, Yuan(u"400"), 0, {}};
    const Case cases[] = {
        {"a slip never settled", u"C001"_s, false, false, std::nullopt, false, false,
         u"单据未结算"_s, std::nullopt},
        {"reversed twice", u"C001"_s, true, true, std::nullopt, false, false, u"单据未结算"_s,
         std::nullopt},
        {"another shop's card with a reader", u"Y9001"_s, true, false, other, false, false,
         u"异店卡不能撤单！"_s, other},
        {"another member's card on the reader", u"C001"_s, true, false,
         TMemberInfo{u"C003"_s, Yuan(u"40"), 0, {}}, false, false, Settlement::wrongCardText(),
         TMemberInfo{u"C003"_s, Yuan(u"40"), 0, {}}},
        {"the card cannot be written", u"C001"_s, true, false, member, true, false,
         u"写入IC卡失败，单据未撤销"_s, member},
        {"the commit fails: the card gets its image back", u"C001"_s, true, false, member, false,
         true, u"撤单失败：…"_s, member},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CashierShop s;
        s.addSlip(u"XS1"_s, c.cardNo, {{S, u"F3"_s, u"200"}, {P, u"P1"_s, u"68"}});
        FakeChipReader reader;
        // The reader first holds the Y9001 card so that slip can be settled. Each case's own card
        // replaces it before the reversal.
        reader.card = other;
        if (c.settle) {
            // CardPayment(200, 68) matches the two lines, 200 + 68. A reader is passed only for
            // Y9001.
            const Result<SettlementDone> settled =
                s.settle(u"XS1"_s, CardPayment(Yuan(u"200"), Yuan(u"68")),
                         c.cardNo == u"Y9001" ? &reader : nullptr);
            ASSERT_TRUE(settled.ok()) << settled.message.toStdString();
        }
        // The first reversal must succeed, so the second attempt is the one refused.
        if (c.reverseFirst) {
            ASSERT_TRUE(reverse(s, u"XS1"_s).ok());
        }
        reader.card = c.card;
        reader.failWrite = c.failWrite;
        // Balances and slips are taken after all setup, so the refused reversal must leave both
        // exactly as they were.
        const QStringList balances = s.balances();
        const QStringList slips = s.slips();
        // The commit failure exists only from here until the reset below, so it cannot affect the
        // checks that read the database afterwards.
        std::unique_ptr<FailingCommit> failCommit;
        if (c.failCommit)
            failCommit =
                std::make_unique<FailingCommit>(s.db, u"XS_DAN"_s, u"磁盘已满"_s, u"UPDATE"_s);

        // A reader is passed only when the case puts a card on it.
        const Result<ReversalDone> done = reverse(s, u"XS1"_s, c.card ? &reader : nullptr);
        failCommit.reset();
        EXPECT_FALSE(done.ok());
        // The commit-failure message carries further text after its fixed start, so only the
        // prefix before '…' is compared.
        if (c.message.endsWith(u'…')) {
            EXPECT_TRUE(done.message.startsWith(c.message.chopped(1)))
                << done.message.toStdString();
        } else {
            EXPECT_EQ(done.message, c.message);
        }
        EXPECT_EQ(s.balances(), balances);
        EXPECT_EQ(s.slips(), slips);
        // The card on the reader is compared whole. After a commit failure the image written
        // earlier must have been put back.
        EXPECT_EQ(reader.card, c.cardAfter);
    }
}

// With a reader the member's card ends with the figures as stored; without a
// card on it the database alone is put right.
TEST(SlipReversal, AnOwnShopCardIsWrittenWithTheFiguresAsStored)
{
    // Runs once with the member's card on the reader and once with an empty reader.
    for (const bool cardOnReader : {true, false}) {
        SCOPED_TRACE(cardOnReader);
        CashierShop s;
        s.addSlip(u"XS1"_s, u"C001"_s, {{S, u"F3"_s, u"200"}});
        // C001 pays 200 by card for the single 200 line, without a reader.
        ASSERT_TRUE(s.settle(u"XS1"_s, CardPayment(Yuan(u"200"))).ok());
        FakeChipReader reader;
        if (cardOnReader)
            reader.card = TMemberInfo{u"C001"_s, Yuan(u"300"), 110, u"e"_s};
        ASSERT_TRUE(reverse(s, u"XS1"_s, &reader).ok());
        // The reader is read exactly once in both runs, even when no card is on it.
        EXPECT_EQ(reader.reads, 1);
        if (cardOnReader) {
            // Balance 300 + 200 given back = 500, points 110 → 100, and the last field kept as
            // "e".
            EXPECT_EQ(reader.card, (TMemberInfo{u"C001"_s, Yuan(u"500"), 100, u"e"_s}));
        } else {
            // With no card to check, nothing is written to the reader.
            EXPECT_TRUE(reader.writes.isEmpty());
        }
        // In both runs the database is updated: member M1, which holds C001, is back to 500.
        EXPECT_EQ(Money::fromDb(s.member(u"M1"_s).value(u"KYE"_s)), Yuan(u"500"));
    }
}

// A card replaced since the sale: the member's card now is the one checked
// and written; the old card on the reader is refused.
TEST(SlipReversal, AReplacedCardIsTheMembersCardNow)
{
    CashierShop s;
    s.addSlip(u"XS1"_s, u"C001"_s, {{S, u"F3"_s, u"200"}});
    ASSERT_TRUE(s.settle(u"XS1"_s, CardPayment(Yuan(u"200"))).ok());
    // Gives member M1 a new card number after the sale, while the slip still names C001.
    s.db.exec(u"UPDATE BASE_KH SET CARDNO = 'C009' WHERE BM = 'M1'"_s);

    FakeChipReader old;
    old.card = TMemberInfo{u"C001"_s, Yuan(u"300"), 110, {}};
    // The old C001 card is refused with the wrong-card text, and the slip stays settled.
    EXPECT_EQ(reverse(s, u"XS1"_s, &old).message, Settlement::wrongCardText());
    EXPECT_EQ(s.slip(u"XS1"_s).value(u"DSTATUS"_s).toString(), SlipCode::Settled);

    FakeChipReader now;
    now.card = TMemberInfo{u"C009"_s, Yuan(u"300"), 110, {}};
    ASSERT_TRUE(reverse(s, u"XS1"_s, &now).ok());
    // The new card C009 is written: 300 + 200 = 500, and points 110 → 100.
    EXPECT_EQ(now.card, (TMemberInfo{u"C009"_s, Yuan(u"500"), 100, {}}));
}

// Random slips for every kind of customer, random lines (counted ones where
// uses are left), random payments: each settled, about two in three reversed
// at once. The ledger check agrees after every step, and every reversal
// returns balances, points, uses and stock to what they were before its
// settlement.
TEST(SlipReversal, SettleThenReverseReturnsEverythingToTheStart)
{
    CashierShop s;
    s.setSetting(u"SY_JF"_s, u"1"_s);
    s.setSetting(u"SY_JF_M"_s, u"3"_s);
    // Every product gets 1000 in stock. 40 rounds × at most 4 lines × at most 3 units = 480, so
    // stock never runs short.
    s.db.exec(u"UPDATE BASE_CP SET FKC = 1000"_s);
    // A fixed seed makes every run draw the same slips. pick(n) returns 0..n-1 by modulo.
    std::mt19937 random(20261211);
    const auto pick = [&random](int n) { return static_cast<int>(random() % n); };
    // The empty QString stands for a walk-in customer.
    const QString cards[] = {QString(), u"C001"_s, u"C002"_s, u"C003"_s};
    const QString items[] = {u"F1"_s, u"F2"_s, u"F3"_s, u"F4"_s, u"P1"_s, u"P2"_s};
    const char16_t *factors[] = {u"1", u"0.8", u"0.85", u"0.666667"};

    int reversed = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Slip numbers XS000 to XS039, padded to three digits.
        const QString dno = u"XS%1"_s.arg(round, 3, 10, QChar(u'0'));
        const QString cardNo = cards[pick(4)];
        // Member code for the card, used for uses, balance and points below. It is empty for a
        // walk-in.
        const QString code = cardNo.isEmpty() ? QString()
                                              : s.db.scalar(u"SELECT BM FROM BASE_KH WHERE "
                                                            "CARDNO = ?"_s,
                                                            {cardNo})
                                                    .toString();

        // Uses left per item, so that counted lines never run short.
        QHash<QString, qint64> left;
        // Uses left come from BASE_KH_JC, plus the KJCXM1 slot of the member row when its item is
        // not listed there already.
        if (!code.isEmpty()) {
            for (const Record &r :
                 s.db.table(u"SELECT JCXM, YC FROM BASE_KH_JC WHERE BM = ?"_s, {code}))
                left.insert(r.value(u"JCXM"_s).toString(), r.value(u"YC"_s).toLongLong());
            const Record held = s.member(code);
            if (!held.value(u"KJCXM1"_s).toString().isEmpty() &&
                !left.contains(held.value(u"KJCXM1"_s).toString()))
                left.insert(held.value(u"KJCXM1"_s).toString(),
                            held.value(u"KJCXMC1"_s).toLongLong());
        }
        QList<FixtureLine> lines;
        QList<std::u16string> prices; // kept alive for the lines
        const int count = 1 + pick(4);
        for (int i = 0; i < count; ++i) {
            const QString item = items[pick(6)];
            const qint64 quantity = 1 + pick(3);
            const bool product = item.startsWith(u'P');
            bool counted = false;
            // Only a service line can be counted, only when enough uses remain, and only on a coin
            // flip. The uses are deducted at once, so later lines of the same slip cannot overdraw
            // them.
            if (!product && left.value(item) >= quantity && pick(2) == 0) {
                counted = true;
                left[item] -= quantity;
            }
            // Prices run from 100 to 30099 fen. Each is kept as a std::u16string because the line
            // only holds a pointer to it.
            prices.append(Money::fromFen(100 + pick(30000)).toString().toStdU16String());
            // The price is left null here and filled in after all lines exist.
            lines.append({product ? P : S, item, nullptr, quantity, factors[pick(4)], counted});
        }
        // Pointers are taken only after every append, because growing the list can move the
        // strings and leave earlier pointers dangling.
        for (int i = 0; i < lines.size(); ++i)
            lines[i].price = prices[i].c_str();
        s.addSlip(dno, cardNo, lines);

        const Money total = Money::fromDb(s.slip(dno).value(u"M_HJ"_s));
        // The reduction is 0 to a tenth of the total. For example, a total of 25000 fen gives
        // 0..2500 fen.
        const Money reduction = Money::fromFen(pick(static_cast<int>(total.fen() / 10) + 1));
        // The request carries the reduction, and amountDue is what the payment must cover exactly.
        SettleRequest request = s.request(dno, reduction);
        const Money due = request.edits.amountDue;
        Payment payment;
        // About one slip in eight is free.
        if (pick(8) == 0) {
            payment.free = true;
        } else if (code.isEmpty()) {
            // A walk-in pays cash with up to 4999 fen over, and the change is set to the
            // difference.
            payment.cash = due + Money::fromFen(pick(5000));
            payment.change = payment.cash - due;
        } else {
            const Record m = s.member(code);
            const Money balance = Money::fromDb(m.value(u"KYE"_s));
            // The card pays at most the due amount and at most the balance, and a negative balance
            // counts as 0. For example, balance 80 and due 120 give a card payment of 0..80.
            const Money cardLimit = std::min(std::max(balance, Money()), due);
            payment.cardPayment = Money::fromFen(pick(static_cast<int>(cardLimit.fen()) + 1));
            Money rest = due - payment.cardPayment;
            // No point offset is tried for member M2.
            const bool counted = code == u"M2";
            if (!counted && pick(2) == 0) {
                // Whole points only: 3 yuan per 100 points.
                const qint64 points = m.value(u"KJF"_s).toLongLong();
                // One point is worth 3 fen. For example, 1000 fen left and 500 points allow
                // min(500, 333) = 333 points, an offset of at most 999 fen.
                const qint64 usable = std::min<qint64>(points, rest.fen() / 3);
                const qint64 spent = usable > 0 ? pick(static_cast<int>(usable) + 1) : 0;
                payment.offset = Money::fromFen(spent * 3);
                rest -= payment.offset;
            }
            // The rest is split at random between bank and cash, so the parts add up to the due
            // amount exactly.
            payment.bank = Money::fromFen(pick(static_cast<int>(rest.fen()) + 1));
            payment.cash = rest - payment.bank;
        }

        const QStringList before = s.balances();
        // Settlement is called directly with this request, so the random reduction applies.
        const Result<SettlementDone> settled =
            Settlement(s.db, s.shop.clock(), s.config).settle(request, payment, s.ui);
        ASSERT_TRUE(settled.ok()) << settled.message.toStdString();
        // M_DX must hold exactly the point offset that was paid.
        EXPECT_EQ(Money::fromDb(s.slip(dno).value(u"M_DX"_s)), payment.offset);
        EXPECT_TRUE(FindLedgerDisagreements(s.db).isEmpty());
        // About one slip in three stays settled. Its effect carries into later rounds, so later
        // slips start from changed balances.
        if (pick(3) == 0)
            continue;
        const Result<ReversalDone> done = reverse(s, dno);
        ASSERT_TRUE(done.ok()) << done.message.toStdString();
        // before was taken just ahead of this settlement, so slips left settled earlier stay part
        // of the expected state.
        EXPECT_EQ(s.balances(), before);
        EXPECT_TRUE(FindLedgerDisagreements(s.db).isEmpty());
        ++reversed;
    }
    // With 40 rounds and a two-in-three chance, about 27 reversals are expected. Requiring more
    // than 10 ensures the reversal path really ran.
    EXPECT_GT(reversed, 10);
    // Points were spent and earned along the way.
    EXPECT_GT(s.db.scalar(u"SELECT COUNT(*) FROM XS_DAN WHERE M_JF > 0"_s).toInt(), 0);
    EXPECT_GT(s.db.scalar(u"SELECT COUNT(*) FROM XS_DAN WHERE X_JF > 0"_s).toInt(), 0);
}

TEST(SalesReceipt, SettlementAndPreviewShowTheSlipAndTheMemberAsStored)
{
    CashierShop s;
    // The shop's name, address and phone are set so the receipt's D_NAME, D_ADDR and D_TEL can be
    // checked.
    s.db.exec(u"UPDATE BASE_SHOP SET name = '丽人美发', daddr = '幸福路88号', dtel = '88886666'"_s);
    s.setSetting(u"AD1"_s, u"欢迎再次光临"_s);
    s.setSetting(u"PT_SY"_s, u"1"_s);
    s.setSetting(u"PT_YG"_s, u"1"_s);
    s.addSlip(u"XS1"_s, u"C001"_s,
              {{S, u"F3"_s, u"200", 3, u"0.8"},
               {S, u"F1"_s, u"30", 1, u"1", true},
               {P, u"P1"_s, u"68", 2, u"0.9"}});
    s.addSlip(u"XS2"_s, {}, {{S, u"F2"_s, u"80"}});
    // Lines total 3×200×0.8 + 0 (counted) + 2×68×0.9 = 602.40, paid as 400 by card plus 202.40. At
    // list prices, 600 + 30 + 136 = 766.
    ASSERT_TRUE(s.settle(u"XS1"_s, CardPayment(Yuan(u"400"), Yuan(u"202.4"))).ok());
    // The clock moves on after settlement, yet D_DATE matches in both uses, so the receipt shows
    // the time stored on the slip.
    s.shop.clock().advanceSecs(65);

    // variable, at settlement, in the preview (nullptr: not set)
    struct Expected
    {
        const char16_t *name;
        const char16_t *settlement;
        const char16_t *preview;
    };
    // A null entry means the variable must be absent. D_ZJ is expected only in the settlement use.
    const Expected member[] = {
        {u"D_NAME", u"丽人美发", u"丽人美发"},
        {u"D_ADDR", u"幸福路88号", u"幸福路88号"},
        {u"D_TEL", u"88886666", u"88886666"},
        {u"AD1", u"欢迎再次光临", u"欢迎再次光临"},
        {u"D_DNO", u"XS1", u"XS1"},
        {u"D_DATE", u"2026-12-11 09:31:10", u"2026-12-11 09:31:10"},
        {u"CARDNO", u"C001", u"C001"},
        {u"D_KNAME", u"张三", u"张三"},
        {u"D_KYE", u"100.00", u"100.00"},
        {u"D_KJF", u"100", u"100"},
        {u"D_KYC", u"4", u"4"},
        {u"D_SYMAN", u"前台小王", u"前台小王"},
        {u"D_ZJ", u"￥766.00", nullptr},
        {u"D_HJ", u"￥602.40", u"￥602.40"},
        {u"D_XJ", u"￥202.40", u"￥202.40"},
        {u"D_HY", u"￥400.00", u"￥400.00"},
        {u"D_XY", u"￥0.00", u"￥0.00"},
        {u"D_DJ", u"￥0.00", u"￥0.00"},
        {u"D_ZL", u"￥0.00", u"￥0.00"},
    };
    // A walk-in has no member name or balance, and CARDNO shows fixed text instead.
    const Expected walkIn[] = {
        {u"CARDNO", u"非会员", u"非会员"}, {u"D_KNAME", nullptr, nullptr},
        {u"D_KYE", nullptr, nullptr},      {u"D_ZJ", u"￥80.00", nullptr},
        {u"D_HJ", u"￥80.00", u"￥80.00"}, {u"D_XJ", u"￥0.00", u"￥0.00"},
    };
    struct Slip
    {
        QString dno;
        const Expected *expected;
        size_t count;
    };
    for (const Slip &slip :
         {Slip{u"XS1"_s, member, std::size(member)}, Slip{u"XS2"_s, walkIn, std::size(walkIn)}}) {
        for (const SalesReceiptUse use : {SalesReceiptUse::Settlement, SalesReceiptUse::Preview}) {
            const bool settlement = use == SalesReceiptUse::Settlement;
            SCOPED_TRACE(testing::Message() << slip.dno.toStdString() << ", "
                                            << (settlement ? "settlement" : "preview"));
            const Result<ReceiptJob> job =
                SalesReceipt(s.db, s.shop.clock(), {slip.dno, u"张三"_s, 100, s.operatorName}, use);
            ASSERT_TRUE(job.ok()) << job.message.toStdString();
            // Both uses print with the template sypt, on both the customer page and the stub.
            EXPECT_EQ(job->templateName, u"sypt"_s);
            EXPECT_TRUE(job->pages.customer);
            EXPECT_TRUE(job->pages.stub);
            for (size_t i = 0; i < slip.count; ++i) {
                const Expected &e = slip.expected[i];
                const QString name = QString::fromUtf16(e.name);
                const char16_t *value = settlement ? e.settlement : e.preview;
                // Checking contains against null also fails on any variable that should be absent
                // but is set.
                EXPECT_EQ(job->data.contains(name), value != nullptr) << name.toStdString();
                if (value) {
                    EXPECT_EQ(job->data.value(name), QString::fromUtf16(value))
                        << name.toStdString();
                }
            }
        }
    }

    // The lines as the bands print them: a counted line totals 0.
    const Result<ReceiptJob> job = SalesReceipt(
        s.db, s.shop.clock(), {u"XS1"_s, u"张三"_s, 100, s.operatorName}, SalesReceiptUse::Preview);
    ASSERT_TRUE(job.ok());
    // F3: 3×200×0.8 = 480. The counted F1 line prints a total of 0.
    const Table services = job->data.dataset(ServiceLinesDataset());
    ASSERT_EQ(services.rowCount(), 2);
    EXPECT_EQ(services.value(0, u"CP_NAME").toString(), u"烫发"_s);
    EXPECT_EQ(services.value(0, u"CP_DW_C").toString(), u"次"_s);
    EXPECT_EQ(Money::fromDb(services.value(0, u"CP_HJ")), Yuan(u"480"));
    EXPECT_EQ(services.value(0, u"CP_COU").toInt(), 3);
    EXPECT_EQ(services.value(1, u"CP_NAME").toString(), u"洗发"_s);
    EXPECT_EQ(Money::fromDb(services.value(1, u"CP_HJ")), Money());
    const Table products = job->data.dataset(ProductLinesDataset());
    ASSERT_EQ(products.rowCount(), 1);
    EXPECT_EQ(products.value(0, u"CP_NAME").toString(), u"洗发水"_s);
    EXPECT_EQ(products.value(0, u"CP_DW_C").toString(), u"瓶"_s);
    // 2×68×0.9 = 122.4.
    EXPECT_EQ(Money::fromDb(products.value(0, u"CP_HJ")), Yuan(u"122.4"));
    // fill replaces a dataset field placeholder, using the format after the colon to print two
    // decimals.
    EXPECT_EQ(job->data.fill(u"${frxdbdtstXS_CPS2.CP_NAME} ${frxdbdtstXS_CPS2.CP_HJ:0.00}"_s),
              u"洗发水 122.40"_s);

    const Result<ReceiptJob> missing =
        SalesReceipt(s.db, s.shop.clock(), {u"XS9"_s, {}, 0, {}}, SalesReceiptUse::Preview);
    // An unknown slip number is refused with a message instead of producing an empty receipt.
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.message, u"单据不存在"_s);
}

TEST(SalesReceipt, ModeFollowsTheSetting)
{
    CashierShop s;
    EXPECT_EQ(PrintQuestion(), u"是否打印小票"_s);
    // "0" asks, "1" prints and "2" prints nothing. An empty setting falls back to asking.
    const std::pair<QString, ReceiptMode> cases[] = {{u"0"_s, ReceiptMode::Ask},
                                                     {u"1"_s, ReceiptMode::Print},
                                                     {u"2"_s, ReceiptMode::None},
                                                     {u""_s, ReceiptMode::Ask}};
    for (const auto &[setting, mode] : cases) {
        s.setSetting(u"SYPT"_s, setting);
        EXPECT_EQ(SalesReceiptMode(s.db), mode) << setting.toStdString();
    }
}
