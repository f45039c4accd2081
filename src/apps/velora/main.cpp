// Velora: the front desk and back office of the salon.
#include "core/base/clock.h"
#include "core/db/database.h"
#include "core/receipts/receipt_template_store.h"
#include "core/settings/app_config.h"
#include "core/shell/shop_folder.h"
#include "ui/shell/main_form.h"
#include "ui/shell/shell_state.h"
#include "ui/shell/shop_database_start.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/program_locale.h"
#include "ui/widgets/ui_context.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QMutex>
#include <QTranslator>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Warnings and errors go to the shop's velora.log as well as to stderr. The
// messages are our own texts and engine errors; passwords never reach them.
QString g_logPath;
QtMessageHandler g_previousHandler = nullptr;
constexpr qint64 kLogLimit = 1024 * 1024;

void logMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && !g_logPath.isEmpty()) {
        static QMutex mutex;
        const QMutexLocker lock(&mutex);
        QFile file(g_logPath);
        // Owner-only when created (also after the rotation below).
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            const char *kind = type == QtWarningMsg    ? "warning"
                               : type == QtCriticalMsg ? "error"
                                                       : "fatal";
            file.write(QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s).toUtf8());
            file.write(" ");
            file.write(kind);
            file.write(": ");
            file.write(message.toUtf8());
            file.write("\n");
        }
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

void installLog(const QString &path)
{
    // Keep one previous generation so the file never grows without bound.
    const QFileInfo info(path);
    if (info.exists() && info.size() > kLogLimit) {
        const QString old = path + u".1"_s;
        QFile::remove(old);
        QFile::rename(path, old);
    }
    g_logPath = path;
    g_previousHandler = qInstallMessageHandler(logMessage);
}

void loadQtTranslation(QApplication &app)
{
    // Standard buttons of Qt's own dialogs read 确定/取消/是/否.
    auto *translator = new QTranslator(&app);
    if (translator->load(u"qtbase_zh_CN"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

void ensureChineseFont(QApplication &app)
{
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    QFont font = app.font();
    if (families.contains(font.family()))
        return;
    for (const QString &candidate : {u"Noto Sans CJK SC"_s, u"Source Han Sans SC"_s,
                                     u"WenQuanYi Micro Hei"_s, u"Noto Sans SC"_s}) {
        if (families.contains(candidate)) {
            font.setFamily(candidate);
            QApplication::setFont(font);
            return;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Before the first widget: calendars and day names follow the program, not the desktop.
    velora::ApplyProgramLocale();
    QApplication::setApplicationName(velora::ShellState::applicationName());
    QApplication::setWindowIcon(QIcon(u":/velora.svg"_s));
    loadQtTranslation(app);
    ensureChineseFont(app);

    const velora::ShopFolder folder(
        velora::ShopFolder::resolve(QCoreApplication::applicationDirPath()));
    QString error;
    if (!folder.ensure(&error)) {
        velora::MessageBox::error(nullptr, u"无法连接数据库，请检查配置。\n"_s + error);
        return 1;
    }
    installLog(folder.logPath());
    // Receipt templates the shop has not got yet; a failure only costs receipts.
    if (const velora::Result<void> t = velora::EnsureDefaultTemplates(folder); !t.ok())
        qWarning("receipts: %s", qUtf8Printable(t.message));

    velora::Database db;
    // The shop's own file, or the server config.ini names.
    const velora::Result<velora::DatabaseLocation> location =
        velora::LoadDatabaseLocation(folder.configPath(), folder.databasePath());
    if (!location) {
        qCritical("database: %s", qUtf8Printable(location.message));
        velora::MessageBox::error(nullptr, u"无法连接数据库，请检查配置。\n"_s + location.message);
        return 1;
    }
    if (!velora::StartShopDatabase(db, *location))
        return 1;
    // A new database and the engine's -wal/-shm files (and the templates just
    // written) exist only now.
    folder.makePrivate();

    velora::SystemClock clock;
    velora::UiContext ctx{db, clock, folder, {}, {}, {}};
    velora::ShellState state;
    velora::TMainForm mainForm(ctx, state);
    // A failed handover login ends the program at once; exit() rather than
    // quit(), which would ask the main window to close (and show the exit dialog).
    QObject::connect(
        &mainForm, &velora::TMainForm::programEndRequested, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);

    if (!mainForm.startSession())
        return 0;
    mainForm.show();
    return app.exec();
}
