/*
 * Handles the file side of table import and export around core's ExportTable and ImportTable: it
 * picks a path, shows progress while core works, then reports the outcome in a message box. The
 * two file pickers sit in function-local statics that SetExchangeSaveChooser and
 * SetExchangeOpenChooser replace, so tests can supply paths without dialogs. Each progress window
 * and the busy cursor live only for the core call, inside one scope, so both are gone before any
 * message appears.
 */
#include "ui/widgets/exchange_dialogs.h"

#include "core/base/clock.h"
#include "core/io/table_exchange.h"
#include "ui/widgets/busy_cursor.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/progress_window.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/xlsx_save_path.h"

#include <QDir>
#include <QFileDialog>
#include <QProgressBar>
#include <QStandardPaths>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Built on first use, so a hook can be set before or after any dialog has run.
ExchangeSaveChooser &saveChooser()
{
    static ExchangeSaveChooser chooser;
    return chooser;
}

ExchangeOpenChooser &openChooser()
{
    static ExchangeOpenChooser chooser;
    return chooser;
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// A progress window whose range is learnt from the first report.
ExchangeProgress progressOf(ProgressWindow &window)
{
    // The callback holds the window by reference and must not outlive it. A negative total is
    // clamped to 0, and the bar's maximum is reset only when the total changes.
    return [&window](int done, int total) {
        if (window.maximum() != total)
            window.bar()->setMaximum(qMax(0, total));
        window.setValue(done);
    };
}

} // namespace

bool ExportKind(UiContext &ctx, const ExchangeKind &kind, const QString &baseName, QWidget *parent)
{
    const QString proposed =
        QDir(documentsFolder()).filePath(ExchangeFileName(baseName, ctx.clock.now()));
    const QString path =
        ChooseXlsxSavePath(parent, proposed, u"EXCEL格式(*.xlsx)"_s, saveChooser());
    // An empty path means the chooser was cancelled; false from ReplaceExistingFile means the
    // overwrite question was declined.
    if (path.isEmpty() || !ReplaceExistingFile(parent, path))
        return false;

    // Starts as a refusal so the Result holds a value before the scoped block assigns it.
    Result<int> written = Result<int>::refuse({});
    {
        BusyCursor busy;
        const std::unique_ptr<ProgressWindow> progress = ShowProgress(0, parent);
        written = ExportTable(ctx.db, kind, path, progressOf(*progress));
    }
    if (!written) {
        MessageBox::error(parent, u"导出失败："_s + written.message);
        return false;
    }
    MessageBox::info(parent, u"导出成功"_s);
    return true;
}

bool ImportKind(UiContext &ctx, const ExchangeKind &kind, QWidget *parent)
{
    // An empty std::function tests false and falls back to the file dialog.
    const QString path = openChooser()
                             ? openChooser()(parent)
                             : QFileDialog::getOpenFileName(parent, u"打开"_s, documentsFolder(),
                                                            u"EXCEL格式(*.xls *.xlsx)"_s);
    if (path.isEmpty())
        return false;

    Result<ImportCounts> counts = Result<ImportCounts>::refuse({});
    {
        BusyCursor busy;
        const std::unique_ptr<ProgressWindow> progress = ShowCancellableProgress(0, parent);
        ProgressWindow *window = progress.get();
        // The cancel check reads the window through a pointer copied into the lambda; ImportTable
        // calls it only while the window still exists.
        counts = ImportTable(ctx.db, kind, path, progressOf(*progress),
                             [window] { return window->cancelled(); });
    }
    // A cancel comes back as a failed Result whose message equals ImportCancelledMessage(); it is
    // shown as information, not as an error.
    if (!counts && counts.message == ImportCancelledMessage()) {
        MessageBox::info(parent, counts.message);
        return false;
    }
    if (!counts) {
        MessageBox::error(parent, u"导入失败：%1\n没有导入任何数据。"_s.arg(counts.message));
        return false;
    }
    MessageBox::info(parent, ImportMessage(*counts));
    return true;
}

void SetExchangeSaveChooser(ExchangeSaveChooser chooser)
{
    saveChooser() = std::move(chooser);
}

void SetExchangeOpenChooser(ExchangeOpenChooser chooser)
{
    openChooser() = std::move(chooser);
}

} // namespace velora
