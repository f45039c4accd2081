/*
 * Wraps libxlsxwriter to write one worksheet in constant-memory mode. The constructor creates the
 * workbook, checks the sheet name, and adds the sheet and a text format. Each write method does
 * nothing when there is no sheet, and sends any library error to fail(), which keeps only the
 * first message. close() finishes the workbook once, deletes the file if any error was recorded,
 * and returns the stored outcome. The destructor calls close(), so a writer that is never closed
 * still saves.
 */
#include "core/io/xlsx_writer.h"

#include <QFile>

#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {
// The longest text a spreadsheet cell holds.
constexpr qsizetype kMaxCellText = 32767;

// Cuts the text to kMaxCellText UTF-16 units. If the cut would leave a high surrogate as the last
// unit, that unit goes too. For example, a pair at 32766–32767 gives a 32766-unit result instead
// of a broken pair.
QString limitCellText(const QString &text)
{
    if (text.size() <= kMaxCellText)
        return text;
    qsizetype n = kMaxCellText;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

// Gives creation, temp-file, zip and memory failures their own wording; any other code falls back
// to the library's own description.
QString describe(lxw_error code)
{
    switch (code) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        return u"无法创建文件，请检查文件夹是否存在、是否有写入权限，以及文件是否正被其他程序打开"_s;
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return u"临时文件读写失败，请检查磁盘空间"_s;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return u"写入文件失败，请检查磁盘空间"_s;
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return u"内存不足"_s;
    default:
        return QString::fromUtf8(lxw_strerror(code));
    }
}
} // namespace

XlsxWriter::XlsxWriter(const QString &path, const QString &sheetName) : m_path(path)
{
    // Converts the path to the local file-system encoding the C library opens.
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook_options options{};
    // Rows go to a temporary file as soon as the next row starts, so a large
    // export does not hold the whole sheet in memory.
    options.constant_memory = LXW_TRUE;
    m_book = workbook_new_opt(file.constData(), &options);
    // On this path m_sheet stays null, so isOpen() is false and every later write is skipped.
    if (!m_book) {
        m_error = u"无法创建工作簿"_s;
        return;
    }
    const QByteArray name = sheetName.toUtf8();
    // Checking first means a bad name reaches the message with the library's reason attached, not
    // just the generic sheet-creation failure.
    const lxw_error nameError = workbook_validate_sheet_name(m_book, name.constData());
    if (nameError != LXW_NO_ERROR) {
        fail(u"工作表名称“%1”无效"_s.arg(sheetName), nameError);
        return;
    }
    m_sheet = workbook_add_worksheet(m_book, name.constData());
    if (!m_sheet) {
        m_error = u"无法创建工作表“%1”"_s.arg(sheetName);
        return;
    }
    m_textFormat = workbook_add_format(m_book);
    // If no format could be added, m_textFormat stays null and text cells are written with a null
    // format.
    if (m_textFormat)
        format_set_num_format_index(m_textFormat, 49); // the built-in "@"
}

XlsxWriter::~XlsxWriter()
{
    close();
}

void XlsxWriter::writeText(int row, int column, const QString &text)
{
    // Also covers writes after close(), which resets m_sheet.
    if (!m_sheet)
        return;
    const QByteArray utf8 = limitCellText(text).toUtf8();
    const lxw_error e =
        worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                               utf8.constData(), m_textFormat);
    if (e != LXW_NO_ERROR)
        fail(u"无法写入第%1行第%2列"_s.arg(row + 1).arg(column + 1), e);
}

void XlsxWriter::writeBlank(int row, int column)
{
    if (!m_sheet)
        return;
    const lxw_error e = worksheet_write_blank(m_sheet, static_cast<lxw_row_t>(row),
                                              static_cast<lxw_col_t>(column), m_textFormat);
    if (e != LXW_NO_ERROR)
        fail(u"无法写入第%1行第%2列"_s.arg(row + 1).arg(column + 1), e);
}

void XlsxWriter::writeNumber(int row, int column, double value)
{
    if (!m_sheet)
        return;
    const lxw_error e = worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row),
                                               static_cast<lxw_col_t>(column), value, nullptr);
    if (e != LXW_NO_ERROR)
        fail(u"无法写入第%1行第%2列"_s.arg(row + 1).arg(column + 1), e);
}

Result<void> XlsxWriter::close()
{
    // m_closed makes every later call, including the one from the destructor, skip straight to
    // reporting the stored error.
    if (!m_closed) {
        m_closed = true;
        if (m_book) {
            const lxw_error e = workbook_close(m_book); // frees the workbook in every case
            // The handles are cleared because the workbook is gone, which turns any later write
            // into a no-op.
            m_book = nullptr;
            m_sheet = nullptr;
            m_textFormat = nullptr;
            if (e != LXW_NO_ERROR)
                fail(u"无法保存文件“%1”"_s.arg(m_path), e);
            // A workbook that failed half-way is not left behind looking complete.
            if (!m_error.isEmpty())
                QFile::remove(m_path);
        }
    }
    return m_error.isEmpty() ? Result<void>::success() : Result<void>::refuse(m_error);
}

void XlsxWriter::fail(const QString &what, int code)
{
    // Only the first failure is kept, so later ones cannot hide its cause. A code of LXW_NO_ERROR
    // adds no library description.
    if (!m_error.isEmpty())
        return;
    m_error = what;
    if (code != LXW_NO_ERROR)
        m_error += u"："_s + describe(static_cast<lxw_error>(code));
}

} // namespace velora
