/*
 * Builds or opens the benchmark shops on first use and keeps each one for the whole run. large()
 * takes a shop named by the environment or generates one into the temporary folder. sized()
 * generates one shop per row count, with equal numbers of employees, services and products.
 * onEngine() builds the same generated plan on SQLite or on a fresh PostgreSQL database. Every
 * failure prints its reason and yields null, and the destructor drops any server database that was
 * created.
 */
#include "bench_shops.h"

#include "core/shopdb/schema.h"
#include "demo/demo_shop.h"
#include "demo/large_shop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace velora::bench {

namespace {

// Prints the error and returns null when the database did not open, so callers only need to check
// for null.
std::unique_ptr<BenchShop> openShop(const QString &root, const DatabaseLocation &database)
{
    auto shop = std::make_unique<BenchShop>(root, database);
    if (!shop->ok()) {
        std::fprintf(stderr, "velora_bench: %s\n", qUtf8Printable(shop->error()));
        return nullptr;
    }
    return shop;
}

// Server connection from VELORA_BENCH_PG_HOST and VELORA_BENCH_PG_PORT. An unset or unparsable
// port reads as 0 and falls back to 5432.
DatabaseLocation serverLocation(const QString &name)
{
    DatabaseLocation l;
    l.engine = DatabaseEngine::Postgres;
    l.host = qEnvironmentVariable("VELORA_BENCH_PG_HOST");
    l.port = qEnvironmentVariableIntValue("VELORA_BENCH_PG_PORT");
    if (l.port == 0)
        l.port = 5432;
    l.name = name;
    l.user = u"velora"_s;
    return l;
}

// The shop of the engine comparison: the large shop's members, far fewer
// slips (the server is filled row by row, a round trip each; numbering reads
// only today's slips).
demo::LargeShopPlan enginePlan()
{
    demo::LargeShopPlan plan;
    plan.slips = 50'000;
    plan.lines = 50'000;
    plan.services = 1'000;
    plan.products = 1'000;
    plan.employees = 50;
    return plan;
}

} // namespace

BenchShops::BenchShops() = default;

BenchShops::~BenchShops()
{
    // The engine shops release their connections first, because PostgreSQL will not drop a
    // database that still has sessions connected to it.
    m_engines.clear();
    if (m_serverDatabase.isEmpty())
        return;
    Database admin;
    // Connects to the maintenance database "postgres" to drop the run's database. If that
    // connection fails, nothing is dropped. A refused drop is printed, not thrown.
    if (admin.open(serverLocation(u"postgres"_s))) {
        try {
            admin.exec(u"DROP DATABASE IF EXISTS %1"_s.arg(m_serverDatabase));
        } catch (const DbError &e) {
            std::fprintf(stderr, "velora_bench: %s\n", qUtf8Printable(e.message()));
        }
    }
}

BenchShop *BenchShops::large()
{
    // Tried at most once: a failure is remembered as null and is not retried on later calls.
    if (m_largeTried)
        return m_large.get();
    m_largeTried = true;

    const QString given = qEnvironmentVariable("VELORA_BENCH_SHOP");
    if (!given.isEmpty()) {
        const QFileInfo info(given);
        if (info.isFile()) {
            // A database file: its shop folder is the one above data/.
            QDir dir = info.absoluteDir();
            // A file at x/data/y.db opens with x as its shop folder. A file in any other folder
            // keeps that folder.
            if (dir.dirName() == u"data"_s)
                dir.cdUp();
            m_large =
                openShop(dir.absolutePath(), DatabaseLocation::sqlite(info.absoluteFilePath()));
        } else if (QFileInfo::exists(ShopFolder(given).databasePath())) {
            m_large = openShop(info.absoluteFilePath(),
                               DatabaseLocation::sqlite(ShopFolder(given).databasePath()));
        } else {
            std::fprintf(stderr, "velora_bench: VELORA_BENCH_SHOP=%s holds no shop database\n",
                         qUtf8Printable(given));
        }
        return m_large.get();
    }

    const QString root = m_dir.filePath(u"large"_s);
    std::fprintf(stderr,
                 "velora_bench: building the large shop in %s (set VELORA_BENCH_SHOP "
                 "to reuse one)...\n",
                 qUtf8Printable(root));
    QElapsedTimer timer;
    timer.start();
    {
        // The build connection lives in this inner scope, so it is gone before openShop opens the
        // same file.
        Database db;
        const Result<void> st = demo::CreateDemoShop(
            ShopFolder(root), db, QDateTime::currentDateTime(), demo::DemoSize::Large);
        if (!st.ok()) {
            std::fprintf(stderr, "velora_bench: %s\n", qUtf8Printable(st.message));
            // A failed build returns null with m_largeTried already set, so later calls also get
            // null without rebuilding.
            return nullptr;
        }
    }
    std::fprintf(stderr, "velora_bench: large shop built in %.1f s\n",
                 double(timer.elapsed()) / 1000.0);
    m_large = openShop(root, DatabaseLocation::sqlite(ShopFolder(root).databasePath()));
    return m_large.get();
}

BenchShop *BenchShops::sized(int rows)
{
    auto it = m_sized.find(rows);
    if (it != m_sized.end())
        return it->second.get();

    // Each row count gets its own folder; for example, 500 rows go to rows-500 under the temporary
    // directory.
    const ShopFolder folder(m_dir.filePath(u"rows-%1"_s.arg(rows)));
    demo::LargeShopPlan plan;
    // Members, slips and lines are set to zero, so the shop holds only the three item tables at
    // the given size.
    plan.members = 0;
    plan.slips = 0;
    plan.lines = 0;
    plan.services = rows;
    plan.products = rows;
    plan.employees = rows;
    QString error;
    {
        Database db;
        // Each step runs only if the one before it succeeded, and the first failure's message
        // becomes the refusal.
        Result<void> st = folder.ensure(&error) && db.open(folder.databasePath(), &error)
                              ? PrepareDatabase(db)
                              : Result<void>::refuse(error);
        if (st.ok())
            st = demo::BuildLargeShop(db, QDateTime::currentDateTime(), plan);
        if (!st.ok()) {
            std::fprintf(stderr, "velora_bench: %s\n", qUtf8Printable(st.message));
            // A null entry is stored, so a size that failed is returned as null next time instead
            // of being rebuilt.
            m_sized[rows] = nullptr;
            return nullptr;
        }
    }
    auto shop = openShop(folder.root(), DatabaseLocation::sqlite(folder.databasePath()));
    BenchShop *result = shop.get();
    m_sized[rows] = std::move(shop);
    return result;
}

BenchShop *BenchShops::onEngine(DatabaseEngine engine)
{
    auto it = m_engines.find(engine);
    if (it != m_engines.end())
        return it->second.get();
    // The map slot is created now as null. Every early return below leaves it null, so a failed
    // engine is not retried.
    std::unique_ptr<BenchShop> &shop = m_engines[engine];
    // Both built for the same moment, so that they hold the same rows.
    if (!m_enginesNow.isValid())
        m_enginesNow = QDateTime::currentDateTime();

    const ShopFolder folder(
        m_dir.filePath(engine == DatabaseEngine::Postgres ? u"engine-pg"_s : u"engine-sqlite"_s));
    // SQLite by default; for PostgreSQL this is replaced by the server location below.
    DatabaseLocation where = DatabaseLocation::sqlite(folder.databasePath());
    QString error;
    if (!folder.ensure(&error)) {
        std::fprintf(stderr, "velora_bench: %s\n", qUtf8Printable(error));
        return nullptr;
    }
    if (engine == DatabaseEngine::Postgres) {
        if (qEnvironmentVariableIsEmpty("VELORA_BENCH_PG_HOST")) {
            std::fprintf(stderr, "velora_bench: no PostgreSQL server (VELORA_BENCH_PG_HOST); "
                                 "./bench.sh starts one when the server is installed\n");
            return nullptr;
        }
        // The name carries the process id, so concurrent runs on one server do not clash. It is
        // recorded before creation, so the destructor drops it, and it is cleared on each failure.
        m_serverDatabase = u"velora_bench_%1"_s.arg(QCoreApplication::applicationPid());
        where = serverLocation(m_serverDatabase);
        Database admin;
        if (!admin.open(serverLocation(u"postgres"_s), &error)) {
            std::fprintf(stderr, "velora_bench: %s\n", qUtf8Printable(error));
            m_serverDatabase.clear();
            return nullptr;
        }
        try {
            // Any leftover database with the same name is dropped before a fresh one is created.
            admin.exec(u"DROP DATABASE IF EXISTS %1"_s.arg(m_serverDatabase));
            admin.exec(u"CREATE DATABASE %1"_s.arg(m_serverDatabase));
        } catch (const DbError &e) {
            std::fprintf(stderr, "velora_bench: %s\n", qUtf8Printable(e.message()));
            m_serverDatabase.clear();
            return nullptr;
        }
    }

    std::fprintf(stderr, "velora_bench: building the engine comparison shop on %s...\n",
                 qUtf8Printable(where.describe()));
    QElapsedTimer timer;
    timer.start();
    {
        Database db;
        Result<void> st =
            db.open(where, &error) ? PrepareDatabase(db) : Result<void>::refuse(error);
        if (st.ok())
            st = demo::BuildLargeShop(db, m_enginesNow, enginePlan());
        if (!st.ok()) {
            std::fprintf(stderr, "velora_bench: %s\n", qUtf8Printable(st.message));
            return nullptr;
        }
        // What the server's autovacuum does soon after a bulk load (since
        // PostgreSQL 13 inserts alone start it): without statistics its
        // planner guesses, and until a vacuum has marked the pages all
        // visible, every index-only scan reads the table as well. SQLite is
        // left as the program leaves it.
        if (engine == DatabaseEngine::Postgres)
            db.exec(u"VACUUM ANALYZE"_s);
    }
    std::fprintf(stderr, "velora_bench: built in %.1f s\n", double(timer.elapsed()) / 1000.0);
    // Reopened through openShop once the build connection has gone. On failure, the map slot stays
    // null.
    shop = openShop(folder.root(), where);
    return shop.get();
}

} // namespace velora::bench
