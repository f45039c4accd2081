// velora-demo-shop [--size small|large] <folder>: creates a shop folder with a
// database full of demo data (members, cards, slips, staff) and a config.ini
// whose slip numbering continues the demo slips. The large shop (a hundred
// thousand members, a million slips over ten years) is what the benchmarks
// run on.
#include "core/base/clock.h"
#include "core/db/database.h"
#include "core/shell/shop_folder.h"
#include "demo/demo_shop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: velora-demo-shop [--size small|large] <folder>\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    demo::DemoSize size = demo::DemoSize::Small;
    QString folderArg;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == u"--size"_s || a.startsWith(u"--size="_s)) {
            const QString value = a.contains(u'=')
                                      ? a.section(u'=', 1)
                                      : (args.isEmpty() ? QString() : args.takeFirst());
            if (value == u"small"_s)
                size = demo::DemoSize::Small;
            else if (value == u"large"_s)
                size = demo::DemoSize::Large;
            else
                return usage();
        } else if (folderArg.isEmpty() && !a.startsWith(u"-"_s)) {
            folderArg = a;
        } else {
            return usage();
        }
    }
    if (folderArg.isEmpty())
        return usage();

    const ShopFolder folder(QDir(folderArg).absolutePath());
    Database db;
    QElapsedTimer timer;
    timer.start();
    const Result<void> st = demo::CreateDemoShop(folder, db, SystemClock().now(), size);
    if (!st.ok()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(st.message));
        return 1;
    }
    std::printf("demo shop written to %s in %.1f s (logins: admin, %s/%s)\n",
                qUtf8Printable(QDir::toNativeSeparators(folder.root())),
                double(timer.elapsed()) / 1000.0, qUtf8Printable(demo::DemoCashierLogin()),
                qUtf8Printable(demo::DemoCashierPassword()));
    return 0;
}
