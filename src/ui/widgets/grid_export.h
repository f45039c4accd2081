#pragma once

#include "core/io/xlsx_writer.h"

#include <QList>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QTableView;
class QWidget;
QT_END_NAMESPACE

namespace velora {

// The columns a grid shows: its model's column numbers in the order they
// appear on screen, hidden ones left out.
QList<int> VisibleColumns(const QTableView *grid);

// Writes what a grid shows to an .xlsx file chosen in a save dialog that
// proposes `suggestedName`: row 1 holds the titles of the visible columns,
// then one row per grid row, every cell as text. Asks before cutting a list
// longer than a worksheet holds and before overwriting a file; shows progress
// while writing and "导出失败：" + the reason when writing fails.
// Returns false when the user declines a question or writing fails, true when
// the file was written or the save dialog was cancelled.
bool ExportGridToExcel(QTableView *grid, const QString &suggestedName, QWidget *parent = nullptr);

// The same without the save dialog: writes to `path` (".xlsx" appended unless
// it ends so). `maxSheetRows` (header included) is the worksheet's limit.
bool ExportGridToFile(QTableView *grid, const QString &path, QWidget *parent = nullptr,
                      int maxSheetRows = XlsxWriter::MaxRows);

// Test hook standing in for the save dialog: receives the proposed path and
// returns the chosen one (empty = cancelled). An empty function restores the dialog.
using ExportFileChooser = std::function<QString(QWidget *parent, const QString &proposedPath)>;
void SetExportFileChooser(ExportFileChooser chooser);

} // namespace velora
