#pragma once

#include "core/base/result.h"
#include "core/io/xlsx_writer.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

QT_BEGIN_NAMESPACE
class QAbstractItemModel;
QT_END_NAMESPACE

namespace velora {

// The text a cell of an exported list shows: empty for null, dates and times
// in the stored "yyyy-MM-dd HH:mm:ss" form, everything else as its plain text.
QString ExportCellText(const QVariant &value);

// Writes a list to an .xlsx file with one worksheet: sheet row 1 holds the
// header captions of `columns` (logical column numbers of `model`, in the order
// they are to appear), then one sheet row per model row from the first. Every
// cell is text-formatted; a null value leaves an empty, still text-formatted
// cell. Writing stops after `maxSheetRows` sheet rows (header included) or at
// the end of the data; rows the model has not fetched yet are fetched on the
// way. `rowWritten` is called once per data row written.
// Returns the number of data rows written, or the reason it failed.
Result<int> ExportModelToXlsx(QAbstractItemModel &model, const QList<int> &columns,
                              const QString &path,
                              const QString &sheetName = QStringLiteral("Sheet1"),
                              int maxSheetRows = XlsxWriter::MaxRows,
                              const std::function<void()> &rowWritten = {});

// Fetches every row a lazily filled model (such as a query model) still holds
// back and returns the number of rows.
int FetchAllRows(QAbstractItemModel &model);

} // namespace velora
