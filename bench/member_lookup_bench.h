#pragma once

namespace velora::bench {

class BenchShops;

// Finding one member by card number and by phone on the big shop, through the
// program's data access (Database::row) beside the same SELECT by hand (a
// QSqlQuery prepared once, bound and run per lookup). Each iteration looks up
// the next of a thousand members spread over the table.
void RegisterMemberLookupBenchmarks(BenchShops &shops);

} // namespace velora::bench
