#pragma once

#include "bench_shop.h"

#include <QTemporaryDir>

#include <map>
#include <memory>

namespace velora::bench {

// The shops of one benchmark run, each built or opened on first use so that a
// filtered run only pays for the shops it needs.
class BenchShops
{
public:
    BenchShops();
    ~BenchShops();

    // The big shop (a hundred thousand members, ten years of slips): the shop
    // folder or database file named by $VELORA_BENCH_SHOP, else built once
    // into a temporary folder (about a minute). Null when it cannot be had;
    // the reason has been printed.
    BenchShop *large();
    // A shop holding `rows` employees, `rows` service items and `rows`
    // products, and nothing else.
    BenchShop *sized(int rows);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<BenchShop> m_large;
    bool m_largeTried = false;
    std::map<int, std::unique_ptr<BenchShop>> m_sized;
};

} // namespace velora::bench
