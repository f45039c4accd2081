#pragma once

namespace velora::bench {

class BenchShops;

// The same shop on SQLite and on PostgreSQL (BenchShops::onEngine; ./bench.sh
// runs a throwaway server on 127.0.0.1): a member looked up by card number and
// by phone, and a sales slip numbered and stored in a transaction of its own,
// as a desk saves one (committed, durably on both). Every PostgreSQL line
// carries the SQLite time of the same work ("sqlite_us") and the ratio of the
// two ("pg_vs_sqlite"); the lookups also the time of the same SELECT by hand
// on the driver ("raw_us"), the engine's and the network's share.
void RegisterEngineBenchmarks(BenchShops &shops);

} // namespace velora::bench
