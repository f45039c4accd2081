// The member ledger check against a shop worked at random: deposits,
// transfers, gift and cash exchanges and their undo, points set and cleared by
// hand, a chip card's values taken, loss reports, activations and renewals,
// some of them made to fail part way. After every step each member's balance,
// points and uses must still follow from the logs, and a step that failed
// must have left nothing behind.
#include "core/accounts/card_check.h"
#include "core/accounts/card_operations.h"
#include "core/accounts/ledger_check.h"
#include "core/accounts/member_deposit.h"
#include "core/accounts/member_transfer.h"
#include "core/points/points_adjustment.h"
#include "core/points/points_exchange.h"
#include "core/settings/shop_settings.h"
#include "support/card_holders.h"
#include "support/failing_writes.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"
#include "support/scripted_interaction.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kOperator = u"前台小王"_s;

// Everything a step may touch, to show that a failed step touched nothing.
QString shopState(Database &db)
{
    // Collects every row a step could change as text, one line per row with its columns joined by
    // '|'. The two log tables are summed up by row count and highest ID, plus the total of DJF for
    // JF_LOG, so any added or removed log row changes the result without listing the logs.
    QStringList out;
    for (const QString &sql :
         {u"SELECT BM, CARDNO, KST, KYE, KJF, KYC, KKDATE, VM FROM BASE_KH ORDER BY BM"_s,
          u"SELECT BM, JCXM, YC FROM BASE_KH_JC ORDER BY ID"_s,
          u"SELECT ID, COU FROM BASE_LP ORDER BY ID"_s,
          u"SELECT COUNT(*), MAX(ID) FROM KHCARD_LOG"_s,
          u"SELECT COUNT(*), MAX(ID), SUM(DJF) FROM JF_LOG"_s}) {
        for (Query q = db.exec(sql); q.next();) {
            QStringList row;
            for (int c = 0; c < q.record().count(); ++c)
                row << q.value(c).toString();
            out << row.join(u'|');
        }
    }
    return out.join(u'\n');
}

// Turns the ledger disagreements into one readable line per member. Each figure is shown with the
// value the logs give, or "-" where the check produced no expected value for it.
QString describe(const QVector<LedgerCheck> &wrong)
{
    QStringList out;
    for (const LedgerCheck &c : wrong) {
        // The three-argument arg fills %1 to %3 at once. Each later single arg then fills the
        // lowest marker still left, from %4 to %7.
        out << u"%1: balance %2 (logged %3), points %4 (logged %5), uses %6 (logged %7)"_s
                   .arg(c.memberCode, c.balance.toString(),
                        c.expectedBalance ? c.expectedBalance->toString() : u"-"_s)
                   .arg(c.points)
                   .arg(c.expectedPoints ? QString::number(*c.expectedPoints) : u"-"_s)
                   .arg(c.uses)
                   .arg(c.expectedUses ? QString::number(*c.expectedUses) : u"-"_s);
    }
    return out.join(u'\n');
}

// A member's code (BM) and card number. Some operations are keyed by one and some by the other, so
// both are kept together.
struct Holder
{
    QString code;
    QString cardNo;
};

enum class Op {
    Deposit,
    Transfer,
    Gift,
    Cash,
    Undo,
    SetPoints,
    ClearPoints,
    ClearAllPoints,
    LossOrActivation,
    Renewal,
    CardValuesTaken,
};

// The returned name is both the trace text for a step and the key under which successful steps are
// counted. "?" is only reached for a value outside the enum.
const char *nameOf(Op op)
{
    switch (op) {
    case Op::Deposit:
        return "deposit";
    case Op::Transfer:
        return "transfer";
    case Op::Gift:
        return "gift";
    case Op::Cash:
        return "cash";
    case Op::Undo:
        return "undo";
    case Op::SetPoints:
        return "set points";
    case Op::ClearPoints:
        return "clear points";
    case Op::ClearAllPoints:
        return "clear all points";
    case Op::LossOrActivation:
        return "loss or activation";
    case Op::Renewal:
        return "renewal";
    case Op::CardValuesTaken:
        return "card values taken";
    }
    return "?";
}

// The ways a step is made to fail part way: after all of its statements, at
// the commit, or at one of the writes in the middle.
enum class Fault { None, CardLogCommit, PointsLogCommit, MemberUpdate, GiftStockUpdate };

// Returns an owner that keeps the fault helper alive while a step runs. The helper's concrete type
// is erased, and the deleter casts back to that type so the right destructor runs.
std::unique_ptr<void, void (*)(void *)> inject(Database &db, Fault fault)
{
    // Generic lambda that takes the helper's type from the pointer passed in, so one line builds
    // the owner for both FailingCommit and FailingUpdates.
    auto own = [](auto *p) {
        using T = std::remove_pointer_t<decltype(p)>;
        return std::unique_ptr<void, void (*)(void *)>(p,
                                                       [](void *q) { delete static_cast<T *>(q); });
    };
    switch (fault) {
    case Fault::None:
        break;
    case Fault::CardLogCommit:
        return own(new test::FailingCommit(db, u"KHCARD_LOG"_s, u"磁盘已满"_s));
    case Fault::PointsLogCommit:
        return own(new test::FailingCommit(db, u"JF_LOG"_s, u"磁盘已满"_s));
    case Fault::MemberUpdate:
        return own(new test::FailingUpdates(db, u"BASE_KH"_s, u"磁盘已满"_s));
    case Fault::GiftStockUpdate:
        return own(new test::FailingUpdates(db, u"BASE_LP"_s, u"磁盘已满"_s));
    }
    // Reached only for Fault::None: an empty owner whose deleter does nothing.
    return {nullptr, [](void *) {}};
}

} // namespace

TEST(LedgerRandomOperations, EveryMemberFollowsFromTheLogsAfterEveryStep)
{
    test::TempShop shop;
    Database &db = shop.db();
    const Clock &clock = shop.clock();
    test::AddCardTypes(db);
    // A point for every whole 10 yuan received on a 金卡; 钻石卡 earns none.
    db.exec(u"UPDATE BASE_CARD SET CKJF = 10 WHERE BM = 'H1'"_s);
    SetSetting(db, u"SY_JF_M"_s, u"5"_s);
    // IDs of the two gifts just inserted. Gift steps pick one of them at random.
    const qint64 gifts[] = {
        db.insert(u"INSERT INTO BASE_LP (NAME, JG, JF, COU) VALUES ('洗发水', 20, 30, 4)"_s),
        db.insert(u"INSERT INTO BASE_LP (NAME, JG, JF, COU) VALUES ('吹风机', 99, 120, 40)"_s),
    };
    // Must name the same five codes and card numbers as the holders added below. Steps draw their
    // members only from this list.
    const std::vector<Holder> members = {
        {u"M1"_s, u"C001"_s}, {u"M2"_s, u"C002"_s}, {u"M3"_s, u"C003"_s},
        {u"M4"_s, u"C004"_s}, {u"M5"_s, u"C005"_s},
    };
    test::AddCardHolder(db, clock,
                        {u"M1"_s, u"C001"_s, u"张三"_s, u"H1"_s, Money::fromYuan(500), 300});
    test::AddCardHolder(db, clock,
                        {u"M2"_s, u"C002"_s, u"李四"_s, u"H2"_s, Money::fromYuan(80), 40});
    test::AddCardHolder(db, clock, {u"M3"_s, u"C003"_s, u"王五"_s, u"H1"_s, Money(), 0});
    test::AddCardHolder(db, clock,
                        {u"M4"_s,
                         u"C004"_s,
                         u"赵六"_s,
                         u"H3"_s,
                         Money(),
                         10,
                         u"1"_s,
                         {},
                         {{u"F1"_s, 5}, {u"F2"_s, 3}}});
    test::AddCardHolder(db, clock,
                        {u"M5"_s, u"C005"_s, u"钱七"_s, u"H1"_s, Money::fromYuan(20), 999, u"2"_s});
    // The starting data must already agree with the logs, or later failures would say nothing
    // about the steps. describe runs the check a second time only to build the message.
    ASSERT_TRUE(FindLedgerDisagreements(db).isEmpty())
        << describe(FindLedgerDisagreements(db)).toStdString();

    // Passed wherever an operation asks for confirmation.
    test::ScriptedInteraction yes;
    MemberDeposit deposits(db, clock);
    MemberTransfer transfers(db, clock);
    PointsExchange exchange(db, clock);
    PointsAdjustment adjust(db, clock, kOperator);
    CardOperations cards(db, clock);
    CardCheck check(db, clock);

    // A fixed seed makes every run take the same steps, so a failing step number from the trace
    // can be reached again.
    std::mt19937 random(20261213);
    // Uniform in 0 to below-1; below must be at least 1.
    auto pick = [&random](int below) {
        return static_cast<int>(std::uniform_int_distribution<int>(0, below - 1)(random));
    };
    // The member's current points, rounded to a whole number. setPoints receives this as the value
    // being replaced.
    auto points = [&db](const QString &code) {
        return qRound64(db.scalar(u"SELECT KJF FROM BASE_KH WHERE BM = ?"_s, {code}).toDouble());
    };
    // How often each operation went through, and each fault actually stopped
    // a step: a run in which nothing happens proves nothing.
    std::map<std::string, int> stored;
    int stoppedByFault = 0;

    // Roughly as often as at a desk; clearing every member's points is rare.
    std::vector<Op> weighted;
    for (const auto &[op, weight] :
         std::initializer_list<std::pair<Op, int>>{{Op::Deposit, 12},
                                                   {Op::Transfer, 10},
                                                   {Op::Gift, 8},
                                                   {Op::Cash, 6},
                                                   {Op::Undo, 6},
                                                   {Op::SetPoints, 4},
                                                   {Op::ClearPoints, 2},
                                                   {Op::ClearAllPoints, 1},
                                                   {Op::LossOrActivation, 5},
                                                   {Op::Renewal, 2},
                                                   {Op::CardValuesTaken, 4}})
        weighted.insert(weighted.end(), static_cast<size_t>(weight), op);

    constexpr int kSteps = 300;
    for (int step = 0; step < kSteps; ++step) {
        const Op op = weighted[static_cast<size_t>(pick(static_cast<int>(weighted.size())))];
        // m and other are drawn separately, so a transfer can name the same member on both sides.
        const Holder &m = members.at(static_cast<size_t>(pick(static_cast<int>(members.size()))));
        const Holder &other =
            members.at(static_cast<size_t>(pick(static_cast<int>(members.size()))));
        // About one step in five gets a fault. 1 + pick(4) gives 1 to 4, the four non-None values
        // in declaration order, so 3 selects MemberUpdate.
        const Fault fault = pick(5) == 0 ? static_cast<Fault>(1 + pick(4)) : Fault::None;
        SCOPED_TRACE(testing::Message()
                     << "step " << step << ": " << nameOf(op) << " of " << m.code.toStdString()
                     << ", fault " << static_cast<int>(fault));
        // Snapshot taken before the fault is set up and the step runs.
        const QString before = shopState(db);

        // Stays false when a step is not attempted at all, as with an undo with no exchanges or a
        // card found for neither use. Such steps must also leave the state unchanged.
        bool ok = false;
        {
            // The owner is destroyed at the end of this block, before the state is compared and
            // the ledger is checked.
            const auto faulty = inject(db, fault);
            switch (op) {
            case Op::Deposit: {
                DepositInput in;
                in.cardNo = m.cardNo;
                in.memberCode = m.code;
                // Received is 0 to 299.99 yuan in fen. One time in three the deposit credited is 5
                // yuan more than received, for example 12345 fen received gives 12845 fen
                // deposited.
                in.received = Money::fromFen(pick(30000));
                in.deposit = in.received + Money::fromFen(pick(3) == 0 ? 500 : 0);
                // The member's first counted item, if there is one. Half the time the deposit also
                // adds 1 to 3 uses to it.
                const Record item =
                    db.row(u"SELECT ID, JCXM FROM BASE_KH_JC WHERE BM = ? ORDER BY ID"_s, {m.code});
                if (!item.isEmpty() && pick(2) == 0) {
                    CountedItemChange more;
                    more.id = item.value(u"ID"_s).toLongLong();
                    more.item = item.value(u"JCXM"_s).toString();
                    more.addUses = 1 + pick(3);
                    in.items.push_back(more);
                }
                ok = deposits.save(in, yes, kOperator).ok();
                break;
            }
            case Op::Transfer:
                // 0.01 to 80 yuan. The amount can exceed the sender's balance.
                ok =
                    transfers
                        .transfer(m.cardNo, other.cardNo, Money::fromFen(1 + pick(8000)), kOperator)
                        .ok();
                break;
            case Op::Gift:
                ok = exchange.exchangeGift(m.cardNo, gifts[pick(2)], yes, kOperator).ok();
                break;
            case Op::Cash:
                // The amount is passed as text, 1 to 20.
                ok = exchange.exchangeCash(m.cardNo, QString::number(1 + pick(20)), yes, kOperator)
                         .ok();
                break;
            case Op::Undo: {
                const Table done = exchange.giftExchanges(m.cardNo);
                if (done.rowCount() == 0)
                    break;
                // Undoes a randomly chosen existing gift exchange, picked by its ID.
                const qint64 id = done.value(pick(done.rowCount()), u"ID").toLongLong();
                ok = exchange.undoGiftExchange(m.cardNo, id, yes).ok();
                break;
            }
            case Op::SetPoints:
                // The new value, 0 to 499, is passed as text.
                ok = adjust.setPoints(m.code, points(m.code), QString::number(pick(500))).ok();
                break;
            case Op::ClearPoints:
                ok = adjust.clear(m.code).ok();
                break;
            case Op::ClearAllPoints:
                ok = adjust.clearAll().ok();
                break;
            case Op::LossOrActivation: {
                // Toggles the card. If it can be found for activation it is activated; otherwise,
                // if it can be found for a loss report, it is reported lost.
                const Result<CardHolder> lost = cards.find(CardUse::Activation, m.cardNo);
                if (lost) {
                    ok = cards.activate(*lost, kOperator).ok();
                } else if (const Result<CardHolder> inUse =
                               cards.find(CardUse::LossReport, m.cardNo)) {
                    ok = cards.reportLoss(*inUse, kOperator).ok();
                }
                break;
            }
            case Op::Renewal:
                if (const Result<CardHolder> h = cards.find(CardUse::Renewal, m.cardNo))
                    ok = cards.renew(*h, QDate(2026, 12, 1), 1 + pick(24), kOperator).ok();
                break;
            case Op::CardValuesTaken: {
                // A reading with a balance of up to 899.99 yuan and a second value of 0 to 799.
                const CardReading card{m.cardNo, Money::fromFen(pick(90000)), pick(800)};
                ok = check.takeCardValues(card, kOperator).ok();
                break;
            }
            }
        }
        if (ok)
            ++stored[nameOf(op)];
        // Any step that did not succeed, refused or stopped, must leave every checked row as it
        // was. stoppedByFault counts failed steps that had a fault set, whatever actually stopped
        // them.
        if (!ok) {
            EXPECT_EQ(shopState(db), before) << "a refused or failed step left something behind";
            if (fault != Fault::None)
                ++stoppedByFault;
        }
        // Runs after every step, failed or not. ASSERT ends the test at the first disagreement,
        // with the step shown by the trace.
        const QVector<LedgerCheck> wrong = FindLedgerDisagreements(db);
        ASSERT_TRUE(wrong.isEmpty()) << describe(wrong).toStdString();
    }

    // The check was not idle: every member was checked on every figure.
    for (const Holder &m : members) {
        // Looked up by card number. Every member must give all three expected figures, so none of
        // them went unchecked.
        const std::optional<LedgerCheck> c = CheckMemberLedger(db, m.cardNo);
        ASSERT_TRUE(c.has_value()) << m.code.toStdString();
        EXPECT_TRUE(c->expectedBalance && c->expectedPoints && c->expectedUses)
            << m.code.toStdString();
    }
    // Every operation except ClearAllPoints must have gone through at least once.
    for (const Op op : {Op::Deposit, Op::Transfer, Op::Gift, Op::Cash, Op::Undo, Op::SetPoints,
                        Op::ClearPoints, Op::LossOrActivation, Op::Renewal, Op::CardValuesTaken})
        EXPECT_GT(stored[nameOf(op)], 0) << nameOf(op);
    // More than 10 of the roughly 60 faulted steps must have failed.
    EXPECT_GT(stoppedByFault, 10);
}
