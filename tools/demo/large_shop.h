#pragma once

#include "core/base/result.h"

#include <QDateTime>

namespace velora {
class Database;
} // namespace velora

namespace velora::demo {

// How much a generated shop holds. The defaults are a big salon after ten
// years of trading: the size on which lists, lookups and reports must stay
// quick. Smaller plans give the same kind of shop for tests and for the
// list-window timings.
struct LargeShopPlan
{
    int members = 100'000; // customers; a few without a card
    int slips = 1'000'000; // settled slips, spread over the years
    int lines = 3'000'000; // their lines, at least one per slip
    int services = 5'000;  // catalogue: service items
    int products = 5'000;  // catalogue: products
    int employees = 200;   // present and former staff
    int years = 10;        // the slips and cards cover this many years up to yesterday
    quint64 seed = 20'100'601;
};

// Fills a prepared database (schema and seed in place, nothing else) with a
// shop of the plan's size: catalogue, suppliers, card types of both kinds with
// counted items and per-item discounts, staff who join and leave, members with
// cards, phones and their card log (issue, deposits, renewals, losses), and
// settled slips whose totals, payments, points and counted uses hang together
// with the members' balances. Pseudo-random from the plan's seed: the same plan
// and `now` give the same shop. One transaction; prepared statements are bound
// and run again for every row. On failure nothing is written and the reason is
// returned.
Result<void> BuildLargeShop(Database &db, const QDateTime &now, const LargeShopPlan &plan = {});

} // namespace velora::demo
