#pragma once

namespace velora::bench {

class BenchShops;

// The cashier on the big shop: attaching a member by card number beside the
// same lookup by hand, settling a five-line member slip (one transaction)
// beside its writes by hand, and opening the cashier window with today's
// slips.
void RegisterCashierBenchmarks(BenchShops &shops);

} // namespace velora::bench
