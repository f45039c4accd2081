/*
 * Chooses the reader for a workbook from its first eight bytes, then hands the path, sheet name
 * and limits on to the .xlsx or the .xls reader.
 */
#include "core/io/spreadsheet_reader.h"

#include "core/io/xls_reader.h"
#include "core/io/xlsx_reader.h"

#include <QFile>

namespace velora {

Result<SheetData> ReadSpreadsheetSheet(const QString &path, const QString &sheetName,
                                       const SheetLimits &limits)
{
    QByteArray magic;
    {
        QFile file(path);
        // The file is closed when this block ends, before the chosen reader takes the path; a file
        // shorter than four bytes matches neither signature.
        if (!file.open(QIODevice::ReadOnly))
            return Result<SheetData>::refuse(SheetMessages::cannotOpen(file.errorString()));
        magic = file.read(8);
    }
    // An .xlsx workbook is a zip package; an .xls one a compound document.
    static const QByteArray zip("PK\x03\x04", 4);
    static const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (magic.startsWith(zip))
        return ReadXlsxSheet(path, sheetName, limits);
    // The compound signature must fill all eight bytes read, whereas the zip one need only begin
    // them.
    if (magic == compound)
        return ReadXlsSheet(path, sheetName, limits);
    return Result<SheetData>::refuse(SheetMessages::notWorkbook());
}

} // namespace velora
