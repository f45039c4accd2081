// velora_bench: the program's lists and lookups timed on a big shop, each
// beside the same query by hand. ./bench.sh builds the shop once and runs it;
// Google Benchmark's own options (--benchmark_filter=..., ...) pass through.
#include "bench_shops.h"
#include "cashier_bench.h"
#include "durability_bench.h"
#include "engine_bench.h"
#include "list_window_bench.h"
#include "member_list_bench.h"
#include "member_lookup_bench.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace velora::bench;

namespace {

QtMessageHandler g_previousHandler = nullptr;

// The offscreen platform warns about every window shown; that would break up
// the table.
void quietOffscreen(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1StringView("propagateSizeHints")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char **argv)
{
    // The list windows open on the offscreen platform: no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_previousHandler = qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    BenchShops shops;
    RegisterMemberListBenchmarks(shops);
    RegisterMemberLookupBenchmarks(shops);
    RegisterListWindowBenchmarks(shops);
    RegisterDurabilityBenchmarks();
    RegisterEngineBenchmarks(shops);
    RegisterCashierBenchmarks(shops);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
