/*
 * Measures what a synchronous=FULL commit costs compared with NORMAL on a throwaway SQLite file.
 * Each iteration commits one small sale under each setting in turn and times both with
 * steady_clock. Only the FULL commit is handed to the library as manual iteration time. The two
 * means and their ratio become counters.
 */
#include "durability_bench.h"

#include "core/db/database.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace velora::bench {

namespace {

// Folder choice: VELORA_BENCH_DURABILITY_DIR, else the folder holding the path in
// VELORA_BENCH_SHOP, else the system temporary folder.
QString benchFolder()
{
    const QString chosen = qEnvironmentVariable("VELORA_BENCH_DURABILITY_DIR");
    if (!chosen.isEmpty())
        return chosen;
    const QString shop = qEnvironmentVariable("VELORA_BENCH_SHOP");
    if (!shop.isEmpty())
        return QFileInfo(shop).absolutePath();
    return QDir::tempPath();
}

// One settled sale: a header and two lines, committed together.
void commitSale(Database &db, int n)
{
    // The header and both lines commit as one transaction, so each timing covers exactly one
    // commit.
    Transaction tx(db);
    const qint64 id =
        db.insert(u"INSERT INTO SALE (NO, TOTAL) VALUES (?, ?)"_s, {u"S%1"_s.arg(n), 12800});
    for (int line = 0; line < 2; ++line)
        db.insert(u"INSERT INTO SALE_LINE (SALE_ID, ITEM, AMOUNT) VALUES (?, ?, ?)"_s,
                  {id, u"ITEM%1"_s.arg(line), 6400});
    tx.commit();
}

double timeCommit(Database &db, int n)
{
    const auto start = std::chrono::steady_clock::now();
    commitSale(db, n);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

void committedSale(benchmark::State &state)
{
    // The temporary folder and its database file are removed when dir goes out of scope at the end
    // of the benchmark.
    QTemporaryDir dir(benchFolder() + u"/durability-XXXXXX"_s);
    Database db;
    QString error;
    if (!dir.isValid() || !db.open(dir.filePath(u"bench.db"_s), &error)) {
        state.SkipWithError(qPrintable(u"cannot create the database: "_s + error));
        return;
    }
    db.exec(u"CREATE TABLE SALE (ID INTEGER PRIMARY KEY, NO TEXT, TOTAL INTEGER)"_s);
    db.exec(u"CREATE TABLE SALE_LINE (ID INTEGER PRIMARY KEY, SALE_ID INTEGER, ITEM TEXT, "
            "AMOUNT INTEGER)"_s);

    double normalUs = 0;
    double fullUs = 0;
    int n = 0;
    for (auto _ : state) {
        // The setting belongs to the connection: switch it between the two
        // commits so both see the same file, cache and disk state.
        db.exec(u"PRAGMA synchronous=NORMAL"_s);
        // n advances twice per iteration, so every sale number is unique across both settings.
        normalUs += timeCommit(db, ++n);
        db.exec(u"PRAGMA synchronous=FULL"_s);
        const double full = timeCommit(db, ++n);
        fullUs += full;
        // Only the FULL commit becomes the iteration's reported time; the NORMAL figure goes only
        // to the counters.
        state.SetIterationTime(full / 1e6);
    }
    const double iterations = double(state.iterations());
    state.counters[u"normal_us"_s.toStdString()] = normalUs / iterations;
    state.counters[u"full_us"_s.toStdString()] = fullUs / iterations;
    // The ratio is 0 when the NORMAL total is zero, instead of a division by zero.
    state.counters[u"full_over_normal"_s.toStdString()] = normalUs > 0 ? fullUs / normalUs : 0;
}

} // namespace

void RegisterDurabilityBenchmarks()
{
    benchmark::RegisterBenchmark("Durability/CommittedSale", committedSale)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

} // namespace velora::bench
