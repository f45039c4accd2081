/*
 * Times each way of opening the member list's first screen, as given by MemberFirstScreenPaths, on
 * the large shop. Each is set beside the same SELECT stepped by hand for the first 40 rows. run
 * prepares the hand query once and checks that the path yields exactly the hand screen. It then
 * times the hand side with RawSeconds, records the peak extra memory of both sides, and finally
 * loops over the path alone.
 */
#include "member_list_bench.h"

#include "against_raw.h"
#include "bench_shops.h"
#include "table_model_paths.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace velora::bench {

namespace {

// By hand: the same SELECT, stepped for the first rows only.
ScreenRows rawFirstScreen(QSqlQuery &query, int rows)
{
    // When exec fails the screen stays empty, which fails run's size check.
    ScreenRows screen;
    if (!query.exec())
        return screen;
    const QSqlRecord record = query.record();
    QVector<int> columns;
    // Columns are looked up by name, so the hand screen has the same columns in the same order as
    // the paths.
    for (const QString &c : MemberListColumns())
        columns << record.indexOf(c);
    // Stops after `rows` rows even when more exist; finish then drops the rest of the result.
    while (screen.size() < rows && query.next()) {
        QStringList texts;
        for (int c : columns)
            texts << query.value(c).toString();
        screen << texts;
    }
    query.finish();
    return screen;
}

void run(benchmark::State &state, BenchShops &shops, const FirstScreenPath &path,
         const std::string &name)
{
    BenchShop *shop = shops.large();
    if (!shop) {
        state.SkipWithError("no large shop");
        return;
    }
    Database &db = shop->db();
    QSqlQuery raw(db.connection());
    raw.setForwardOnly(true);
    if (!raw.prepare(MemberListSql())) {
        state.SkipWithError("the member list does not prepare");
        return;
    }
    // Both ways must show the same screen, or the comparison means nothing.
    const ScreenRows expected = rawFirstScreen(raw, kFirstScreenRows);
    // The hand screen must be a full 40 rows and must match the path text for text.
    if (expected.size() != kFirstScreenRows || path.open(db, kFirstScreenRows) != expected) {
        state.SkipWithError("the path shows another first screen than the query by hand");
        return;
    }
    const double rawSeconds = RawSeconds(
        "member-list", [&] { benchmark::DoNotOptimize(rawFirstScreen(raw, kFirstScreenRows)); });
    // Memory is measured before the timing loop, one call each way.
    ReportExtraMemory(state, "extra_MiB", name,
                      [&] { benchmark::DoNotOptimize(path.open(db, kFirstScreenRows)); });
    ReportExtraMemory(state, "raw_extra_MiB", "member-list-raw",
                      [&] { benchmark::DoNotOptimize(rawFirstScreen(raw, kFirstScreenRows)); });

    const LoopStart start = StartLoop();
    for (auto _ : state) {
        ScreenRows screen = path.open(db, kFirstScreenRows);
        benchmark::DoNotOptimize(screen);
    }
    ReportAgainstRaw(state, rawSeconds, start);
}

} // namespace

void RegisterMemberListBenchmarks(BenchShops &shops)
{
    // path and name are captured by value because the vector returned by MemberFirstScreenPaths is
    // a temporary.
    for (const FirstScreenPath &path : MemberFirstScreenPaths()) {
        const std::string name = "MemberList/FirstScreen/" + path.name.toStdString();
        benchmark::RegisterBenchmark(
            name.c_str(),
            [&shops, path, name](benchmark::State &state) { run(state, shops, path, name); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace velora::bench
