/*
 * Exports a grid's visible columns to an .xlsx file. Both public entry points go through
 * exportGrid. It reads all rows from the model, asks before cutting rows past the sheet limit,
 * resolves the path from the caller or the save dialog, confirms overwriting, then writes under a
 * busy cursor with a progress window. A replacement for the dialog is held in a function-local
 * static set by SetExportFileChooser.
 */
#include "ui/widgets/grid_export.h"

#include "core/io/xlsx_model_export.h"
#include "ui/widgets/busy_cursor.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/progress_window.h"
#include "ui/widgets/xlsx_save_path.h"

#include <QDir>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTableView>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

ExportFileChooser &fileChooser()
{
    // One chooser for the whole program, created empty on first use.
    static ExportFileChooser chooser;
    return chooser;
}

QString chooseFile(QWidget *parent, const QString &suggestedName)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed = QDir(dir).filePath(suggestedName + u".xlsx"_s);
    return ChooseXlsxSavePath(parent, proposed, u"Excel文件(*.xlsx)"_s, fileChooser());
}

// path: empty = ask with the save dialog.
bool exportGrid(QTableView *grid, const QString &suggestedName, QString path, QWidget *parent,
                int maxSheetRows)
{
    if (!grid || !grid->model())
        return false;
    QAbstractItemModel &model = *grid->model();
    // Clamps the caller's limit into 1..XlsxWriter::MaxRows.
    maxSheetRows = qBound(1, maxSheetRows, XlsxWriter::MaxRows);

    const int rows = FetchAllRows(model);
    // The + 1 counts the title row: with a limit of 100, 99 data rows fit, and 100 rows trigger
    // the question.
    if (rows + 1 > maxSheetRows &&
        !MessageBox::ask(
            parent, u"需要导出的数据过大，Excel最大只能容纳%1行,是否还要继续？"_s.arg(maxSheetRows),
            u"询问"_s))
        return false;

    if (path.isEmpty()) {
        path = chooseFile(parent, suggestedName);
        // An empty choice means the dialog was cancelled, which is reported as success.
        if (path.isEmpty())
            return true;
    }
    path = WithXlsxSuffix(path);
    if (!ReplaceExistingFile(parent, path))
        return false;

    std::optional<Result<int>> written;
    {
        // The inner scope ends the busy cursor and the progress window before any error message
        // appears.
        BusyCursor busy;
        // Progress counts only the data rows that fit: 500 rows with a limit of 100 give 99 steps.
        auto progress = ShowProgress(qMin(rows, maxSheetRows - 1), parent);
        written = ExportModelToXlsx(model, VisibleColumns(grid), path, u"Sheet1"_s, maxSheetRows,
                                    [&progress] { progress->step(); });
    }
    if (!written->ok()) {
        MessageBox::error(parent, u"导出失败："_s + written->message);
        return false;
    }
    return true;
}

} // namespace

QList<int> VisibleColumns(const QTableView *grid)
{
    QList<int> columns;
    if (!grid || !grid->model())
        return columns;
    const QHeaderView *header = grid->horizontalHeader();
    // Walks in visual order, so moved columns are exported where the user sees them.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

bool ExportGridToExcel(QTableView *grid, const QString &suggestedName, QWidget *parent)
{
    return exportGrid(grid, suggestedName, QString(), parent, XlsxWriter::MaxRows);
}

bool ExportGridToFile(QTableView *grid, const QString &path, QWidget *parent, int maxSheetRows)
{
    if (path.isEmpty())
        return false;
    return exportGrid(grid, QString(), path, parent, maxSheetRows);
}

void SetExportFileChooser(ExportFileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

} // namespace velora
