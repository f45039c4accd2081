/*
 * Reads one named worksheet of an .xls workbook through libfreexl into a SheetData that holds only
 * non-empty cells. ReadXlsSheet works in this order: it checks that the file opens at all, opens
 * it with libfreexl, refuses books that the library flags as password-protected, finds the sheet
 * by case-insensitive name, checks the claimed dimensions against the format limits, and then
 * walks every cell through toCell. FreeXlHandle owns the libfreexl handle, so every early return
 * closes the workbook. Empty cells and rows are dropped, and each kept row keeps its one-based
 * sheet row number.
 */
#include "core/io/xls_reader.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Closes the workbook however the reading ends.
class FreeXlHandle
{
public:
    FreeXlHandle() = default;
    ~FreeXlHandle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    FreeXlHandle(const FreeXlHandle &) = delete;
    FreeXlHandle &operator=(const FreeXlHandle &) = delete;
    // freexl_open writes the opened workbook into this slot. The destructor closes whatever
    // non-null handle the slot then holds.
    const void **out() { return &m_handle; }
    const void *get() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

// Builds the detail text of a damaged-file message by putting the raw status code after the
// library name.
QString freeXlError(int code)
{
    return u"libfreexl %1"_s.arg(code);
}

// Integers and doubles become numbers, and both text kinds become text. Date and date-time cells
// are parsed from the text libfreexl gives, and text that fails to parse is kept as text rather
// than lost. Time-only cells stay text. Any other type, empty included, yields the default empty
// cell, which the caller skips.
SheetCell toCell(const FreeXL_CellValue &v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return SheetCell::fromNumber(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return SheetCell::fromNumber(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return SheetCell::fromText(QString::fromUtf8(v.value.text_value));
    // A date-only cell becomes a date-time at midnight of that day.
    case FREEXL_CELL_DATE: {
        const QString text = QString::fromUtf8(v.value.text_value);
        const QDate d = QDate::fromString(text, u"yyyy-MM-dd"_s);
        return d.isValid() ? SheetCell::fromDateTime(QDateTime(d, QTime(0, 0)))
                           : SheetCell::fromText(text);
    }
    case FREEXL_CELL_DATETIME: {
        const QString text = QString::fromUtf8(v.value.text_value);
        const QDateTime dt = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
        return dt.isValid() ? SheetCell::fromDateTime(dt) : SheetCell::fromText(text);
    }
    case FREEXL_CELL_TIME:
        return SheetCell::fromText(QString::fromUtf8(v.value.text_value));
    default:
        return {};
    }
}

} // namespace

Result<SheetData> ReadXlsSheet(const QString &path, const QString &sheetName,
                               const SheetLimits &limits)
{
    {
        // Opening with QFile first tells a missing or unreadable file, reported with the system's
        // reason, apart from one that libfreexl cannot parse. The probe closes at the end of its
        // block, before libfreexl opens the file.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            return Result<SheetData>::refuse(SheetMessages::cannotOpen(probe.errorString()));
    }

    FreeXlHandle book;
    // The path is passed as local 8-bit file-name bytes for the library's C interface.
    const QByteArray file = QFile::encodeName(path);
    const int opened = freexl_open(file.constData(), book.out());
    if (opened == FREEXL_INSUFFICIENT_MEMORY)
        return Result<SheetData>::refuse(SheetMessages::damaged(u"内存不足"_s));
    if (opened != FREEXL_OK)
        return Result<SheetData>::refuse(SheetMessages::notWorkbook());

    unsigned int info = 0;
    // The file is refused only when the query succeeds and reports the protected state. A failed
    // query lets reading go on.
    if (freexl_get_info(book.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED)
        return Result<SheetData>::refuse(SheetMessages::passwordProtected());

    unsigned int sheetCount = 0;
    if (freexl_get_info(book.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        return Result<SheetData>::refuse(SheetMessages::notWorkbook());

    int found = -1;
    QString foundName;
    // The loop stops at the first name match. It also keeps i within the unsigned short index the
    // library takes, so a huge claimed sheet count cannot wrap the index.
    for (unsigned int i = 0; i < sheetCount && i <= 0xFFFF && found < 0; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(book.get(), static_cast<unsigned short>(i), &name) !=
                FREEXL_OK ||
            !name)
            continue;
        const QString text = QString::fromUtf8(name);
        if (text.compare(sheetName, Qt::CaseInsensitive) == 0) {
            found = static_cast<int>(i);
            foundName = text;
        }
    }
    if (found < 0)
        return Result<SheetData>::refuse(SheetMessages::noSheet(sheetName));

    // rc carries the first failure through both calls, so one check reports whichever step failed.
    int rc = freexl_select_active_worksheet(book.get(), static_cast<unsigned short>(found));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(book.get(), &rows, &columns);
    if (rc != FREEXL_OK)
        return Result<SheetData>::refuse(SheetMessages::damaged(freeXlError(rc)));
    // The dimensions are what the file claims; the cells are read one by one
    // over them, so a forged claim must not decide how long that takes.
    if (rows > unsigned(SheetLimits::XlsRows))
        return Result<SheetData>::refuse(
            SheetMessages::tooLarge(u"超过%1行"_s.arg(SheetLimits::XlsRows)));
    if (columns > SheetLimits::XlsColumns)
        return Result<SheetData>::refuse(
            SheetMessages::tooLarge(u"超过%1列"_s.arg(SheetLimits::XlsColumns)));

    SheetData sheet;
    // Only non-empty cells across the whole sheet are counted, so limits.maxCells bounds memory
    // whatever the sheet's dimensions are.
    qint64 cellCount = 0;
    sheet.name = foundName;
    for (unsigned int r = 0; r < rows; ++r) {
        SheetRow row;
        // Kept rows have one-based numbers as in the spreadsheet, so dropped empty rows leave gaps
        // in the numbering.
        row.number = static_cast<int>(r) + 1;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value{};
            rc = freexl_get_cell_value(book.get(), r, c, &value);
            if (rc != FREEXL_OK)
                return Result<SheetData>::refuse(SheetMessages::damaged(freeXlError(rc)));
            SheetCell cell = toCell(value);
            // Empty cells are neither stored nor counted against the cell limit.
            if (cell.kind == SheetCell::Kind::Empty)
                continue;
            if (++cellCount > limits.maxCells)
                return Result<SheetData>::refuse(SheetMessages::tooManyCells(limits.maxCells));
            row.setCell(c, std::move(cell));
        }
        // A row with no stored cell is left out of the sheet.
        if (!row.cells.isEmpty())
            sheet.rows << std::move(row);
    }
    return Result<SheetData>::success(std::move(sheet));
}

} // namespace velora
