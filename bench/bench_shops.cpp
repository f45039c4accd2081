#include "bench_shops.h"

#include "core/shopdb/schema.h"
#include "demo/demo_shop.h"
#include "demo/large_shop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace velora::bench {

namespace {

std::unique_ptr<BenchShop> openShop(const QString &root, const QString &databasePath)
{
    auto shop = std::make_unique<BenchShop>(root, databasePath);
    if (!shop->ok()) {
        std::fprintf(stderr, "velora_bench: %s\n", qUtf8Printable(shop->error()));
        return nullptr;
    }
    return shop;
}

} // namespace

BenchShops::BenchShops() = default;
BenchShops::~BenchShops() = default;

BenchShop *BenchShops::large()
{
    if (m_largeTried)
        return m_large.get();
    m_largeTried = true;

    const QString given = qEnvironmentVariable("VELORA_BENCH_SHOP");
    if (!given.isEmpty()) {
        const QFileInfo info(given);
        if (info.isFile()) {
            // A database file: its shop folder is the one above data/.
            QDir dir = info.absoluteDir();
            if (dir.dirName() == u"data"_s)
                dir.cdUp();
            m_large = openShop(dir.absolutePath(), info.absoluteFilePath());
        } else if (QFileInfo::exists(ShopFolder(given).databasePath())) {
            m_large = openShop(info.absoluteFilePath(), ShopFolder(given).databasePath());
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
        Database db;
        const Result<void> st = demo::CreateDemoShop(
            ShopFolder(root), db, QDateTime::currentDateTime(), demo::DemoSize::Large);
        if (!st.ok()) {
            std::fprintf(stderr, "velora_bench: %s\n", qUtf8Printable(st.message));
            return nullptr;
        }
    }
    std::fprintf(stderr, "velora_bench: large shop built in %.1f s\n",
                 double(timer.elapsed()) / 1000.0);
    m_large = openShop(root, ShopFolder(root).databasePath());
    return m_large.get();
}

BenchShop *BenchShops::sized(int rows)
{
    auto it = m_sized.find(rows);
    if (it != m_sized.end())
        return it->second.get();

    const ShopFolder folder(m_dir.filePath(u"rows-%1"_s.arg(rows)));
    demo::LargeShopPlan plan;
    plan.members = 0;
    plan.slips = 0;
    plan.lines = 0;
    plan.services = rows;
    plan.products = rows;
    plan.employees = rows;
    QString error;
    {
        Database db;
        Result<void> st = folder.ensure(&error) && db.open(folder.databasePath(), &error)
                              ? PrepareDatabase(db)
                              : Result<void>::refuse(error);
        if (st.ok())
            st = demo::BuildLargeShop(db, QDateTime::currentDateTime(), plan);
        if (!st.ok()) {
            std::fprintf(stderr, "velora_bench: %s\n", qUtf8Printable(st.message));
            m_sized[rows] = nullptr;
            return nullptr;
        }
    }
    auto shop = openShop(folder.root(), folder.databasePath());
    BenchShop *result = shop.get();
    m_sized[rows] = std::move(shop);
    return result;
}

} // namespace velora::bench
