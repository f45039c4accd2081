#pragma once

#include "core/base/result.h"

#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace velora {

// Writes one .xlsx workbook with a single named worksheet whose text cells are
// text-formatted (number format "@"), so codes such as "0012" or card numbers
// stay exactly as written when the file is opened in a spreadsheet program.
//
// Rows are streamed to disk as they are finished (the file may hold a million
// rows), so they must be written in ascending order; a cell written to an
// earlier row after a later one has been started is lost.
//
//     XlsxWriter out(path, u"Sheet1"_s);
//     out.writeText(0, 0, u"卡号"_s);
//     const Result<void> st = out.close();
class XlsxWriter
{
public:
    // Rows of one worksheet, the header row included.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

    XlsxWriter(const QString &path, const QString &sheetName);
    // Saves the file if close() was not called (there is no way to discard a
    // workbook once it is open).
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    // False when the workbook or the sheet could not be created; error() says why.
    bool isOpen() const { return m_sheet != nullptr; }
    QString error() const { return m_error; }

    // Zero-based row and column. A failed write keeps the first error, which
    // close() then reports.
    void writeText(int row, int column, const QString &text);
    // An empty cell that still carries the text format.
    void writeBlank(int row, int column);
    // A number in the default (General) format, for columns people add up.
    void writeNumber(int row, int column, double value);

    // Writes the file. Refused with the reason when anything failed since the
    // workbook was created; calling it twice reports the first outcome again.
    Result<void> close();

private:
    void fail(const QString &what, int code);

    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_textFormat = nullptr;
    QString m_path;
    QString m_error;
    bool m_closed = false;
};

} // namespace velora
