#pragma once

namespace velora::bench {

class BenchShops;

// The same shop on SQLite and on PostgreSQL (BenchShops::onEngine; ./bench.sh
// runs a throwaway server on 127.0.0.1): the member lookups of
// member_lookup_bench.h (one member by card number, phone and code, by the
// start of a name or of its initials, a member's slips and card log), and a
// sales slip numbered and stored in a transaction of its own,
// as a desk saves one (committed, durably on both). Every PostgreSQL line
// carries the SQLite time of the same work ("sqlite_us") and the ratio of the
// two ("pg_vs_sqlite"); the lookups also the time of the same SELECT by hand
// on the driver ("raw_us", and "ratio_vs_raw" of the two), the engine's and
// the network's share.
void RegisterEngineBenchmarks(BenchShops &shops);

} // namespace velora::bench
