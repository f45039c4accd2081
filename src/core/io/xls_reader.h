#pragma once

#include "core/base/result.h"
#include "core/io/sheet_data.h"

#include <QString>

namespace velora {

// Reads the worksheet named `sheetName` (case ignored) of an .xls workbook
// (the Excel 97-2003 format, and the older ones libfreexl understands).
// Texts come back as text, numbers as numbers, cells formatted as dates or
// times as date-times (a time of day alone as its "HH:mm:ss" text).
// A sheet claiming more than the format's grid, or holding more cells than
// the limits allow, is refused with a message naming the limit.
Result<SheetData> ReadXlsSheet(const QString &path, const QString &sheetName,
                               const SheetLimits &limits = {});

} // namespace velora
