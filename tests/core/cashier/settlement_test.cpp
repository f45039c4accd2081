// Settlement: what the payment dialog opens with, the points a slip earns,
// what one settlement stores for each kind of customer, the limits applied
// again at "结算(F5)", a failure at any step leaving the database as it was,
// two desks on one slip, and the message after it.
#include "core/accounts/ledger_check.h"
#include "core/cashier/settlement.h"
#include "core/sms/auto_message.h"
#include "core/sms/sms_test_support.h"
#include "slip_fixture.h"
#include "support/failing_writes.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace velora;
using namespace velora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Short aliases for the two slip line codes keep the case tables compact: S marks a service line,
// whose items are the F codes in the cases, and P marks a product line, whose items are the P
// codes.
const QString S = SlipCode::ServiceLine;
const QString P = SlipCode::ProductLine;

// Reads a money column through Money::fromDb, so comparisons use Money equality rather than raw
// doubles from the record.
Money money(const Record &r, const QString &column)
{
    return Money::fromDb(r.value(column));
}

// Point and count columns are read as doubles and rounded to the nearest integer with qRound64, so
// a value stored as 7.9999 compares as 8.
qint64 whole(const Record &r, const QString &column)
{
    return qRound64(r.value(column).toDouble());
}

} // namespace

TEST(Settlement, PrepareProposesThePaymentAndAsksForJointPayment)
{
    struct Case
    {
        const char *name;
        QString cardNo;
        // The fixture's own balance is used when this is null; C001's balance covers 80.
        const char16_t *balance; // the member's KYE, when given
        const char16_t *due;     // of one 200 line, by a reduction
        QList<bool> answers;
        bool asked;
        CustomerKind kind;
        const char16_t *card;
        const char16_t *cash;
        // Only stored-value cards get a ceiling. At SY_JF 1 and SY_JF_M 5, C001's 100 points give
        // 5, the same rate at which 60 points pay an offset of 3 elsewhere in this file.
        std::optional<Money> maxOffset;
    };
    const auto sv = CustomerKind::StoredValue;
    const Case cases[] = {
        {"walk-in", {}, nullptr, u"80", {}, false, CustomerKind::WalkIn, u"0", u"80", std::nullopt},
        {"balance covers the amount",
         u"C001"_s,
         nullptr,
         u"80",
         {},
         false,
         sv,
         u"80",
         u"0",
         Yuan(u"5")},
        {"50 against 80, joint payment",
         u"C001"_s,
         u"50",
         u"80",
         {true},
         true,
         sv,
         u"50",
         u"30",
         Yuan(u"5")},
        {"50 against 80, joint payment declined",
         u"C001"_s,
         u"50",
         u"80",
         {false},
         true,
         sv,
         u"80",
         u"0",
         Yuan(u"5")},
        {"48.5 rounds to 48, below 48.2: no question",
         u"C001"_s,
         u"48.2",
         u"48.5",
         {},
         false,
         sv,
         u"48.5",
         u"0",
         Yuan(u"5")},
        {"49.5 rounds to 50, above 49.7: asked",
         u"C001"_s,
         u"49.7",
         u"49.5",
         {true},
         true,
         sv,
         u"49.5",
         u"0",
         Yuan(u"5")},
        {"counted card: never asked, no points",
         u"C002"_s,
         nullptr,
         u"300",
         {},
         false,
         CustomerKind::Counted,
         u"300",
         u"0",
         std::nullopt},
    };
    // The two rounding cases show the question is decided on the due rounded to a whole yuan,
    // halves going to the even neighbour. 48.5 becomes 48, which is not above 48.2, so no
    // question. 49.5 becomes 50, which is above 49.7, so the question is asked. The card still
    // pays all 49.5 because the balance actually covers it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh shop, so one case's balance update or answers cannot leak into
        // the next.
        CashierShop s;
        s.setSetting(u"SY_JF"_s, u"1"_s);
        s.setSetting(u"SY_JF_M"_s, u"5"_s);
        if (c.balance)
            s.db.exec(u"UPDATE BASE_KH SET KYE = ? WHERE CARDNO = ?"_s,
                      {Yuan(c.balance).toDb(), c.cardNo});
        // The slip has one 400 service line. The request below subtracts 400 minus the case's due
        // as a reduction, so the amount due comes out as exactly c.due.
        s.addSlip(u"XS1"_s, c.cardNo, {{S, u"F3"_s, u"400"}});
        // Scripted answers are consumed in order by questions the settlement asks; an empty list
        // means no question is expected.
        s.ui.answers = c.answers;
        const Result<PaymentPlan> plan =
            Settlement(s.db, s.shop.clock(), s.config)
                .prepare(s.request(u"XS1"_s, Yuan(u"400") - Yuan(c.due)), s.ui);
        ASSERT_TRUE(plan.ok()) << plan.message.toStdString();
        // Only the joint-payment question may appear, and only in the cases whose balance falls
        // short of the due.
        EXPECT_EQ(s.ui.shown, c.asked ? QStringList{u"ask:是否启用联合结账"_s} : QStringList{});
        // When the joint payment is declined, the card is proposed for the whole due and cash
        // stays 0, even though the balance is lower.
        EXPECT_EQ(plan->kind, c.kind);
        EXPECT_EQ(plan->amountDue, Yuan(c.due));
        EXPECT_EQ(plan->cardPayment, Yuan(c.card));
        EXPECT_EQ(plan->cash, Yuan(c.cash));
        EXPECT_EQ(plan->maxOffset, c.maxOffset);
        // cardBalance is checked only where the case overrode KYE, so it equals the figure just
        // written.
        if (c.balance) {
            EXPECT_EQ(plan->cardBalance, Yuan(c.balance));
        }
    }
}

// Each case breaks one rule and expects one exact refusal text. No question may be shown first, so
// every check here runs before any prompt.
TEST(Settlement, PrepareRefusesInOrder)
{
    struct Case
    {
        const char *name;
        QString cardNo;
        QList<FixtureLine> lines;
        std::function<void(CashierShop &)> before;
        QString message;
    };
    // The first case breaks two rules: the slip is settled, and its counted line asks for 9 uses
    // where C001's F1 holds 5. Expecting the settled text shows that check comes first.
    const Case cases[] = {
        {"settled already",
         u"C001"_s,
         {{S, u"F1"_s, u"30", 9, u"1", true}},
         [](CashierShop &s) { s.db.exec(u"UPDATE XS_DAN SET DSTATUS = '1002'"_s); },
         u"单据已结算"_s},
        {"two counted lines need 6 of 5 uses", u"C001"_s,
         QList<FixtureLine>{{S, u"F1"_s, u"30", 2, u"1", true}, {S, u"F1"_s, u"30", 4, u"1", true}},
         nullptr, u"计次余额不足，请重新输入！"_s},
        {"a slot holds 4, 5 asked",
         u"C001"_s,
         {{S, u"F2"_s, u"80", 5, u"1", true}},
         nullptr,
         u"计次余额不足，请重新输入！"_s},
        {"a counted line on a walk-in slip",
         {},
         {{S, u"F1"_s, u"30", 1, u"1", true}},
         nullptr,
         u"计次余额不足，请重新输入！"_s},
        {"no lines", u"C001"_s, {}, nullptr, u"消费明细为空"_s},
        {"another shop's card without a reader",
         u"Y9001"_s,
         {{P, u"P1"_s, u"68"}},
         nullptr,
         u"异店卡只能在设置了IC卡读写器时结算"_s},
        {"a slot count below zero",
         u"C001"_s,
         {{S, u"F3"_s, u"200"}},
         [](CashierShop &s) { s.db.exec(u"UPDATE BASE_KH SET KJCXMC3 = -1 WHERE BM = 'M1'"_s); },
         u"会员计次不足"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CashierShop s;
        // Lines are added before before() runs, so the case's update hits rows the fixture already
        // created.
        s.addSlip(u"XS1"_s, c.cardNo, c.lines);
        if (c.before)
            c.before(s);
        const Result<PaymentPlan> plan =
            Settlement(s.db, s.shop.clock(), s.config).prepare(s.request(u"XS1"_s), s.ui);
        // A refused prepare carries its reason in message and no plan.
        EXPECT_FALSE(plan.ok());
        EXPECT_EQ(plan.message, c.message);
        EXPECT_TRUE(s.ui.shown.isEmpty());
    }
}

TEST(Settlement, PointsEarnedByAmountOrByTheLinesRates)
{
    struct Case
    {
        const char *name;
        bool isJEJF;
        QString JEJF;
        QList<FixtureLine> lines;
        const char16_t *due;
        qint64 points;
    };
    // In the rates mode the due is not used. 200 at 5 % gives 10 points whether the due is 95 or
    // anything else, and a line's quantity never multiplies it: 200 × 0.8 × 5 % is 8 for quantity
    // 3.
    const Case cases[] = {
        {"by amount: 95 at 10 yuan a point", true, u"10"_s, {{S, u"F3"_s, u"200"}}, u"95", 9},
        {"by amount with JEJF 0: by the rates", true, u"0"_s, {{S, u"F3"_s, u"200"}}, u"95", 10},
        {"by amount with JEJF empty: by the rates", true, {}, {{S, u"F3"_s, u"200"}}, u"95", 10},
        {"200 × 0.8, quantity 3, at 5 %: quantity not counted",
         false,
         {},
         {{S, u"F3"_s, u"200", 3, u"0.8"}},
         u"480",
         8},
        {"items without points earn none",
         false,
         {},
         QList<FixtureLine>{{S, u"F1"_s, u"30", 4}, {P, u"P2"_s, u"45", 2}},
         u"210",
         0},
        // 135 + 150 at 5 % is 14.25, 68 at 2 % is 1.36: 15.61 truncated.
        {"services at 5 %, products at 2 %, counted lines included",
         false,
         {},
         QList<FixtureLine>{{S, u"F3"_s, u"150", 1, u"0.9"},
                            {S, u"F4"_s, u"150", 1, u"1", true},
                            {P, u"P1"_s, u"68", 5}},
         u"203",
         15},
        // 4.9995 + 0.0005: 4 and 0 if each line were truncated.
        {"the parts are added before truncating",
         false,
         {},
         QList<FixtureLine>{{S, u"F3"_s, u"99.99", 1}, {S, u"F4"_s, u"0.01", 1}},
         u"100",
         5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CashierShop s;
        // The mode comes from the config object handed to Settlement, not from the settings table,
        // so it is set directly on s.config before construction.
        s.config.isJEJF = c.isJEJF;
        s.config.JEJF = c.JEJF;
        s.addSlip(u"XS1"_s, u"C001"_s, c.lines);
        const Result<qint64> points =
            Settlement(s.db, s.shop.clock(), s.config)
                .pointsEarned(u"XS1"_s, *s.memberOf(u"XS1"_s), Yuan(c.due));
        ASSERT_TRUE(points.ok()) << points.message.toStdString();
        EXPECT_EQ(*points, c.points);
    }
}

// Each case settles one slip of a fresh shop and checks the slip's payment
// columns and what moved: balance, points, spending, uses, stock.
TEST(Settlement, StoresThePaymentAndMovesWhatTheSlipTakes)
{
    // Every field defaults to no change, so a case lists only what moves. Positional braces fill
    // balance, points and spending in that order, and a designated initializer such as .p1 = -3
    // picks one field.
    struct Moves
    {
        const char16_t *balance = u"0"; // KYE change
        qint64 points = 0;
        const char16_t *spending = u"0";
        qint64 uses = 0; // KYC change
        qint64 f1 = 0;   // F1 item uses change
        qint64 slot1 = 0;
        qint64 p1 = 0; // stock change
    };
    struct Case
    {
        const char *name;
        QString cardNo;
        QString code;
        QList<FixtureLine> lines;
        Payment payment;
        // These six are compared, in order, with the slip's M_XJ, M_HY, M_XY, M_DX, M_ZL and M_MD
        // columns.
        const char16_t *xj, *hy, *xy, *dx, *zl, *md;
        qint64 earned;
        qint64 spent;
        Moves moves;
    };
    // 100 handed over for an 80 due, with 20 back. The slip stores 100 as cash and 20 as change,
    // not a net 80.
    Payment over;
    over.cash = Yuan(u"100");
    over.change = Yuan(u"20");
    Payment exact;
    exact.cash = Yuan(u"80");
    // The card pays 197 and the offset 3, together the 200 due. At the shop's rate the offset
    // costs 60 points, which is stored as spent whatever offsetPoints says.
    Payment offset = CardPayment(Yuan(u"197"));
    offset.offset = Yuan(u"3");
    offset.offsetPoints = 999; // recomputed from the rate, never taken as given
    // A free slip stores the whole due as waived and nothing as cash, even though cash is set on
    // the payment.
    Payment free;
    free.free = true;
    free.cash = Yuan(u"80");
    // Card 40 and cash 10, with 30 by bank card. Only the card part moves the balance, by -40.
    Payment mixed = CardPayment(Yuan(u"40"), Yuan(u"10"));
    mixed.bank = Yuan(u"30");
    // In the counted-uses case, the two F1 lines of 2 and 1 take 3 from the item's uses, and F2's
    // 3 uses come from slot 1. P1 at 68 earns 1 point at 2 % (1.36 truncated). Only P1 counts as
    // spending, 68.
    const Case cases[] = {
        {"walk-in paying exact cash",
         {},
         {},
         {{S, u"F2"_s, u"80"}},
         exact,
         u"80",
         u"0",
         u"0",
         u"0",
         u"0",
         u"0",
         0,
         0,
         {}},
        {"walk-in giving more cash than due; two lines of one product lower the stock by 3",
         {},
         {},
         QList<FixtureLine>{
             {P, u"P1"_s, u"20", 1, u"1"}, {P, u"P1"_s, u"20", 2, u"1"}, {S, u"F1"_s, u"20"}},
         over,
         u"100",
         u"0",
         u"0",
         u"0",
         u"20",
         u"0",
         0,
         0,
         {.p1 = -3}},
        {"stored value: the balance covers the amount",
         u"C001"_s,
         u"M1"_s,
         {{S, u"F3"_s, u"200", 3, u"0.8"}},
         CardPayment(Yuan(u"480")),
         u"0",
         u"480",
         u"0",
         u"0",
         u"0",
         u"0",
         8,
         0,
         {u"-480", 8, u"480"}},
        {"stored value: the balance of 40 on the card, 40 in cash",
         u"C003"_s,
         u"M3"_s,
         {{S, u"F1"_s, u"80"}},
         CardPayment(Yuan(u"40"), Yuan(u"40")),
         u"40",
         u"40",
         u"0",
         u"0",
         u"0",
         u"0",
         0,
         0,
         {u"-40", 0, u"80"}},
        {"stored value: an offset of 3 at SY_JF_M 5 uses 60 points",
         u"C001"_s,
         u"M1"_s,
         {{S, u"F3"_s, u"200"}},
         offset,
         u"0",
         u"197",
         u"0",
         u"3",
         u"0",
         u"0",
         10,
         60,
         {u"-197", 10 - 60, u"200"}},
        {"stored value: counted uses from an item and from a slot",
         u"C001"_s,
         u"M1"_s,
         QList<FixtureLine>{{S, u"F1"_s, u"30", 2, u"1", true},
                            {S, u"F1"_s, u"30", 1, u"1", true},
                            {S, u"F2"_s, u"80", 3, u"1", true},
                            {P, u"P1"_s, u"68", 1}},
         mixed,
         u"10",
         u"40",
         u"30",
         u"0",
         u"0",
         u"0",
         1,
         0,
         {u"-40", 1, u"68", -3, -3, -3, -1}},
        {"counted card: balance, spending and uses, no points",
         u"C002"_s,
         u"M2"_s,
         QList<FixtureLine>{{S, u"F1"_s, u"30", 2, u"1", true}, {S, u"F3"_s, u"200"}},
         CardPayment(Yuan(u"150"), Yuan(u"50")),
         u"50",
         u"150",
         u"0",
         u"0",
         u"0",
         u"0",
         0,
         0,
         {u"-150", 0, u"200", -2, -2}},
        {"free slip: the amount waived, nothing paid",
         u"C001"_s,
         u"M1"_s,
         {{S, u"F2"_s, u"80"}},
         free,
         u"0",
         u"0",
         u"0",
         u"0",
         u"0",
         u"80",
         0,
         0,
         {u"0", 0, u"80"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CashierShop s;
        s.setSetting(u"SY_JF"_s, u"1"_s);
        s.setSetting(u"SY_JF_M"_s, u"5"_s);
        s.addSlip(u"XS1"_s, c.cardNo, c.lines);
        // Walk-ins have no member row, so an empty Record stands in and the member checks below
        // are skipped.
        const Record before = c.code.isEmpty() ? Record() : s.member(c.code);
        const qint64 f1Before = c.code.isEmpty() ? 0 : s.itemUses(c.code, u"F1"_s);
        const qint64 p1Before = s.stock(u"P1"_s);
        // A snapshot of every row's balances lets the walk-in branch prove that only P1's stock
        // row changed.
        const QStringList othersBefore = s.balances();
        // Advancing the clock ten minutes makes the stamped time differ from the moment the slip
        // was added, so LDATE is shown to come from the settlement.
        s.shop.clock().advanceSecs(600);

        const Result<SettlementDone> done = s.settle(u"XS1"_s, c.payment);
        ASSERT_TRUE(done.ok()) << done.message.toStdString();
        const Record slip = s.slip(u"XS1"_s);
        EXPECT_EQ(slip.value(u"DSTATUS"_s).toString(), u"1002"_s);
        EXPECT_EQ(slip.value(u"RU_DATE"_s).toString(), u"2026-12-11"_s);
        EXPECT_EQ(slip.value(u"RU_MAN"_s).toString(), s.operatorName);
        EXPECT_EQ(slip.value(u"RU_MEMO"_s).toString(), u"老顾客"_s);
        EXPECT_EQ(slip.value(u"M_SDNO"_s).toString(), u"S-1"_s);
        EXPECT_EQ(slip.value(u"C_WK"_s).toInt(), 2);
        // M_YS must equal the due computed by the fixture from the lines, whatever the parts of
        // the payment are.
        EXPECT_EQ(money(slip, u"M_YS"_s), s.amountDue(u"XS1"_s));
        EXPECT_EQ(money(slip, u"M_XJ"_s), Yuan(c.xj));
        EXPECT_EQ(money(slip, u"M_HY"_s), Yuan(c.hy));
        EXPECT_EQ(money(slip, u"M_XY"_s), Yuan(c.xy));
        EXPECT_EQ(money(slip, u"M_DX"_s), Yuan(c.dx));
        EXPECT_EQ(money(slip, u"M_ZL"_s), Yuan(c.zl));
        EXPECT_EQ(money(slip, u"M_MD"_s), Yuan(c.md));
        EXPECT_EQ(whole(slip, u"X_JF"_s), c.earned);
        EXPECT_EQ(whole(slip, u"M_JF"_s), c.spent);
        EXPECT_EQ(done->pointsEarned, c.earned);
        EXPECT_EQ(done->pointsUsed, c.spent);
        EXPECT_EQ(s.stock(u"P1"_s) - p1Before, c.moves.p1);

        if (c.code.isEmpty()) {
            // No member row moves for a walk-in.
            QStringList stockLess = s.balances();
            QStringList expected = othersBefore;
            // Rows of P1 are dropped from both lists because stock does move for a walk-in buying
            // a product; everything else must be identical.
            for (QStringList *list : {&stockLess, &expected})
                list->removeIf([](const QString &row) { return row.startsWith(u"P1|"); });
            EXPECT_EQ(stockLess, expected);
            continue;
        }
        const Record after = s.member(c.code);
        EXPECT_EQ(money(after, u"KYE"_s) - money(before, u"KYE"_s), Yuan(c.moves.balance));
        EXPECT_EQ(whole(after, u"KJF"_s) - whole(before, u"KJF"_s), c.moves.points);
        EXPECT_EQ(money(after, u"XFSUM"_s) - money(before, u"XFSUM"_s), Yuan(c.moves.spending));
        EXPECT_EQ(whole(after, u"KYC"_s) - whole(before, u"KYC"_s), c.moves.uses);
        EXPECT_EQ(s.itemUses(c.code, u"F1"_s) - f1Before, c.moves.f1);
        EXPECT_EQ(whole(after, u"KJCXMC1"_s) - whole(before, u"KJCXMC1"_s), c.moves.slot1);
        EXPECT_EQ(after.value(u"LDATE"_s).toString(), u"2026-12-11 09:40:05"_s);
        // The returned figures must match what was stored. pointsShown is the member's points
        // before this settlement, not after.
        EXPECT_EQ(done->balanceAfter, money(after, u"KYE"_s));
        EXPECT_EQ(done->usesAfter, whole(after, u"KYC"_s));
        EXPECT_EQ(done->pointsShown, whole(before, u"KJF"_s));
        // The ledger check follows the slip: balance, points (X_JF, M_JF), uses.
        const std::optional<LedgerCheck> check =
            CheckMemberLedger(s.db, after.value(u"CARDNO"_s).toString());
        ASSERT_TRUE(check);
        // expectedPoints is printed as -1 when the check has none, so a failure still shows
        // something.
        EXPECT_TRUE(check->agrees()) << check->expectedPoints.value_or(-1);
        // The whole database is checked too, so a settlement cannot leave another member's ledger
        // disagreeing.
        EXPECT_TRUE(FindLedgerDisagreements(s.db).isEmpty());
    }
}

// "结算(F5)" applies the dialog's limits again, with the member as stored
// now: nothing is stored when one is broken.
TEST(Settlement, LimitsAreCheckedAgainAtTheEnd)
{
    struct Case
    {
        const char *name;
        QString cardNo;
        Payment payment;
        std::function<void(CashierShop &)> before;
        QString message;
    };
    // 5.05 is just above the 5 that C001's 100 points pay. The same payment is reused for the
    // switched-off cases, which therefore expect the points refusal rather than the amount one;
    // that check comes first.
    Payment tooMuchOffset = CardPayment(Yuan(u"190"));
    tooMuchOffset.offset = Yuan(u"5.05");
    Payment offsetCounted = CardPayment(Yuan(u"190"));
    offsetCounted.offset = Yuan(u"1");
    Payment negativeBank = CardPayment(Yuan(u"10"));
    negativeBank.bank = Yuan(u"-10");
    // Card 10 and cash 190 on a slip without a member: any card part makes a walk-in's payment
    // refused.
    Payment walkInCard = CardPayment(Yuan(u"10"), Yuan(u"190"));
    // In the second case the request still shows a balance that covered 200, but KYE is lowered to
    // 150 afterwards. The refusal proves the check reads the member as stored now.
    const Case cases[] = {
        {"card payment above the balance", u"C003"_s, CardPayment(Yuan(u"40.01")), nullptr,
         u"会员卡付款不能大于卡内余额"_s},
        {"the balance spent at another desk since", u"C001"_s, CardPayment(Yuan(u"200")),
         [](CashierShop &s) { s.db.exec(u"UPDATE BASE_KH SET KYE = 150 WHERE BM = 'M1'"_s); },
         u"会员卡付款不能大于卡内余额"_s},
        {"an offset above what 100 points pay", u"C001"_s, tooMuchOffset, nullptr,
         u"抵现不能大于可抵金额"_s},
        {"an offset with points switched off", u"C001"_s, tooMuchOffset,
         [](CashierShop &s) { s.setSetting(u"SY_JF"_s, u"0"_s); }, u"不能使用积分抵现"_s},
        {"an offset with SY_JF_M 0", u"C001"_s, tooMuchOffset,
         [](CashierShop &s) { s.setSetting(u"SY_JF_M"_s, u"0"_s); }, u"不能使用积分抵现"_s},
        {"an offset on a counted card", u"C002"_s, offsetCounted, nullptr, u"不能使用积分抵现"_s},
        {"a negative part", u"C001"_s, negativeBank, nullptr, u"付款金额不能小于0"_s},
        {"a walk-in paying by card", {}, walkInCard, nullptr, u"散客不能使用会员卡或积分付款"_s},
        {"the slip's member changed at another desk", u"C001"_s, CardPayment(Yuan(u"200")),
         [](CashierShop &s) {
             s.db.exec(u"UPDATE XS_DAN SET KH_ID = 'M3', CARDNO = 'C003' WHERE DNO = 'XS1'"_s);
         },
         u"单据的顾客已更改，请重新选择单据"_s},
        {"another shop's card without a reader", u"Y9001"_s, CardPayment(Yuan(u"200")), nullptr,
         u"异店卡只能在设置了IC卡读写器时结算"_s},
        {"a lost card", u"C001"_s, CardPayment(Yuan(u"200")),
         [](CashierShop &s) { s.db.exec(u"UPDATE BASE_KH SET KST = '2' WHERE BM = 'M1'"_s); },
         u"该会员卡号已挂失"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CashierShop s;
        s.setSetting(u"SY_JF"_s, u"1"_s);
        s.setSetting(u"SY_JF_M"_s, u"5"_s);
        s.addSlip(u"XS1"_s, c.cardNo, {{S, u"F3"_s, u"200"}});
        // The window's request is made before another desk changes anything.
        const SettleRequest request = s.request(u"XS1"_s);
        if (c.before)
            c.before(s);
        // Snapshots are taken after before(), so the comparison shows that settle itself wrote
        // nothing.
        const QStringList balances = s.balances();
        const QStringList slips = s.slips();
        const Result<SettlementDone> done =
            Settlement(s.db, s.shop.clock(), s.config).settle(request, c.payment, s.ui);
        EXPECT_FALSE(done.ok());
        EXPECT_EQ(done.message, c.message);
        EXPECT_EQ(s.balances(), balances);
        EXPECT_EQ(s.slips(), slips);
    }
}

// A failure at any step of a settlement leaves the database as it was and the
// card as it was; settling again once the cause is gone applies it exactly
// once, the same as a settlement that never failed.
TEST(Settlement, AFailureAtAnyStepLeavesNothingAndARetryAppliesOnce)
{
    // One step is made to fail per run, for each kind of customer. Each run is compared with a
    // reference settlement of the same setup where nothing fails.
    enum class Failure { CardRead, CardWrite, MemberUpdate, StockUpdate, StatusStore, Commit };
    enum class Customer { WalkIn, StoredValue, Counted, OtherShop };
    // The image on the reader for another shop's card. Its 300 and 50 are also copied into the
    // request by request() below.
    const TMemberInfo otherCard{u"Y9001"_s, Yuan(u"300"), 50, u"X"_s};

    struct Setup
    {
        QString cardNo;
        QList<FixtureLine> lines;
        Payment payment;
        std::optional<TMemberInfo> card; // on the reader
    };
    const auto setupFor = [&](Customer customer) {
        const QList<FixtureLine> products{{P, u"P1"_s, u"68", 2}};
        switch (customer) {
        case Customer::WalkIn:
            // The 400 and 64 in the positional Payment match the 336 due: two P1 at 68 and the 200
            // service. The reader holds a C001 card that the walk-in's settlement must never read.
            return Setup{{},
                         products + QList<FixtureLine>{{S, u"F3"_s, u"200"}},
                         Payment{Yuan(u"400"), {}, {}, {}, {}, 0, Yuan(u"64"), false},
                         TMemberInfo{u"C001"_s, Yuan(u"500"), 100, {}}};
        case Customer::StoredValue: {
            // Card 290, cash 43 and offset 3 make the 336 due. The counted F1 line adds nothing to
            // it. The reader's image holds older figures, 1 and 1, which the settlement replaces
            // with the stored ones.
            Payment p = CardPayment(Yuan(u"290"), Yuan(u"43"));
            p.offset = Yuan(u"3");
            return Setup{u"C001"_s,
                         products + QList<FixtureLine>{{S, u"F3"_s, u"200"},
                                                       {S, u"F1"_s, u"30", 2, u"1", true}},
                         p, TMemberInfo{u"C001"_s, Yuan(u"1"), 1, u"X"_s}};
        }
        case Customer::Counted:
            // The counted F4 line is free of charge here, so the card pays only the 136 for the
            // products.
            return Setup{u"C002"_s,
                         products + QList<FixtureLine>{{S, u"F4"_s, u"150", 1, u"1", true}},
                         CardPayment(Yuan(u"136")), TMemberInfo{u"C002"_s, Yuan(u"2"), 0, {}}};
        case Customer::OtherShop: {
            // Card 236 and offset 2 make 136 + 100. The expected card afterwards holds 300 − 236 =
            // 64 and 50 − 40 points, so this card earns no points.
            Payment p = CardPayment(Yuan(u"236"));
            p.offset = Yuan(u"2");
            return Setup{u"Y9001"_s, products + QList<FixtureLine>{{S, u"F3"_s, u"100"}}, p,
                         otherCard};
        }
        }
        // Reached only for a value outside the four enumerators.
        return Setup{};
    };
    const auto nameOf = [](Customer c) {
        switch (c) {
        case Customer::WalkIn:
            return "walk-in";
        case Customer::StoredValue:
            return "stored value";
        case Customer::Counted:
            return "counted";
        case Customer::OtherShop:
            return "other shop";
        }
        return "";
    };

    struct Outcome
    {
        QStringList balances, slips;
        std::optional<TMemberInfo> card;
    };
    // The same settlement in a shop where nothing fails.
    const auto prepareShop = [&](CashierShop &s, const Setup &setup) {
        s.setSetting(u"SY_JF"_s, u"1"_s);
        s.setSetting(u"SY_JF_M"_s, u"5"_s);
        s.addSlip(u"XS1"_s, setup.cardNo, setup.lines);
    };
    // For another shop's card the figures come from the card, not the database, so the request
    // carries the card's 300 and 50 as the window would have read them.
    const auto request = [](CashierShop &s) {
        SettleRequest r = s.request(u"XS1"_s);
        if (r.member && r.member->otherShop) {
            r.member->balance = Yuan(u"300");
            r.member->points = 50;
        }
        return r;
    };

    for (const Customer customer :
         {Customer::WalkIn, Customer::StoredValue, Customer::Counted, Customer::OtherShop}) {
        const Setup setup = setupFor(customer);
        Outcome reference;
        {
            CashierShop s;
            prepareShop(s, setup);
            FakeChipReader reader;
            reader.card = setup.card;
            const Result<SettlementDone> done = Settlement(s.db, s.shop.clock(), s.config, &reader)
                                                    .settle(request(s), setup.payment, s.ui);
            ASSERT_TRUE(done.ok()) << nameOf(customer) << ": " << done.message.toStdString();
            // The reference holds the tables and the card image after an unfailed settlement.
            // Every retry below must reach exactly this.
            reference = {s.balances(), s.slips(), reader.card};
            if (customer == Customer::OtherShop) {
                EXPECT_EQ(reader.card, (TMemberInfo{u"Y9001"_s, Yuan(u"64"), 50 - 40, u"X"_s}));
            }
            if (customer == Customer::StoredValue) {
                // 500 − 290 leaves 210 on the card. Points are 100 + 11 − 60: 10 for the 200
                // service, 1 from 68 at 2 %, and 60 spent on the offset of 3.
                EXPECT_EQ(reader.card,
                          (TMemberInfo{u"C001"_s, Yuan(u"210"), 100 + 11 - 60, u"X"_s}));
            }
        }

        for (const Failure failure :
             {Failure::CardRead, Failure::CardWrite, Failure::MemberUpdate, Failure::StockUpdate,
              Failure::StatusStore, Failure::Commit}) {
            SCOPED_TRACE(testing::Message()
                         << nameOf(customer) << ", failure " << static_cast<int>(failure));
            CashierShop s;
            prepareShop(s, setup);
            FakeChipReader reader;
            reader.card = setup.card;
            const Outcome start{s.balances(), s.slips(), reader.card};

            // Does this step happen for this customer at all?
            bool applies = true;
            QString expected;
            std::unique_ptr<FailingUpdates> failUpdate;
            std::unique_ptr<FailingCommit> failCommit;
            // Steps that cannot happen for a customer are marked as not applying: there is no card
            // for a walk-in, and no member row for a walk-in or another shop's card. Those runs
            // must settle normally.
            switch (failure) {
            case Failure::CardRead:
                applies = customer != Customer::WalkIn;
                // Own shop: a card is read, but another one. Another shop's
                // card: nothing can be read.
                if (customer == Customer::OtherShop) {
                    reader.card.reset();
                    expected = u"读取IC卡失败，单据未结算"_s;
                } else if (applies) {
                    reader.card = TMemberInfo{u"C999"_s, Yuan(u"9"), 9, {}};
                    expected = Settlement::wrongCardText();
                }
                break;
            case Failure::CardWrite:
                applies = customer != Customer::WalkIn;
                reader.failWrite = true;
                expected = u"写入IC卡失败，单据未结算"_s;
                break;
            case Failure::MemberUpdate:
                applies = customer == Customer::StoredValue || customer == Customer::Counted;
                failUpdate = std::make_unique<FailingUpdates>(s.db, u"BASE_KH"_s, u"磁盘已满"_s);
                // A trailing ellipsis marks a prefix: only the text before it must match, since
                // the rest carries the database's error.
                expected = u"结算失败：…"_s;
                break;
            case Failure::StockUpdate:
                failUpdate = std::make_unique<FailingUpdates>(s.db, u"BASE_CP"_s, u"磁盘已满"_s);
                expected = u"结算失败：…"_s;
                break;
            case Failure::StatusStore:
                failUpdate = std::make_unique<FailingUpdates>(s.db, u"XS_DAN"_s, u"磁盘已满"_s);
                expected = u"结算失败：…"_s;
                break;
            case Failure::Commit:
                // The commit is made to fail on an UPDATE of XS_DAN, after the card may already
                // have been written. That is why the image must be put back.
                failCommit =
                    std::make_unique<FailingCommit>(s.db, u"XS_DAN"_s, u"磁盘已满"_s, u"UPDATE"_s);
                expected = u"结算失败：…"_s;
                break;
            }
            // Taken after the case changed the reader, so it is the card the failing attempt saw,
            // wrong card or none included.
            const std::optional<TMemberInfo> cardBeforeFailure = reader.card;
            Settlement settlement(s.db, s.shop.clock(), s.config, &reader);
            // The same Settlement object is used for the retry, so nothing kept inside it from the
            // failed attempt may change the outcome.
            const Result<SettlementDone> first = settlement.settle(request(s), setup.payment, s.ui);
            // The injected failures are dropped here; the retry below expects every write to go
            // through again.
            failUpdate.reset();
            failCommit.reset();
            // No transaction may be left open, whether the attempt failed or succeeded.
            EXPECT_EQ(s.db.transactionDepth(), 0);

            if (!applies) {
                // Settled as if nothing had been set to fail.
                ASSERT_TRUE(first.ok()) << first.message.toStdString();
            } else {
                EXPECT_FALSE(first.ok());
                if (expected.endsWith(u'…')) {
                    EXPECT_TRUE(first.message.startsWith(expected.chopped(1)))
                        << first.message.toStdString();
                } else {
                    EXPECT_EQ(first.message, expected);
                }
                EXPECT_EQ(s.balances(), start.balances);
                EXPECT_EQ(s.slips(), start.slips);
                // A card written before the commit failed has its image back.
                EXPECT_EQ(reader.card, cardBeforeFailure);
            }

            // The cause gone, the desk settles again: applied once.
            reader.card = applies ? start.card : reader.card;
            reader.failWrite = false;
            const Result<SettlementDone> retry = settlement.settle(request(s), setup.payment, s.ui);
            if (applies) {
                ASSERT_TRUE(retry.ok()) << retry.message.toStdString();
            } else {
                // Retrying a slip that was already settled is refused with the settled text, and
                // the state still equals the reference, so nothing is applied twice.
                EXPECT_EQ(retry.message, Settlement::settledText());
            }
            EXPECT_EQ(s.balances(), reference.balances);
            EXPECT_EQ(s.slips(), reference.slips);
            EXPECT_EQ(reader.card, reference.card);
            EXPECT_TRUE(FindLedgerDisagreements(s.db).isEmpty());
            // A walk-in's slip never reaches for the card.
            if (customer == Customer::WalkIn) {
                EXPECT_EQ(reader.reads, 0);
            }
        }
    }
}

TEST(Settlement, AnOwnShopCardIsCheckedAndWrittenWithTheFiguresAsStored)
{
    // C003 pays 30 of its 40 balance. Figures written to the card come from the database: 10 and 1
    // point (30 at 5 %, 1.5 truncated), not the card's older 7 and 3 adjusted.
    struct Case
    {
        const char *name;
        std::optional<TMemberInfo> card;
        bool settled;
        QString message;
        std::optional<TMemberInfo> after;
    };
    const Case cases[] = {
        // No card on the reader: the database is the master.
        {"no card", std::nullopt, true, {}, std::nullopt},
        {"the member's card, holding older figures",
         TMemberInfo{u"C003"_s, Yuan(u"7"), 3, u"e"_s},
         true,
         {},
         TMemberInfo{u"C003"_s, Yuan(u"10"), 1, u"e"_s}},
        {"a card holding no image of ours", TMemberInfo{u" "_s, {}, 0, {}}, false,
         Settlement::wrongCardText(), TMemberInfo{u" "_s, {}, 0, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CashierShop s;
        s.addSlip(u"XS1"_s, u"C003"_s, {{S, u"F3"_s, u"30"}});
        FakeChipReader reader;
        reader.card = c.card;
        const QStringList before = s.balances();
        const Result<SettlementDone> done = s.settle(u"XS1"_s, CardPayment(Yuan(u"30")), &reader);
        EXPECT_EQ(done.ok(), c.settled);
        EXPECT_EQ(done.message, c.message);
        EXPECT_EQ(reader.card, c.after);
        // Database rows are compared only for the refused case; a settled one moves them.
        if (!c.settled) {
            EXPECT_EQ(s.balances(), before);
        }
    }
}

// Two desks press F5 on the same slip at the same moment: one settles it, the
// other is told it is settled, and the member pays once.
TEST(Settlement, TwoDesksSettlingOneSlipSettleItOnce)
{
    CashierShop s;
    s.addSlip(u"XS1"_s, u"C001"_s, {{S, u"F3"_s, u"200"}, {P, u"P1"_s, u"68", 1}});
    // One request and payment are shared by both desks, as if both windows had been opened on the
    // same slip.
    const SettleRequest request = s.request(u"XS1"_s);
    const Payment payment = CardPayment(Yuan(u"268"));

    std::atomic<int> ready = 0;
    QString outcomes[2];
    // Each desk opens its own connection to the shop's database file. If opening fails, that is
    // written into its outcome, so it shows in the comparison rather than being lost.
    auto desk = [&](int which) {
        Database db;
        QString error;
        if (!db.open(s.db.location(), &error)) {
            outcomes[which] = u"open: "_s + error;
            return;
        }
        ScriptedInteraction ui;
        Settlement settlement(db, s.shop.clock(), s.config);
        // Both threads wait here until each has its connection and Settlement ready, so the two
        // settle calls start as close together as possible.
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        const Result<SettlementDone> done = settlement.settle(request, payment, ui);
        // Each thread writes only its own slot, so the two outcomes need no locking.
        outcomes[which] = done.ok() ? u"ok"_s : done.message;
    };
    std::thread first(desk, 0);
    std::thread second(desk, 1);
    first.join();
    second.join();

    QStringList both{outcomes[0], outcomes[1]};
    // Sorting removes which desk won, since either may.
    both.sort();
    EXPECT_EQ(both, (QStringList{u"ok"_s, Settlement::settledText()}));
    // 500 − 268 = 232: one payment only. Points are 100 + 10 + 1: 200 at 5 % plus 68 at 2 % (1.36
    // truncated). P1's stock falls by one to 19.
    EXPECT_EQ(money(s.member(u"M1"_s), u"KYE"_s), Yuan(u"232"));
    EXPECT_EQ(whole(s.member(u"M1"_s), u"KJF"_s), 100 + 10 + 1);
    EXPECT_EQ(s.stock(u"P1"_s), 19);
    EXPECT_TRUE(FindLedgerDisagreements(s.db).isEmpty());

    // A third try, one after the other, is refused the same way.
    const Result<SettlementDone> again =
        Settlement(s.db, s.shop.clock(), s.config).settle(request, payment, s.ui);
    EXPECT_EQ(again.message, Settlement::settledText());
}

// With automatic messages switched on, $ in a template takes the amount and # the balance or uses
// left. There is one template for walk-ins, one for stored value and one for counted cards.
TEST(Settlement, TheMessageAfterwardsNamesTheBalanceOrTheUsesLeft)
{
    struct Case
    {
        const char *name;
        QString cardNo;
        QList<FixtureLine> lines;
        Payment payment;
        QString mobile;
        QString text;
    };
    Payment cash;
    cash.cash = Yuan(u"80");
    const Case cases[] = {
        {"walk-in", {}, {{S, u"F2"_s, u"80"}}, cash, u"13700137000"_s, u"消费80元"_s},
        {"stored value",
         u"C001"_s,
         {{S, u"F2"_s, u"80.5"}},
         CardPayment(Yuan(u"80.5")),
         u"13900139000"_s,
         u"消费80.5元，余额419.5元"_s},
        {"counted card",
         u"C002"_s,
         {{S, u"F1"_s, u"30", 2, u"1", true}},
         CardPayment(Yuan(u"0")),
         u"13900139000"_s,
         u"消费0元，余次11次"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CashierShop s;
        s.setSetting(u"STSMS1"_s, u"1"_s);
        s.setSetting(u"SMSTY1"_s, u"1"_s);
        s.setSetting(u"SKSMS"_s, u"消费$元"_s);
        s.setSetting(u"SMSC1"_s, u"消费$元，余额#元"_s);
        s.setSetting(u"CSMSC1"_s, u"消费$元，余次#次"_s);
        s.addSlip(u"XS1"_s, c.cardNo, c.lines);
        SettleRequest request = s.request(u"XS1"_s);
        if (c.cardNo.isEmpty()) {
            // The walk-in's number as typed into "电话" is stored with the slip.
            request.edits.phone = u" 13700137000 "_s;
            request.edits.customerName = u"林小姐"_s;
        }
        const Result<SettlementDone> done =
            Settlement(s.db, s.shop.clock(), s.config).settle(request, c.payment, s.ui);
        // The slip's name and phone are checked before the result, so a failure still reports what
        // was stored.
        if (c.cardNo.isEmpty()) {
            const Record slip = s.db.row(u"SELECT KH_NAME, KH_TEL FROM XS_DAN WHERE DNO = 'XS1'"_s);
            EXPECT_EQ(slip.value(u"KH_NAME"_s).toString(), u"林小姐"_s);
            EXPECT_EQ(slip.value(u"KH_TEL"_s).toString(), u"13700137000"_s);
        }
        ASSERT_TRUE(done.ok()) << done.message.toStdString();
        RecordingSmsGateway gateway;
        AutoMessage messages(s.db, s.ui, gateway, s.config);
        // The message is built only from the returned SettlementDone, and exactly one is expected
        // to go through the gateway.
        SendSettlementMessage(messages, *done);
        ASSERT_EQ(gateway.sent.size(), 1);
        EXPECT_EQ(gateway.sent[0].mobile, c.mobile);
        EXPECT_EQ(gateway.sent[0].text, c.text);
    }
}
