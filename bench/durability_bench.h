#pragma once

namespace velora::bench {

// What a durable commit costs: a small sale-sized write transaction committed
// with synchronous=NORMAL and with FULL (the program's setting) on the same
// database file, alternating, reported as microseconds per commit each and
// their ratio. The file lives beside the big shop (a real disk) unless
// VELORA_BENCH_DURABILITY_DIR names another folder; on a RAM disk the ratio
// is meaningless.
void RegisterDurabilityBenchmarks();

} // namespace velora::bench
