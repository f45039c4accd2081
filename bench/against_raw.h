#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

namespace velora::bench {

// Mean wall time of `work` in seconds: one warm-up run, then runs until at
// least `minSeconds` and `minRuns` are reached. Measured once per key and
// remembered, because the benchmark library calls a benchmark several times
// while it settles on an iteration count.
double RawSeconds(const std::string &key, const std::function<void()> &work,
                  double minSeconds = 0.3, int minRuns = 3);

using LoopStart = std::chrono::steady_clock::time_point;

// Call right before the benchmark loop.
inline LoopStart StartLoop()
{
    return std::chrono::steady_clock::now();
}

// The counters printed beside a benchmark's own time, called right after its
// loop: the hand-written query's time ("raw_ms") and the loop's wall time per
// iteration over it ("ratio_vs_raw"). Returns that time per iteration.
double ReportAgainstRaw(benchmark::State &state, double rawSeconds, LoopStart loopStart);

// Peak extra memory of one run of `work` as a counter in MiB (key remembered
// as above).
void ReportExtraMemory(benchmark::State &state, const std::string &counter, const std::string &key,
                       const std::function<void()> &work);

} // namespace velora::bench
