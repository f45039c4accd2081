// The payment dialog's arithmetic: how each field follows the others, the
// limits applied when a field is left, and "免单".
#include "core/cashier/payment_entry.h"
#include "core/cashier/settlement.h"
#include "support/money_printers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::Yuan;

// Cash starts at the amount due, so with no steps the dialog shows exact cash and no change; every
// other PaymentPlan field keeps its default.
PaymentPlan walkIn(const char16_t *due)
{
    PaymentPlan p;
    p.kind = CustomerKind::WalkIn;
    p.amountDue = Yuan(due);
    p.cash = p.amountDue;
    return p;
}

// A member's plan as settlement proposes it: the card pays what is due, or
// with joint payment the balance and cash the rest. Points offset at 5 yuan
// per 100 points when `points` is given.
PaymentPlan member(CustomerKind kind, const char16_t *due, const char16_t *balance,
                   bool joint = false, std::optional<qint64> points = std::nullopt)
{
    PaymentPlan p;
    p.kind = kind;
    p.amountDue = Yuan(due);
    p.cardBalance = Yuan(balance);
    // Without joint payment the card is proposed for the whole amount even when the balance is
    // lower (80 against 50); the "declined" case relies on leaveCardPayment cutting that down.
    p.cardPayment = joint ? p.cardBalance : p.amountDue;
    p.cash = joint ? p.amountDue - p.cardBalance : Money();
    p.jointPayment = joint;
    if (points) {
        p.points = *points;
        p.yuanPer100Points = Yuan(u"5");
        // The cap in fen is 5 yuan per 100 points: 100 points give 500 × 100 / 100 = 500 fen, so 5
        // yuan. Integer division drops any fraction of a fen.
        p.maxOffset = Money::fromFen(500 * *points / 100);
    }
    return p;
}

// Amounts are yuan strings read through Yuan, listed in the same order as the checks in the loop;
// offsetPoints is a plain count of points.
struct Expected
{
    const char16_t *cash;
    const char16_t *card;
    const char16_t *bank;
    const char16_t *voucher;
    const char16_t *offset;
    qint64 offsetPoints;
    const char16_t *change;
};

} // namespace

TEST(PaymentEntry, FieldsFollowEachOtherByCustomerKind)
{
    const auto sv = CustomerKind::StoredValue;
    const auto counted = CustomerKind::Counted;
    struct Case
    {
        const char *name;
        PaymentPlan plan;
        std::function<void(PaymentEntry &)> steps;
        Expected expected;
    };
    // Each case starts from a new PaymentEntry built from its plan, so steps in one case never
    // carry into the next.
    const Case cases[] = {
        {"walk-in paying exact cash",
         walkIn(u"80"),
         [](PaymentEntry &) {},
         {u"80", u"0", u"0", u"0", u"0", 0, u"0"}},
        {"walk-in giving more cash than due",
         walkIn(u"80"),
         [](PaymentEntry &e) { e.setCash(Yuan(u"100")); },
         {u"100", u"0", u"0", u"0", u"0", 0, u"20"}},
        {"walk-in paying by cash, bank card and voucher",
         walkIn(u"80"),
         [](PaymentEntry &e) {
             // 50 cash + 30.50 bank + 10 voucher = 90.50 against 80 due, so the change is 10.50.
             e.setCash(Yuan(u"50"));
             e.setBank(Yuan(u"30.50"));
             e.setVoucher(Yuan(u"10"));
         },
         {u"50", u"0", u"30.5", u"10", u"0", 0, u"10.5"}},
        {"walk-in paying less: no negative change",
         walkIn(u"80"),
         [](PaymentEntry &e) { e.setCash(Yuan(u"70")); },
         {u"70", u"0", u"0", u"0", u"0", 0, u"0"}},
        {"a card payment is not taken from a walk-in",
         walkIn(u"80"),
         [](PaymentEntry &e) {
             // For a walk-in neither call changes any field, so cash stays at the 80 due.
             e.setCardPayment(Yuan(u"30"));
             e.setOffset(Yuan(u"3"));
         },
         {u"80", u"0", u"0", u"0", u"0", 0, u"0"}},
        {"balance covers the amount",
         member(sv, u"80", u"500"),
         [](PaymentEntry &) {},
         {u"0", u"80", u"0", u"0", u"0", 0, u"0"}},
        {"joint payment 50 of 80 on the card",
         member(sv, u"80", u"50", true),
         [](PaymentEntry &) {},
         {u"30", u"50", u"0", u"0", u"0", 0, u"0"}},
        {"joint payment declined: leaving the card payment cuts it to the balance",
         member(sv, u"80", u"50"),
         [](PaymentEntry &e) { e.leaveCardPayment(); },
         {u"30", u"50", u"0", u"0", u"0", 0, u"0"}},
        {"48.5 against 48.2: the card payment is cut when left",
         member(sv, u"48.5", u"48.2"),
         [](PaymentEntry &e) { e.leaveCardPayment(); },
         {u"0.3", u"48.2", u"0", u"0", u"0", 0, u"0"}},
        {"bank and voucher lower the cash of a stored-value member",
         member(sv, u"80", u"500"),
         [](PaymentEntry &e) {
             // Cash follows the remainder: 80 − 20 card − 30 bank − 10 voucher = 20.
             e.setCardPayment(Yuan(u"20"));
             e.setBank(Yuan(u"30"));
             e.setVoucher(Yuan(u"10"));
         },
         {u"20", u"20", u"30", u"10", u"0", 0, u"0"}},
        {"cash typed is set again when left",
         member(sv, u"80", u"500"),
         [](PaymentEntry &e) {
             // The typed 5 is replaced on leaving the field by 80 − 60 = 20.
             e.setCardPayment(Yuan(u"60"));
             e.setCash(Yuan(u"5"));
             e.leaveCash();
         },
         {u"20", u"60", u"0", u"0", u"0", 0, u"0"}},
        {"parts above the amount due leave no negative cash",
         member(sv, u"80", u"500"),
         [](PaymentEntry &e) { e.setBank(Yuan(u"100")); },
         {u"0", u"80", u"100", u"0", u"0", 0, u"0"}},
        {"counted card: only the card payment moves the cash",
         member(counted, u"80", u"200"),
         [](PaymentEntry &e) {
             // Unlike a stored-value card, the typed cash of 7 survives leaveCash, and the bank
             // payment of 10 does not change it.
             e.setCardPayment(Yuan(u"50"));
             e.setBank(Yuan(u"10"));
             e.setCash(Yuan(u"7"));
             e.leaveCash();
         },
         {u"7", u"50", u"10", u"0", u"0", 0, u"0"}},
        {"offset 3 at 5 yuan per 100 points uses 60 points",
         member(sv, u"80", u"500", false, 100),
         [](PaymentEntry &e) {
             // 3 yuan at 5 yuan per 100 points takes 3 × 100 / 5 = 60 points; cash is 80 − 70 − 3
             // = 7.
             e.setCardPayment(Yuan(u"70"));
             e.setOffset(Yuan(u"3"));
         },
         {u"7", u"70", u"0", u"0", u"3", 60, u"0"}},
        {"an offset above what the points pay is cut when left",
         member(sv, u"80", u"500", false, 100),
         [](PaymentEntry &e) {
             // The cap from 100 points is 5 yuan, so the 8 typed becomes 5, all 100 points are
             // used and cash is 80 − 70 − 5 = 5.
             e.setCardPayment(Yuan(u"70"));
             e.setOffset(Yuan(u"8"));
             e.leaveOffset();
         },
         {u"5", u"70", u"0", u"0", u"5", 100, u"0"}},
        {"an offset of a fraction of a point is truncated",
         member(sv, u"80", u"500", false, 100),
         [](PaymentEntry &e) {
             // 0.33 yuan is 6.6 points, truncated to 6; the offset itself stays 0.33 and cash is
             // 80 − 0.33 = 79.67.
             e.setCardPayment(Yuan(u"0"));
             e.setOffset(Yuan(u"0.33"));
         },
         {u"79.67", u"0", u"0", u"0", u"0.33", 6, u"0"}},
        {"points not allowed to pay: the offset stays 0",
         member(sv, u"80", u"500"),
         [](PaymentEntry &e) {
             // The plan carries no points, so an offset of 3 is dropped and the card still pays
             // all 80.
             e.setOffset(Yuan(u"3"));
             e.leaveOffset();
         },
         {u"0", u"80", u"0", u"0", u"0", 0, u"0"}},
        {"free slip: every part 0",
         member(sv, u"80", u"500", false, 100),
         [](PaymentEntry &e) {
             e.setBank(Yuan(u"10"));
             e.setOffset(Yuan(u"2"));
             e.setFree(true);
         },
         {u"0", u"0", u"0", u"0", u"0", 0, u"0"}},
        {"free slip ticked and unticked: cash is the amount due",
         walkIn(u"80"),
         [](PaymentEntry &e) {
             // Unticking restores cash to the 80 due, not to the 100 typed before "免单" was ticked.
             e.setCash(Yuan(u"100"));
             e.setFree(true);
             e.setFree(false);
         },
         {u"80", u"0", u"0", u"0", u"0", 0, u"0"}},
    };
    // SCOPED_TRACE puts the case name on every failing expectation inside this iteration.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PaymentEntry e(c.plan);
        c.steps(e);
        EXPECT_EQ(e.cash(), Yuan(c.expected.cash));
        EXPECT_EQ(e.cardPayment(), Yuan(c.expected.card));
        EXPECT_EQ(e.bank(), Yuan(c.expected.bank));
        EXPECT_EQ(e.voucher(), Yuan(c.expected.voucher));
        EXPECT_EQ(e.offset(), Yuan(c.expected.offset));
        EXPECT_EQ(e.offsetPoints(), c.expected.offsetPoints);
        EXPECT_EQ(e.change(), Yuan(c.expected.change));

        // What settlement stores is what the dialog shows.
        const Payment p = Payment::from(e);
        EXPECT_EQ(p.cash, e.cash());
        EXPECT_EQ(p.cardPayment, e.cardPayment());
        EXPECT_EQ(p.bank, e.bank());
        EXPECT_EQ(p.voucher, e.voucher());
        EXPECT_EQ(p.offset, e.offset());
        EXPECT_EQ(p.offsetPoints, e.offsetPoints());
        EXPECT_EQ(p.change, e.change());
        EXPECT_EQ(p.free, e.free());
    }
}
