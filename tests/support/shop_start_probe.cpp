// Starts the shop database at the path given, as a desk does at start-up,
// and says how it went: exit code 0 ready, 2 busy, 1 failed. Tests run two of
// these at the same moment to see that desks starting together both come up.
#include "core/db/database.h"
#include "core/shopdb/schema.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: shop_start_probe DATABASE [BUSY_TIMEOUT_MS]\n");
        return 1;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int timeout =
        argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : velora::Database::kBusyTimeoutMs;
    velora::Database db;
    const velora::DatabaseStart started = velora::OpenShopDatabase(db, path, timeout);
    std::printf("%s\n", qUtf8Printable(started.message));
    switch (started.state) {
    case velora::DatabaseStart::State::Ready:
        return 0;
    case velora::DatabaseStart::State::Busy:
        return 2;
    case velora::DatabaseStart::State::Failed:
        return 1;
    }
    return 1;
}
