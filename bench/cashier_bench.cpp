/*
 * Benchmarks the cashier on the large shop: looking up a member by card number, settling a freshly
 * prepared five-line member slip, and constructing the front-office cashier form. Each benchmark
 * skips with an error when the shop or its sample data is missing. The lookup and the settlement
 * are compared with hand-written SQL timed by RawSeconds. In the settlement, only the settle step
 * is timed; the slip preparation runs with the library's clock paused. QuietDesk answers every
 * prompt, so no run waits on a user.
 */
#include "cashier_bench.h"

#include "against_raw.h"
#include "bench_shops.h"

#include "core/base/interaction.h"
#include "core/cashier/sales_slips.h"
#include "core/cashier/settlement.h"
#include "core/settings/app_config.h"
#include "ui/cashier/front_office_cashier_form.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velora::bench {

namespace {

// The desk says Yes to every question (joint payment) and reads nothing.
class QuietDesk : public Interaction
{
public:
    bool ask(const QString &) override { return true; }
    void inform(const QString &) override {}
    void warn(const QString &) override {}
    void error(const QString &) override {}
};

AppConfig benchConfig()
{
    AppConfig config;
    // Only the sales numbering rule is set; everything else keeps AppConfig's defaults.
    config.sales = DocNoRule{u"XS"_s, u"yyyyMMdd"_s, 4, true};
    return config;
}

// Stored-value members in use with money on the card, spread over the table.
QStringList richCards(Database &db)
{
    QStringList cards;
    // Taking every seventh member id spreads the sample over the table. At most 500 cards come
    // back, in id order, so the set is the same on each run.
    for (Query q = db.exec(u"SELECT K.CARDNO FROM BASE_KH K JOIN BASE_CARD C ON C.BM = K.HYCARD "
                           "WHERE K.KST = '1' AND C.LB = '1001' AND K.KYE >= 500 AND "
                           "K.CARDNO <> '' AND K.ID % 7 = 0 ORDER BY K.ID LIMIT 500"_s);
         q.next();)
        cards << q.value(0).toString();
    return cards;
}

// First n codes of the table with FZT = 1, in id order. Fewer come back when the table holds
// fewer.
QStringList codes(Database &db, const QString &table, int n)
{
    QStringList list;
    // The table is one of two constants, never input.
    for (Query q =
             db.exec(u"SELECT BM FROM %1 WHERE FZT = 1 ORDER BY ID LIMIT %2"_s.arg(table).arg(n));
         q.next();)
        list << q.value(0).toString();
    return list;
}

void attachByCardNo(benchmark::State &state, BenchShops &shops)
{
    BenchShop *shop = shops.large();
    if (!shop) {
        state.SkipWithError("no large shop");
        return;
    }
    Database &db = shop->db();
    const QStringList cards = richCards(db);
    if (cards.isEmpty()) {
        state.SkipWithError("no members");
        return;
    }
    const AppConfig config = benchConfig();
    const SalesSlips slips(db, shop->context().clock, config);
    // The hand query reads the member and card columns with one prepared statement that is reused
    // on every run.
    QSqlQuery hand(db.connection());
    hand.prepare(u"SELECT K.*, C.NAME, C.LB, C.FWZK, C.CPZK, C.FWJF, C.CPJF, C.MZ "
                 "FROM BASE_KH K JOIN BASE_CARD C ON C.BM = K.HYCARD WHERE K.CARDNO = ?"_s);
    qsizetype next = 0;
    // Both the hand query and the program walk the card list in a cycle, using index next++ %
    // size, so 500 cards repeat after 500 runs.
    const double raw = RawSeconds("cashier-attach-raw", [&] {
        hand.bindValue(0, cards.at(next++ % cards.size()));
        hand.exec();
        benchmark::DoNotOptimize(hand.next());
        // finish() ends the active result before the statement is bound again.
        hand.finish();
    });
    // Reset, so the timed loop starts at the same card as the hand runs did.
    next = 0;
    const LoopStart start = StartLoop();
    for (auto _ : state) {
        const Result<MemberSnapshot> m =
            slips.findMember(cards.at(next++ % cards.size()), nullptr, false);
        benchmark::DoNotOptimize(m.ok());
    }
    ReportAgainstRaw(state, raw, start);
}

// One slip: opened, a member attached, three services and two products.
struct ReadySlip
{
    HeaderEdits edits;
    MemberSnapshot member;
};

void settleFiveLines(benchmark::State &state, BenchShops &shops)
{
    BenchShop *shop = shops.large();
    if (!shop) {
        state.SkipWithError("no large shop");
        return;
    }
    Database &db = shop->db();
    const AppConfig config = benchConfig();
    const Clock &clock = shop->context().clock;
    SalesSlips slips(db, clock, config);
    Settlement settlement(db, clock, config);
    QuietDesk desk;
    const QStringList cards = richCards(db);
    const QStringList services = codes(db, u"BASE_FW"_s, 3);
    const QStringList products = codes(db, u"BASE_CP"_s, 2);
    if (cards.isEmpty() || services.size() < 3 || products.size() < 2) {
        state.SkipWithError("shop lacks members or items");
        return;
    }
    qsizetype next = 0;
    // Builds a fresh request for each iteration: the next card's member, a new slip, the member
    // attached, three services then two products added, and the slip's total as the amount due.
    // Any failed step yields nullopt.
    const auto prepare = [&]() -> std::optional<SettleRequest> {
        const Result<MemberSnapshot> m =
            slips.findMember(cards.at(next++ % cards.size()), nullptr, false);
        const Result<SlipHeader> slip = slips.open(u"bench"_s);
        // A failed member lookup or slip open gives up before anything is written to the slip.
        if (!m || !slip)
            return std::nullopt;
        if (!slips.attachMember(slip->DNO, *m, u"bench"_s))
            return std::nullopt;
        if (!slips.addItems(slip->DNO, LineKind::Service, services, &*m) ||
            !slips.addItems(slip->DNO, LineKind::Product, products, &*m))
            return std::nullopt;
        const Result<QVector<SlipLine>> lines = slips.lines(slip->DNO);
        if (!lines)
            return std::nullopt;
        SettleRequest request;
        request.edits.dno = slip->DNO;
        // The amount due comes from the lines as read back after they were added, not from a
        // figure computed here.
        request.edits.amountDue = slips.totals(*lines).total();
        request.member = *m;
        request.operatorName = u"bench"_s;
        return request;
    };
    const auto settle = [&](const SettleRequest &request) {
        const Result<PaymentPlan> plan = settlement.prepare(request, desk);
        if (!plan)
            return false;
        PaymentEntry entry(*plan);
        entry.leaveCardPayment(); // no more than the card holds, the rest in cash
        // Settlement needs a plan from prepare() first. The same request is then settled with the
        // payment built from that plan.
        return settlement.settle(request, Payment::from(entry), desk).ok();
    };

    // By hand: the writes of such a settlement in one transaction, without
    // the reads and checks the program makes first.
    const double raw = [&] {
        // raw comes from an immediately invoked lambda. If preparing a slip fails, raw is 0 and
        // the raw counters are left out.
        std::optional<SettleRequest> r = prepare();
        if (!r)
            return 0.0;
        // Three statements are prepared once, outside the timed work; each run binds values to
        // them by position and executes them.
        QSqlQuery slip(db.connection()), member(db.connection()), stock(db.connection());
        slip.prepare(u"UPDATE XS_DAN SET DSTATUS = '1002', M_HY = ?, RU_DATE = ? "
                     "WHERE DNO = ? AND DSTATUS = '1001'"_s);
        member.prepare(u"UPDATE BASE_KH SET KYE = KYE - ?, KJF = KJF + 1, XFSUM = XFSUM + ?, "
                       "LDATE = ? WHERE BM = ?"_s);
        stock.prepare(u"UPDATE BASE_CP SET FKC = FKC - 1 WHERE BM = ?"_s);
        return RawSeconds("cashier-settle-raw", [&] {
            db.connection().transaction();
            // addBindValue appends positional values that exec() consumes, so their order must
            // match the placeholders.
            slip.addBindValue(r->edits.amountDue.toDb());
            slip.addBindValue(u"2026-01-01"_s);
            slip.addBindValue(r->edits.dno);
            slip.exec();
            member.addBindValue(0);
            member.addBindValue(r->edits.amountDue.toDb());
            member.addBindValue(u"2026-01-01 10:00:00"_s);
            member.addBindValue(r->member->memberCode);
            member.exec();
            // One stock decrement per product code, two in all.
            for (const QString &p : products) {
                stock.addBindValue(p);
                stock.exec();
            }
            // Committed like the program's settlement: the slip changes once,
            // the member and the stock take relative moves every run.
            db.connection().commit();
        });
    }();

    double settleSeconds = 0;
    qint64 settled = 0;
    for (auto _ : state) {
        // The library's timer skips the preparation, and settleSeconds separately times only the
        // settle call.
        state.PauseTiming();
        const std::optional<SettleRequest> request = prepare();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        // A missing request counts as a refused settlement.
        const bool ok = request && settle(*request);
        settleSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!ok) {
            // Any refusal abandons the whole benchmark, so none of its counters are set.
            state.SkipWithError("settlement refused");
            return;
        }
        ++settled;
    }
    // Mean settle time over the slips actually settled, or 0 if none were.
    const double perSlip = settled ? settleSeconds / double(settled) : 0.0;
    state.counters["settle_ms"] = perSlip * 1e3;
    // target_ms is a fixed 20, printed beside settle_ms.
    state.counters["target_ms"] = 20;
    if (raw > 0) {
        state.counters["raw_ms"] = raw * 1e3;
        state.counters["ratio_vs_raw"] = perSlip / raw;
    }
}

void openWindow(benchmark::State &state, BenchShops &shops)
{
    BenchShop *shop = shops.large();
    if (!shop) {
        state.SkipWithError("no large shop");
        return;
    }
    // A busy day at the desk: the big shop's slips end yesterday.
    Database &db = shop->db();
    const QString today = shop->context().clock.today().toString(Qt::ISODate);
    // Today's slips are topped up only when fewer than 300 exist, so repeated runs do not keep
    // adding rows.
    if (db.scalar(u"SELECT COUNT(*) FROM XS_DAN WHERE RU_DATE >= ?"_s, {today}).toInt() < 300) {
        db.transact([&] {
            // Numbers run from BENCH<today>-0000 to BENCH<today>-0299, with i padded to four
            // digits, so the 300 numbers differ within a day.
            for (int i = 0; i < 300; ++i)
                db.insert(u"INSERT INTO XS_DAN (DNO, RU_DATE, RU_MAN, DSTATUS, KH_TYPE, KH_NAME, "
                          "M_HJ, M_YS, M_XJ) VALUES (?, ?, 'bench', '1002', '1002', '散客', 88, "
                          "88, 88)"_s,
                          {u"BENCH%1-%2"_s.arg(today).arg(i, 4, 10, QLatin1Char('0')), today});
        });
    }
    AppConfig config = benchConfig();
    UiContext &ctx = shop->context();
    // The context keeps a pointer to this local config. It is set back to null after the loop, so
    // the context does not outlive it holding that pointer.
    ctx.config = &config;
    double total = 0;
    qint64 runs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Only construction is timed here. Destruction runs with the library's timer paused and is
        // left out of total.
        auto form = std::make_unique<TFrontOfficeCashierForm>(ctx);
        benchmark::DoNotOptimize(form.get());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    ctx.config = nullptr;
    // open_ms is the mean construction time, and target_ms is a fixed 100 printed beside it.
    state.counters["open_ms"] = runs ? total / double(runs) * 1e3 : 0.0;
    state.counters["target_ms"] = 100;
}

} // namespace

void RegisterCashierBenchmarks(BenchShops &shops)
{
    // The lambdas capture shops by reference, so BenchShops must outlive RunSpecifiedBenchmarks,
    // as it does in main.
    benchmark::RegisterBenchmark("Cashier/AttachMemberByCardNo", [&shops](benchmark::State &s) {
        attachByCardNo(s, shops);
    })->Unit(benchmark::kMicrosecond);
    // Fixed counts keep the settlement at 50 slips and the window at 10 openings. Each settlement
    // adds a slip to the shop.
    benchmark::RegisterBenchmark("Cashier/SettleFiveLineMemberSlip",
                                 [&shops](benchmark::State &s) { settleFiveLines(s, shops); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(50);
    benchmark::RegisterBenchmark("Cashier/OpenWindowWithTodaysSlips",
                                 [&shops](benchmark::State &s) { openWindow(s, shops); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
}

} // namespace velora::bench
