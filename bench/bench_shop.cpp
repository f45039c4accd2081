/*
 * Opens one shop's database and sets up a window context that refers to this object's database,
 * clock and folder, with admin as the user.
 */
#include "bench_shop.h"

using namespace Qt::Literals::StringLiterals;

namespace velora::bench {

BenchShop::BenchShop(const QString &root, const QString &databasePath)
    : BenchShop(root, DatabaseLocation::sqlite(databasePath))
{
}

BenchShop::BenchShop(const QString &root, const DatabaseLocation &database)
    : m_folder(root),
      m_clock(QDateTime::currentDateTime()), m_context{m_db, m_clock, m_folder, {}, {}, {}, nullptr}
{
    m_context.userName = u"admin"_s;
    m_context.loginName = u"admin"_s;
    // A failed open that left no message still gets one, so ok() reports the failure.
    if (!m_db.open(database, &m_error) && m_error.isEmpty())
        m_error = u"cannot open %1"_s.arg(database.describe());
}

} // namespace velora::bench
