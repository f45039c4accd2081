#include "engine_bench.h"

#include "against_raw.h"
#include "bench_shops.h"
#include "member_lookup_bench.h"

#include "core/base/date_time.h"
#include "core/settings/doc_numbering.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velora::bench {

namespace {

using Work = std::function<void()>;

struct EngineCase
{
    std::string name;
    // The work of one iteration on the shop's database.
    std::function<Work(Database &)> prepare;
    // The same by hand, straight on the driver (a QSqlQuery prepared once),
    // where that tells apart the engine's share from the program's; may be
    // null.
    std::function<Work(Database &)> prepareRaw;
};

// The next of the lookup's values each time, through the program or by hand.
Work lookup(Database &db, const MemberLookup &l)
{
    auto keys = std::make_shared<QStringList>(l.keys(db));
    if (keys->isEmpty())
        return {};
    auto next = std::make_shared<qsizetype>(0);
    return [&db, &l, keys, next] {
        const int rows = l.program(db, keys->at((*next)++ % keys->size()));
        benchmark::DoNotOptimize(rows);
    };
}

Work rawLookup(Database &db, const MemberLookup &l)
{
    auto keys = std::make_shared<QStringList>(l.keys(db));
    if (keys->isEmpty())
        return {};
    const std::function<int(const QString &)> hand = HandLookup(db, l, keys->first());
    if (!hand)
        return {};
    auto next = std::make_shared<qsizetype>(0);
    return [hand, keys, next] {
        const int rows = hand(keys->at((*next)++ % keys->size()));
        benchmark::DoNotOptimize(rows);
    };
}

// A slip saved as the cashier saves one: today's next number under the usual
// rule, stored, committed.
Work saveSlip(Database &db)
{
    const DocNoRule rule{u"XS"_s, u"yyyyMMdd"_s, 4, true};
    const QDateTime now = QDateTime::currentDateTime();
    return [&db, rule, now] {
        db.transact([&] {
            const Result<QString> dno = NextDocNo(db, rule, DocKind::Sales, now);
            if (!dno.ok())
                throw DbError(dno.message);
            db.insert(u"INSERT INTO XS_DAN (DNO, RU_DATE, DSTATUS) VALUES (?, ?, '1001')"_s,
                      {*dno, DateTimeText::toDb(now)});
        });
    };
}

const std::vector<EngineCase> &engineCases()
{
    static const std::vector<EngineCase> cases = [] {
        std::vector<EngineCase> list;
        for (const MemberLookup &l : MemberLookups())
            list.push_back({std::string("MemberLookup/") + l.name,
                            [&l](Database &db) { return lookup(db, l); },
                            [&l](Database &db) { return rawLookup(db, l); }});
        list.push_back({"DocNo/SaveSlip", saveSlip, nullptr});
        return list;
    }();
    return cases;
}

// Seconds per iteration of the last SQLite run of each case.
std::map<std::string, double> &sqliteSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

// The SQLite figure for a PostgreSQL line: the SQLite benchmark's own when it
// ran, else measured here (a filter that left it out).
double sqliteFigure(BenchShops &shops, const EngineCase &c)
{
    const auto known = sqliteSeconds().find(c.name);
    if (known != sqliteSeconds().end())
        return known->second;
    BenchShop *shop = shops.onEngine(DatabaseEngine::Sqlite);
    const Work work = shop ? c.prepare(shop->db()) : Work();
    return work ? RawSeconds("engine-sqlite-" + c.name, work) : 0.0;
}

void run(benchmark::State &state, BenchShops &shops, const EngineCase &c, DatabaseEngine engine)
{
    BenchShop *shop = shops.onEngine(engine);
    if (!shop) {
        state.SkipWithError("no shop on this engine");
        return;
    }
    const Work work = c.prepare(shop->db());
    if (!work) {
        state.SkipWithError("nothing to work on");
        return;
    }
    const double sqlite = engine == DatabaseEngine::Postgres ? sqliteFigure(shops, c) : 0.0;
    const Work raw = c.prepareRaw ? c.prepareRaw(shop->db()) : Work();
    try {
        double rawSeconds = 0;
        if (raw) {
            const std::string engineName = engine == DatabaseEngine::Sqlite ? "sqlite" : "pg";
            rawSeconds = RawSeconds("engine-raw-" + engineName + "-" + c.name, raw);
            state.counters["raw_us"] = rawSeconds * 1e6;
        }
        work(); // statements prepared before the clock starts
        const LoopStart start = StartLoop();
        for (auto _ : state)
            work();
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double own = elapsed / double(state.iterations());
        if (rawSeconds > 0)
            state.counters["ratio_vs_raw"] = own / rawSeconds;
        if (engine == DatabaseEngine::Sqlite) {
            sqliteSeconds()[c.name] = own;
        } else if (sqlite > 0) {
            state.counters["sqlite_us"] = sqlite * 1e6;
            state.counters["pg_vs_sqlite"] = own / sqlite;
        }
    } catch (const DbError &e) {
        state.SkipWithError(qPrintable(e.message()));
    }
}

} // namespace

void RegisterEngineBenchmarks(BenchShops &shops)
{
    for (const EngineCase &c : engineCases()) {
        for (const DatabaseEngine engine : {DatabaseEngine::Sqlite, DatabaseEngine::Postgres}) {
            const std::string name =
                "Engines/" + c.name + (engine == DatabaseEngine::Sqlite ? "/sqlite" : "/postgres");
            benchmark::RegisterBenchmark(
                name.c_str(),
                [&shops, &c, engine](benchmark::State &state) { run(state, shops, c, engine); })
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

} // namespace velora::bench
