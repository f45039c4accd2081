#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace velora::test {

// One file of a zip package (stored or deflated), or empty with *error set.
// Written on zlib alone: QuaZip cannot share a process with libxlsxwriter,
// whose minizip symbols it replaces.
QByteArray ReadZipEntry(const QString &zipPath, const QString &entry, QString *error = nullptr);

struct XlsxCell
{
    int style = 0; // index into XlsxContent::cellFormats
    QString type;  // the cell's t attribute ("inlineStr", "s", "n", empty)
    QString text;  // the value, shared strings resolved
    bool hasValue = false;
};

// What a spreadsheet program finds in the first worksheet of an .xlsx file.
struct XlsxContent
{
    bool read = false;
    bool ok() const { return read; }
    QString error;
    QStringList sheetNames;
    QMap<QString, XlsxCell> cells; // by reference, "A1"
    QList<int> rows;               // row numbers present, in file order
    QStringList cellFormats;       // number format code of each cell style, by style index

    QString text(const QString &ref) const { return cells.value(ref).text; }
    // Number format code of the cell's style ("@" is text, "General" the
    // default); empty when the cell is not in the file.
    QString formatCode(const QString &ref) const;
    // The texts of one sheet row ("1", "2", ...) from column A up to its last cell.
    QStringList rowTexts(int row) const;
};

XlsxContent ReadXlsx(const QString &path);

} // namespace velora::test
