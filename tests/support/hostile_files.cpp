#include "support/hostile_files.h"

#include "support/spreadsheet_fixtures.h"

using namespace Qt::Literals::StringLiterals;

namespace velora::test {

namespace {

// The workbook and its relationships around one sheet "sheet2"; no package
// relationships, so the reader looks in the usual place.
bool writeBook(const QString &path, const QByteArray &sheet, const QByteArray &sharedStrings = {})
{
    QByteArray rels = "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
                      "Target=\"worksheets/sheet1.xml\"/>";
    if (!sharedStrings.isEmpty())
        rels += "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += "</Relationships>";
    QList<QPair<QString, QByteArray>> parts = {
        {u"xl/workbook.xml"_s,
         "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "relationships\"><sheets><sheet name=\"sheet2\" r:id=\"rId1\"/></sheets></workbook>"},
        {u"xl/_rels/workbook.xml.rels"_s, rels},
        {u"xl/worksheets/sheet1.xml"_s, sheet},
    };
    if (!sharedStrings.isEmpty())
        parts.append({u"xl/sharedStrings.xml"_s, sharedStrings});
    return WriteZipFixture(path, parts, true);
}

} // namespace

bool WriteDeeplyNestedXlsx(const QString &path, int levels)
{
    QByteArray strings = "<sst><si>";
    strings += QByteArray("<r>").repeated(levels);
    strings += "<t>x</t>";
    strings += QByteArray("</r>").repeated(levels);
    strings += "</si></sst>";
    return writeBook(path,
                     "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                     "</sheetData></worksheet>",
                     strings);
}

bool WriteFarColumnXlsx(const QString &path, const QString &column, int rows)
{
    // Rows without numbers follow one another, and a reference's letters give
    // the column: every row is the same text, which packs to almost nothing.
    QByteArray sheet = "<worksheet><sheetData>";
    sheet += ("<row><c r=\"" + column.toLatin1() + "1\"><v>1</v></c></row>").repeated(rows);
    sheet += "</sheetData></worksheet>";
    return writeBook(path, sheet);
}

bool WriteZipBombXlsx(const QString &path, qint64 unpackedBytes)
{
    const QByteArray head = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    const QByteArray tail = "</sheetData></worksheet>";
    QByteArray sheet = head;
    sheet += QByteArray(qMax<qint64>(0, unpackedBytes - head.size() - tail.size()), ' ');
    sheet += tail;
    return writeBook(path, sheet);
}

bool WriteForgedRowCountXls(const QString &path, quint32 claimedRows)
{
    // No cells: the reader allocates nothing for them and only walks the claim.
    return WriteXlsFixture(path, {{u"sheet2"_s, {}, claimedRows}});
}

} // namespace velora::test
