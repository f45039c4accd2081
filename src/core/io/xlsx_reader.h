#pragma once

#include "core/base/result.h"
#include "core/io/sheet_data.h"

#include <QDateTime>
#include <QString>

namespace velora {

// Reads the worksheet named `sheetName` (case ignored) of an .xlsx workbook:
// the sheet is found through the workbook and its relationships, not by file
// name. Shared strings, inline strings and rich text become text, numbers the
// workbook formats as dates or times become date-times, booleans and formula
// results keep their cached value; error values read as empty cells.
// A workbook beyond the limits is refused with a message naming the limit.
Result<SheetData> ReadXlsxSheet(const QString &path, const QString &sheetName,
                                const SheetLimits &limits = {});

// The date and time of a spreadsheet serial number (days since the epoch of
// the workbook, the fraction being the time of day, to the second).
// Invalid for a negative serial or one beyond 9999-12-31.
QDateTime SpreadsheetSerialToDateTime(double serial, bool epoch1904 = false);

} // namespace velora
