// velora-demo-shop <folder>: creates a shop folder with a database full of
// demo data (members, cards, slips, staff) and a config.ini whose slip
// numbering continues the demo slips.
#include "core/base/clock.h"
#include "core/db/database.h"
#include "core/shell/shop_folder.h"
#include "demo/demo_shop.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace velora;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: velora-demo-shop <folder>\n");
        return 2;
    }
    const ShopFolder folder(QDir(args.at(1)).absolutePath());
    Database db;
    const Result<void> st = demo::CreateDemoShop(folder, db, SystemClock().now());
    if (!st.ok()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(st.message));
        return 1;
    }
    std::printf("demo shop written to %s (logins: admin, %s/%s)\n",
                qUtf8Printable(QDir::toNativeSeparators(folder.root())),
                qUtf8Printable(demo::DemoCashierLogin()),
                qUtf8Printable(demo::DemoCashierPassword()));
    return 0;
}
