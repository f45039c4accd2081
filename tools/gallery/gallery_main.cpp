// gallery <out-folder>: builds a demo shop in a temporary folder, opens every
// window of the program on it and saves <ClassName>.png for each. Runs
// without a screen (offscreen platform unless another one is asked for).
#include "gallery_windows.h"

#include "core/base/clock.h"
#include "core/db/database.h"
#include "core/shell/shop_folder.h"
#include "demo/demo_shop.h"
#include "ui/shell/shell_state.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/program_locale.h"
#include "ui/widgets/ui_context.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

void useChineseFont()
{
    const QString family = u"Noto Sans CJK SC"_s;
    if (!QFontDatabase::families().contains(family)) {
        std::fprintf(stderr, "warning: font %s is missing; Chinese may not render\n",
                     qUtf8Printable(family));
        return;
    }
    QFont font(family);
    font.setPointSize(10);
    QApplication::setFont(font);
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: gallery <out-folder>\n");
        return 2;
    }
    const QDir out(args.at(1));
    if (!QDir().mkpath(out.absolutePath())) {
        std::fprintf(stderr, "cannot create %s\n", qUtf8Printable(out.absolutePath()));
        return 1;
    }
    useChineseFont();
    ApplyProgramLocale();

    // A box would wait for a click that never comes: log it and answer No.
    MessageBox::setTestResponder([](MessageBox::Kind, const QString &title, const QString &text) {
        std::fprintf(stderr, "message box [%s]: %s\n", qUtf8Printable(title), qUtf8Printable(text));
        return false;
    });

    // A fixed day, so that pictures only change when the windows do.
    const FixedClock clock(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5)));
    QTemporaryDir temp;
    const ShopFolder folder(temp.path() + u"/shop"_s);
    Database db;
    const Result<void> built = demo::CreateDemoShop(folder, db, clock.now());
    if (!built.ok()) {
        std::fprintf(stderr, "demo shop: %s\n", qUtf8Printable(built.message));
        return 1;
    }

    UiContext ctx{db, clock, folder, {}, u"林丽"_s, u"admin"_s};
    ctx.shopName = db.scalar(u"SELECT name FROM BASE_SHOP LIMIT 1"_s).toString();
    ShellState state;
    QString error;
    if (!state.load(folder.configPath(), &error))
        std::fprintf(stderr, "settings: %s\n", qUtf8Printable(error));
    gallery::Session session{ctx, state};

    int failures = 0;
    for (const gallery::Window &w : gallery::Windows()) {
        std::unique_ptr<QWidget> window = w.create(session);
        if (w.size.isValid())
            window->resize(w.size);
        window->show();
        settle();
        const QString path = out.filePath(w.className + u".png"_s);
        if (window->grab().save(path)) {
            std::printf("%s\n", qUtf8Printable(QDir::toNativeSeparators(path)));
        } else {
            std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(path));
            ++failures;
        }
        window->hide();
        window.reset();
        settle();
    }
    return failures == 0 ? 0 : 1;
}
