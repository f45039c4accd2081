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
    // One and the same generated shop (a hundred thousand members, fifty
    // thousand slips) on either engine: a SQLite file, or a database
    // on the PostgreSQL server named by $VELORA_BENCH_PG_HOST and
    // $VELORA_BENCH_PG_PORT (user "velora", no password: the throwaway
    // cluster of ./bench.sh), made for the run and dropped after it. Null
    // when it cannot be had; the reason has been printed.
    BenchShop *onEngine(DatabaseEngine engine);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<BenchShop> m_large;
    bool m_largeTried = false;
    std::map<int, std::unique_ptr<BenchShop>> m_sized;
    std::map<DatabaseEngine, std::unique_ptr<BenchShop>> m_engines;
    QDateTime m_enginesNow;
    QString m_serverDatabase; // dropped in the destructor
};

} // namespace velora::bench
