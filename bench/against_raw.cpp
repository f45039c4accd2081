/*
 * Times hand-written work beside the benchmark library's own loop and publishes the comparison as
 * counters. RawSeconds and ReportExtraMemory share one process-wide map of remembered results.
 * Keys get a "raw:" or "mem:" prefix, so a time and a memory figure under the same key never
 * collide. ReportAgainstRaw pairs a time from RawSeconds with the loop start taken by StartLoop.
 */
#include "against_raw.h"

#include "peak_memory.h"

#include <chrono>
#include <map>

namespace velora::bench {

namespace {

std::map<std::string, double> &remembered()
{
    // Function-local static, built on the first call and shared by every benchmark until the
    // program exits.
    static std::map<std::string, double> values;
    return values;
}

} // namespace

double RawSeconds(const std::string &key, const std::function<void()> &work, double minSeconds,
                  int minRuns)
{
    auto it = remembered().find("raw:" + key);
    if (it != remembered().end())
        return it->second;
    using Clock = std::chrono::steady_clock;
    // Warm-up run, made before the clock starts.
    work();
    int runs = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    // Both limits must be met. With the defaults, a 0.1 s job runs 3 times, and a 0.01 s job runs
    // about 30 times.
    while (runs < minRuns || elapsed < minSeconds) {
        work();
        ++runs;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double mean = elapsed / runs;
    remembered()["raw:" + key] = mean;
    return mean;
}

double ReportAgainstRaw(benchmark::State &state, double rawSeconds, LoopStart loopStart)
{
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - loopStart).count();
    // With zero iterations this gives 0 instead of dividing by zero.
    const double own = state.iterations() > 0 ? elapsed / double(state.iterations()) : 0.0;
    state.counters["raw_ms"] = rawSeconds * 1e3;
    if (rawSeconds > 0)
        state.counters["ratio_vs_raw"] = own / rawSeconds;
    return own;
}

void ReportExtraMemory(benchmark::State &state, const std::string &counter, const std::string &key,
                       const std::function<void()> &work)
{
    auto it = remembered().find("mem:" + key);
    if (it == remembered().end()) {
        const qint64 bytes = PeakMemory::extraBytes(work);
        // A negative byte count from PeakMemory is stored as -1. It is remembered like any other
        // figure, so it is not measured again.
        it = remembered().emplace("mem:" + key, bytes < 0 ? -1.0 : bytes / 1048576.0).first;
    }
    state.counters[counter] = it->second;
}

} // namespace velora::bench
