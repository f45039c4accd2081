#pragma once

namespace velora::bench {

class BenchShops;

// The member list's first screen on the big shop, one benchmark per path of
// table_model_paths.h, each beside the hand-written query (first 40 rows of
// the same SELECT through a QSqlQuery prepared once) and with the extra
// memory it needs at its peak.
void RegisterMemberListBenchmarks(BenchShops &shops);

} // namespace velora::bench
