/*
 * Times opening and reloading the employee, service and product list windows on shops of 1000 to
 * 10000 rows, each beside the same list query stepped by hand. For each case and mode, run checks
 * that the hand query gives exactly the shop's row count and times it once through RawSeconds. It
 * then loops, either opening a fresh window or reloading one opened before the loop, and waits
 * each time until the grid shows its rows. The time per row and the complexity N let the benchmark
 * library fit the growth over the four sizes.
 */
#include "list_window_bench.h"

#include "against_raw.h"
#include "bench_shops.h"
#include "table_model_paths.h"

#include "ui/catalog/product_set_form.h"
#include "ui/catalog/service_item_set_form.h"
#include "ui/staff/employee_info_set_form.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace velora::bench {

namespace {

// One window under test: how to open it and the query whose rows it must show. The name goes into
// both the benchmark's name and the RawSeconds label.
struct WindowCase
{
    const char *name;
    std::function<std::unique_ptr<TListEditForm>(UiContext &)> open;
    QString sql; // the window's list query, written out by hand
};

// A function-local static, so the references to each case that the registered lambdas keep stay
// valid for the whole process.
const QVector<WindowCase> &windowCases()
{
    static const QVector<WindowCase> cases = {
        {"Employees", [](UiContext &ctx) { return std::make_unique<TEmployeeInfoSetForm>(ctx); },
         u"SELECT BASE_YG.*, "
         "(SELECT NAME FROM BASE_DICT WHERE DLB=1 AND BM=BASE_YG.YSEX) AS YSEX_C, "
         "(SELECT NAME FROM BASE_DICT WHERE DLB=5 AND BM=BASE_YG.YZW) AS YZW_C, "
         "(SELECT NAME FROM BASE_DICT WHERE DLB=2 AND BM=BASE_YG.YXL) AS YXL_C, "
         "(SELECT NAME FROM BASE_DICT WHERE DLB=4 AND BM=BASE_YG.YPYTYPE) AS YPYTYPE_C, "
         "(SELECT NAME FROM BASE_DICT WHERE DLB=12 AND BM=BASE_YG.YBM) AS YBM_C, "
         "(SELECT NAME FROM BASE_DICT WHERE DLB=6 AND BM=BASE_YG.YST) AS YST_C "
         "FROM BASE_YG ORDER BY ID"_s},
        {"Services", [](UiContext &ctx) { return std::make_unique<TServiceItemSetForm>(ctx); },
         u"SELECT *, (SELECT NAME FROM BASE_DICT WHERE DLB=3 AND BM=BASE_FW.FDW) AS FDW_C, "
         "(SELECT NAME FROM BASE_LB WHERE FTYPE = 2 AND BM = BASE_FW.FLB) AS FLB_C "
         "FROM BASE_FW ORDER BY BM DESC"_s},
        {"Products", [](UiContext &ctx) { return std::make_unique<TProductSetForm>(ctx); },
         u"SELECT *, (SELECT NAME FROM BASE_DICT WHERE DLB=3 AND BM=BASE_CP.FDW) AS FDW_C, "
         "(SELECT NAME FROM BASE_LB WHERE FTYPE = 1 AND BM = BASE_CP.FLB) AS FLB_C "
         "FROM BASE_CP ORDER BY BM DESC"_s},
    };
    return cases;
}

// By hand: every row and every column of the list query.
qint64 rawList(QSqlQuery &query)
{
    // A failed exec gives -1, which never equals a real row count, so run skips the benchmark.
    if (!query.exec())
        return -1;
    // The column count is read once, before stepping, and not again for every row.
    const int columns = query.record().count();
    qint64 rows = 0;
    while (query.next()) {
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(query.value(i));
        ++rows;
    }
    // Releases the result so that the same prepared query can be run again on RawSeconds' next
    // repetition.
    query.finish();
    return rows;
}

enum class Mode { Open, Reload };

void run(benchmark::State &state, BenchShops &shops, const WindowCase &c, Mode mode)
{
    // The benchmark argument is the shop size in rows. sized gives no shop when none of that size
    // exists.
    const int rows = int(state.range(0));
    BenchShop *shop = shops.sized(rows);
    if (!shop) {
        state.SkipWithError("no shop of that size");
        return;
    }
    QSqlQuery raw(shop->db().connection());
    raw.setForwardOnly(true);
    // The hand query must return exactly `rows` rows; otherwise the two sides would not be reading
    // the same list and the ratio would mean nothing.
    if (!raw.prepare(c.sql) || rawList(raw) != rows) {
        state.SkipWithError("the list query by hand does not give the rows");
        return;
    }
    // The label carries the case and size, e.g. "window-Employees-5000".
    const double rawSeconds =
        RawSeconds(std::string("window-") + c.name + "-" + std::to_string(rows),
                   [&] { benchmark::DoNotOptimize(rawList(raw)); });

    std::unique_ptr<TListEditForm> window;
    // In Reload mode the window is opened and filled once before timing, so the loop measures only
    // reload.
    if (mode == Mode::Reload) {
        window = c.open(shop->context());
        window->show();
        if (!WaitUntilListShown(window->grid(), rows)) {
            state.SkipWithError("the window never showed its rows");
            return;
        }
    }
    const LoopStart start = StartLoop();
    for (auto _ : state) {
        if (mode == Mode::Open) {
            window = c.open(shop->context());
            window->show();
        } else {
            window->reload();
        }
        // The wait needs only the first screen, qMin(rows, 40) rows. On 5000 rows it returns as
        // soon as 40 are shown.
        if (!WaitUntilListShown(window->grid(), rows)) {
            state.SkipWithError("the window never showed its rows");
            break;
        }
        // Destroying the window inside the loop charges its teardown to each iteration and keeps
        // windows from piling up.
        if (mode == Mode::Open)
            window.reset();
    }
    const double own = ReportAgainstRaw(state, rawSeconds, start);
    // Per-row cost from the seconds ReportAgainstRaw returns. For example, 0.05 s on 5000 rows
    // gives 10 µs per row.
    state.counters["us_per_row"] = own * 1e6 / rows;
    state.SetComplexityN(rows);
}

} // namespace

// Registers three cases times two modes, six benchmarks, each at four sizes, e.g.
// "ListWindow/Products/reload".
void RegisterListWindowBenchmarks(BenchShops &shops)
{
    for (const WindowCase &c : windowCases()) {
        for (const Mode mode : {Mode::Open, Mode::Reload}) {
            const std::string name =
                std::string("ListWindow/") + c.name + (mode == Mode::Open ? "/open" : "/reload");
            benchmark::RegisterBenchmark(
                name.c_str(),
                [&shops, &c, mode](benchmark::State &state) { run(state, shops, c, mode); })
                ->Arg(1000)
                ->Arg(2000)
                ->Arg(5000)
                ->Arg(10000)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond)
                ->Complexity();
        }
    }
}

} // namespace velora::bench
