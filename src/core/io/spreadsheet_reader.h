#pragma once

#include "core/base/result.h"
#include "core/io/sheet_data.h"

#include <QString>

namespace velora {

// Reads the worksheet named `sheetName` (case ignored) of a workbook in
// either format. The format is told by the file's content, not its name, so
// an old workbook saved under the other extension still opens. Refused with
// a message for the user when the file cannot be opened, is no workbook, is
// damaged or protected, has no such sheet, or holds more than `limits`.
Result<SheetData> ReadSpreadsheetSheet(const QString &path, const QString &sheetName,
                                       const SheetLimits &limits = {});

} // namespace velora
