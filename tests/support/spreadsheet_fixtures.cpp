/*
 * Writes spreadsheet files for import tests, built byte by byte: a plain ZIP archive, an xlsx
 * workbook packed with that ZIP writer, and a BIFF8 xls workbook wrapped in a compound document.
 * Both workbook writers take the same FixtureSheet list, where each QVariant picks its cell's
 * encoding. A string becomes shared or inline text, a bool a boolean, a QDateTime a date serial
 * under a date style, and anything else a double. An invalid QVariant leaves the cell out. Every
 * binary field goes through the little-endian put helpers, so multi-byte values are written low
 * byte first.
 */
#include "support/spreadsheet_fixtures.h"

#include <QDateTime>
#include <QFile>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <cstring>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace velora::test {

namespace {

// Appends the low 16 bits of v, low byte first; higher bits are dropped, so any count or size
// passed here must stay under 65536.
void put16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

// Two 16-bit halves, low half first, give the 32-bit little-endian form: 0x04034b50 becomes the
// bytes 50 4B 03 04.
void put32(QByteArray &b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Copies the IEEE 754 bits of d unchanged and writes them as eight little-endian bytes, low word
// first, which is how a BIFF8 NUMBER record stores its value.
void putDouble(QByteArray &b, double d)
{
    quint64 bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    put32(b, quint32(bits & 0xFFFFFFFF));
    put32(b, quint32(bits >> 32));
}

// UTF-16 code units, two bytes each, with no length prefix or terminator; callers write any count
// themselves.
void putUtf16(QByteArray &b, const QString &s)
{
    for (QChar c : s)
        put16(b, c.unicode());
}

// Succeeds only when the file opened and every byte went out; an existing file is truncated first.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Days since 30 December 1899 with the time as a fraction (the 1900 system
// for every date after February 1900).
double serialOf(const QDateTime &dt)
{
    // Example: 1900-01-01 12:00 gives daysTo = 2 plus 43200000 / 86400000 = 0.5, so 2.5.
    return double(QDate(1899, 12, 30).daysTo(dt.date())) +
           double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
}

// Spreadsheet letters for a zero-based column, in bijective base 26, built from the last letter
// back. Column 0 is A and 25 is Z. Column 27 starts with n = 28, which gives 'B' from 27 % 26;
// then n = 1 gives 'A', so the result is AB.
QString columnName(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// Runs body at once on a writer over a fresh buffer, between an XML 1.0 declaration marked
// standalone and the document end. Any shared state that body fills is therefore already updated
// when this returns.
QByteArray xmlOf(const std::function<void(QXmlStreamWriter &)> &body)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument(u"1.0"_s, true);
    body(xml);
    xml.writeEndDocument();
    return out;
}

// Namespaces of the main spreadsheet schema, of office relationships (the r: prefix and the
// relationship types), and of package .rels files.
const QString kMain = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"_s;
const QString kRelNs = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"_s;
const QString kPackageRels = u"http://schemas.openxmlformats.org/package/2006/relationships"_s;

} // namespace

// Packs entries into a single-disk ZIP without ZIP64. Each entry is a local header followed by its
// data. A matching central directory record, pointing back at the local header's offset, is
// collected in dir and appended after the last entry. The end-of-central-directory record closes
// the archive. Returns false when deflate fails or the file can't be written.
bool WriteZipFixture(const QString &path, const QList<QPair<QString, QByteArray>> &entries,
                     bool deflated)
{
    QByteArray zip;
    QByteArray dir;
    for (const auto &[name, data] : entries) {
        const QByteArray rawName = name.toUtf8();
        QByteArray packed = data;
        if (deflated) {
            // Raw deflate (negative window bits) is used because ZIP method 8 stores no zlib
            // header or trailer; memory level 9 is zlib's largest.
            z_stream zs{};
            if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9,
                             Z_DEFAULT_STRATEGY) != Z_OK)
                return false;
            // deflateBound gives the worst-case output size, so a single Z_FINISH call should
            // finish the stream; any result but Z_STREAM_END abandons the archive.
            packed.resize(qsizetype(deflateBound(&zs, uLong(data.size()))));
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
            zs.avail_in = uInt(data.size());
            zs.next_out = reinterpret_cast<Bytef *>(packed.data());
            zs.avail_out = uInt(packed.size());
            const int rc = deflate(&zs, Z_FINISH);
            // Trims the buffer to the bytes deflate actually produced.
            packed.resize(qsizetype(zs.total_out));
            deflateEnd(&zs);
            if (rc != Z_STREAM_END)
                return false;
        }
        const quint32 method = deflated ? 8 : 0;
        // The CRC covers the uncompressed data; crc32(0, Z_NULL, 0) is zlib's starting value.
        const quint32 crc =
            quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()),
                          uInt(data.size())));
        // Offset of this local header, which the central directory entry must point at.
        const quint32 offset = quint32(zip.size());
        // Local file header signature.
        put32(zip, 0x04034b50);
        put16(zip, 20);     // version needed
        put16(zip, 0x0800); // UTF-8 names
        put16(zip, method);
        put16(zip, 0);    // time
        put16(zip, 0x21); // date: 1980-01-01
        put32(zip, crc);
        // Compressed size, then uncompressed size; for stored entries both equal data.size().
        put32(zip, quint32(packed.size()));
        put32(zip, quint32(data.size()));
        put16(zip, quint32(rawName.size()));
        // No extra field.
        put16(zip, 0);
        zip.append(rawName).append(packed);

        // Central directory header, carrying the same method, time, CRC and sizes as the local
        // header, so a reader that trusts either one sees the same entry.
        put32(dir, 0x02014b50);
        put16(dir, 20); // made by
        put16(dir, 20); // needed
        put16(dir, 0x0800);
        put16(dir, method);
        put16(dir, 0);
        put16(dir, 0x21);
        put32(dir, crc);
        put32(dir, quint32(packed.size()));
        put32(dir, quint32(data.size()));
        put16(dir, quint32(rawName.size()));
        put16(dir, 0); // extra
        put16(dir, 0); // comment
        put16(dir, 0); // disk
        put16(dir, 0); // internal attributes
        put32(dir, 0); // external attributes
        put32(dir, offset);
        dir.append(rawName);
    }
    // The directory starts right after the last entry's data.
    const quint32 dirOffset = quint32(zip.size());
    zip.append(dir);
    // End-of-central-directory record: disk numbers 0, the entry count on this disk and in total,
    // the directory size and offset, then a zero-length comment.
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, quint32(entries.size()));
    put16(zip, quint32(entries.size()));
    put32(zip, quint32(dir.size()));
    put32(zip, dirOffset);
    put16(zip, 0);
    return writeFile(path, zip);
}

// Builds every package part in memory and zips them: content types, package rels, workbook,
// workbook rels, styles, one part per sheet, and shared strings. strings chooses whether text
// cells are inline or point into the shared table.
bool WriteXlsxFixture(const QString &path, const QList<FixtureSheet> &sheets, XlsxStrings strings)
{
    const int n = int(sheets.size());
    // Sheet i is stored as sheet(n - i).xml, so part names run opposite to workbook order. With
    // three sheets, the first lives in sheet3.xml, and only a reader that follows the
    // relationships finds the right part.
    auto sheetPart = [n](int i) { return u"worksheets/sheet%1.xml"_s.arg(n - i); };

    QStringList shared;
    // Index of s in the shared table, appended on first use so repeated text shares one entry:
    // "a", "b", "a" gives 0, 1, 0.
    auto sharedIndex = [&shared](const QString &s) {
        qsizetype i = shared.indexOf(s);
        if (i < 0) {
            shared << s;
            i = shared.size() - 1;
        }
        return i;
    };

    QList<QPair<QString, QByteArray>> parts;
    // Only two Default types are declared, for .rels and .xml, with no per-part Override, so every
    // part carries the generic XML type.
    parts << qMakePair(u"[Content_Types].xml"_s, xmlOf([&](QXmlStreamWriter &x) {
                           x.writeDefaultNamespace(
                               u"http://schemas.openxmlformats.org/package/2006/content-types"_s);
                           x.writeStartElement(u"Types"_s);
                           x.writeEmptyElement(u"Default"_s);
                           x.writeAttribute(u"Extension"_s, u"rels"_s);
                           x.writeAttribute(
                               u"ContentType"_s,
                               u"application/vnd.openxmlformats-package.relationships+xml"_s);
                           x.writeEmptyElement(u"Default"_s);
                           x.writeAttribute(u"Extension"_s, u"xml"_s);
                           x.writeAttribute(u"ContentType"_s, u"application/xml"_s);
                           x.writeEndElement();
                       }));
    parts << qMakePair(u"_rels/.rels"_s, xmlOf([&](QXmlStreamWriter &x) {
                           x.writeDefaultNamespace(kPackageRels);
                           x.writeStartElement(u"Relationships"_s);
                           x.writeEmptyElement(u"Relationship"_s);
                           x.writeAttribute(u"Id"_s, u"rId1"_s);
                           x.writeAttribute(u"Type"_s, kRelNs + u"/officeDocument"_s);
                           x.writeAttribute(u"Target"_s, u"xl/workbook.xml"_s);
                           x.writeEndElement();
                       }));
    // Each sheet's r:id is rId(i + 3), because rId1 and rId2 belong to styles and shared strings
    // in workbook.xml.rels; sheetId counts from 1.
    parts << qMakePair(u"xl/workbook.xml"_s, xmlOf([&](QXmlStreamWriter &x) {
                           x.writeDefaultNamespace(kMain);
                           x.writeNamespace(kRelNs, u"r"_s);
                           x.writeStartElement(kMain, u"workbook"_s);
                           x.writeStartElement(kMain, u"sheets"_s);
                           for (int i = 0; i < n; ++i) {
                               x.writeEmptyElement(kMain, u"sheet"_s);
                               x.writeAttribute(u"name"_s, sheets.at(i).name);
                               x.writeAttribute(u"sheetId"_s, QString::number(i + 1));
                               x.writeAttribute(kRelNs, u"id"_s, u"rId%1"_s.arg(i + 3));
                           }
                           x.writeEndElement();
                           x.writeEndElement();
                       }));
    parts << qMakePair(u"xl/_rels/workbook.xml.rels"_s, xmlOf([&](QXmlStreamWriter &x) {
                           x.writeDefaultNamespace(kPackageRels);
                           x.writeStartElement(u"Relationships"_s);
                           auto rel = [&x](const QString &id, const QString &type,
                                           const QString &target) {
                               x.writeEmptyElement(u"Relationship"_s);
                               x.writeAttribute(u"Id"_s, id);
                               x.writeAttribute(u"Type"_s, kRelNs + type);
                               x.writeAttribute(u"Target"_s, target);
                           };
                           rel(u"rId1"_s, u"/styles"_s, u"styles.xml"_s);
                           // This target is absolute while the others are relative to xl/, so a
                           // reader has to resolve both forms.
                           rel(u"rId2"_s, u"/sharedStrings"_s, u"/xl/sharedStrings.xml"_s);
                           // Each relationship pairs the id used in workbook.xml with that sheet's
                           // reversed part name.
                           for (int i = 0; i < n; ++i)
                               rel(u"rId%1"_s.arg(i + 3), u"/worksheet"_s, sheetPart(i));
                           x.writeEndElement();
                       }));
    // Style 1 shows a date and time through a custom format, style 2 is text.
    parts << qMakePair(u"xl/styles.xml"_s, xmlOf([&](QXmlStreamWriter &x) {
                           x.writeDefaultNamespace(kMain);
                           x.writeStartElement(u"styleSheet"_s);
                           x.writeStartElement(u"numFmts"_s);
                           x.writeAttribute(u"count"_s, u"1"_s);
                           x.writeEmptyElement(u"numFmt"_s);
                           x.writeAttribute(u"numFmtId"_s, u"164"_s);
                           x.writeAttribute(u"formatCode"_s, u"yyyy\\-mm\\-dd\\ hh:mm:ss"_s);
                           x.writeEndElement();
                           x.writeStartElement(u"cellXfs"_s);
                           // Style ids are positions in cellXfs. 164 is the first id free for
                           // custom formats, and 0 and 49 are the built-in general and text
                           // formats.
                           for (const char *id : {"0", "164", "49"}) {
                               x.writeEmptyElement(u"xf"_s);
                               x.writeAttribute(u"numFmtId"_s, QString::fromLatin1(id));
                           }
                           x.writeEndElement();
                           x.writeEndElement();
                       }));
    for (int i = 0; i < n; ++i) {
        const FixtureSheet &sheet = sheets.at(i);
        parts << qMakePair(
            u"xl/"_s + sheetPart(i), xmlOf([&](QXmlStreamWriter &x) {
                x.writeDefaultNamespace(kMain);
                x.writeStartElement(u"worksheet"_s);
                x.writeStartElement(u"sheetData"_s);
                // Row numbers in r count from 1, and each cell carries its full reference.
                // Skipping an invalid QVariant leaves a gap instead of shifting later cells: a row
                // {"x", invalid, 3} writes A1 and C1.
                for (int r = 0; r < sheet.rows.size(); ++r) {
                    x.writeStartElement(u"row"_s);
                    x.writeAttribute(u"r"_s, QString::number(r + 1));
                    const QVariantList &row = sheet.rows.at(r);
                    for (int c = 0; c < row.size(); ++c) {
                        const QVariant &v = row.at(c);
                        if (!v.isValid())
                            continue;
                        x.writeStartElement(u"c"_s);
                        x.writeAttribute(u"r"_s, columnName(c) + QString::number(r + 1));
                        switch (v.typeId()) {
                        case QMetaType::QString:
                            // Inline text sits in the cell itself; shared text stores only the
                            // table index in v.
                            if (strings == XlsxStrings::Inline) {
                                x.writeAttribute(u"t"_s, u"inlineStr"_s);
                                x.writeStartElement(u"is"_s);
                                x.writeTextElement(u"t"_s, v.toString());
                                x.writeEndElement();
                            } else {
                                x.writeAttribute(u"t"_s, u"s"_s);
                                x.writeTextElement(u"v"_s,
                                                   QString::number(sharedIndex(v.toString())));
                            }
                            break;
                        case QMetaType::Bool:
                            x.writeAttribute(u"t"_s, u"b"_s);
                            x.writeTextElement(u"v"_s, v.toBool() ? u"1"_s : u"0"_s);
                            break;
                        // Dates take style 1 and store the serial; 17 significant digits
                        // round-trip the double exactly.
                        case QMetaType::QDateTime:
                            x.writeAttribute(u"s"_s, u"1"_s);
                            x.writeTextElement(u"v"_s,
                                               QString::number(serialOf(v.toDateTime()), 'g', 17));
                            break;
                        default:
                            x.writeTextElement(u"v"_s, QString::number(v.toDouble(), 'g', 17));
                        }
                        x.writeEndElement();
                    }
                    x.writeEndElement();
                }
                x.writeEndElement();
                x.writeEndElement();
            }));
    }
    // Written last, once the sheets have collected their strings.
    parts << qMakePair(u"xl/sharedStrings.xml"_s, xmlOf([&](QXmlStreamWriter &x) {
                           x.writeDefaultNamespace(kMain);
                           x.writeStartElement(u"sst"_s);
                           // uniqueCount is the table size. In inline mode the part is still
                           // written, but with no entries.
                           x.writeAttribute(u"uniqueCount"_s, QString::number(shared.size()));
                           for (int i = 0; i < shared.size(); ++i) {
                               const QString &s = shared.at(i);
                               x.writeStartElement(u"si"_s);
                               // Each odd-indexed entry longer than one character becomes two
                               // rich-text runs, with the first character bold, plus a phonetic
                               // rPh run over it. A reader must join the r runs and leave out the
                               // rPh text to get s back; for example, "abc" at index 1 is stored
                               // as runs "a" and "bc".
                               if (i % 2 == 1 && s.size() > 1) {
                                   x.writeStartElement(u"r"_s);
                                   x.writeStartElement(u"rPr"_s);
                                   x.writeEmptyElement(u"b"_s);
                                   x.writeEndElement();
                                   x.writeTextElement(u"t"_s, s.left(1));
                                   x.writeEndElement();
                                   x.writeStartElement(u"r"_s);
                                   x.writeTextElement(u"t"_s, s.mid(1));
                                   x.writeEndElement();
                                   x.writeStartElement(u"rPh"_s);
                                   x.writeAttribute(u"sb"_s, u"0"_s);
                                   x.writeAttribute(u"eb"_s, u"1"_s);
                                   x.writeTextElement(u"t"_s, u"ふりがな"_s);
                                   x.writeEndElement();
                               } else {
                                   x.writeTextElement(u"t"_s, s);
                               }
                               x.writeEndElement();
                           }
                           x.writeEndElement();
                       }));
    // Called with path and parts only, so the archive uses WriteZipFixture's default for deflated.
    return WriteZipFixture(path, parts);
}

namespace {

// BIFF record: a 16-bit type, a 16-bit body length and the body; only the low 16 bits of the
// length are kept.
void record(QByteArray &stream, quint32 type, const QByteArray &body)
{
    put16(stream, type);
    put16(stream, quint32(body.size()));
    stream.append(body);
}

// BOF body: BIFF8 version, then kind, which the callers pass as 0x0005 for the workbook globals
// and 0x0010 for a worksheet.
QByteArray bof(quint32 kind)
{
    QByteArray b;
    put16(b, 0x0600); // BIFF8
    put16(b, kind);
    put16(b, 0x0DBB); // build
    put16(b, 0x07CC); // year
    put32(b, 0);
    put32(b, 6);
    return b;
}

// Cell styles: 0..14 style records, 15 the default cell, 16 a cell formatted
// with the built-in date-and-time format 22.
constexpr quint32 kCellXf = 15;
// These indexes must match the order in which WriteXlsFixture writes XF records: fifteen style
// XFs, then xf(0, false) at 15 and xf(22, false) at 16.
constexpr quint32 kDateXf = 16;

// A 20-byte XF body: font 0, the given number format, a flag word marking a style or cell XF, and
// zeroed alignment, border and colour fields.
QByteArray xf(quint32 format, bool style)
{
    QByteArray b;
    put16(b, 0);                       // font
    put16(b, format);                  // number format
    put16(b, style ? 0xFFF5 : 0x0001); // style flag and parent, locked
    b.append(QByteArray(14, '\0'));    // alignment, borders, colours
    return b;
}

// One worksheet substream: BOF, DIMENSIONS, one cell record per valid QVariant in row order, then
// EOF. sst must hold every string of the sheet, since LABELSST stores the index found there.
QByteArray sheetStream(const FixtureSheet &sheet, const QStringList &sst)
{
    QByteArray s;
    record(s, 0x0809, bof(0x0010));
    // DIMENSIONS holds one past the last row and column; lastCol is the longest row's length. A
    // nonzero claimedRows replaces the row count: three rows with claimedRows 1000 declare 1000.
    const quint32 lastRow = sheet.claimedRows ? sheet.claimedRows : quint32(sheet.rows.size());
    int lastCol = 0;
    for (const QVariantList &row : sheet.rows)
        lastCol = qMax(lastCol, int(row.size()));
    QByteArray dim;
    put32(dim, 0);
    put32(dim, lastRow);
    put16(dim, 0);
    put16(dim, quint32(lastCol));
    put16(dim, 0);
    record(s, 0x0200, dim);
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const QVariantList &row = sheet.rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const QVariant &v = row.at(c);
            if (!v.isValid())
                continue;
            QByteArray cell;
            // Cell header: zero-based row, then column, then the XF index.
            put16(cell, quint32(r));
            put16(cell, quint32(c));
            switch (v.typeId()) {
            case QMetaType::QString:
                put16(cell, kCellXf);
                put32(cell, quint32(sst.indexOf(v.toString())));
                record(s, 0x00FD, cell); // LABELSST
                break;
            case QMetaType::Bool:
                put16(cell, kCellXf);
                // BOOLERR value byte, then 0, which marks a boolean rather than an error code.
                cell.append(char(v.toBool() ? 1 : 0)).append('\0');
                record(s, 0x0205, cell); // BOOLERR
                break;
            case QMetaType::QDateTime:
                // Dates are NUMBER cells told apart only by the date XF; the serial assumes the
                // 1900 date mode set in the globals.
                put16(cell, kDateXf);
                putDouble(cell, serialOf(v.toDateTime()));
                record(s, 0x0203, cell); // NUMBER
                break;
            default:
                put16(cell, kCellXf);
                putDouble(cell, v.toDouble());
                record(s, 0x0203, cell);
            }
        }
    }
    // EOF record ends the substream.
    record(s, 0x000A, {});
    return s;
}

} // namespace

// Lays out the Workbook stream as the globals followed by each sheet substream, then wraps it in a
// version 3 compound file with 512-byte sectors. Returns false, writing nothing, when the shared
// string table exceeds one record or the FAT would need more than 109 sectors.
bool WriteXlsFixture(const QString &path, const QList<FixtureSheet> &sheets)
{
    QStringList sst;
    int sstTotal = 0;
    // Collects unique strings in first-seen order across all sheets; sstTotal counts every
    // occurrence, because the SST header wants both: "a", "b", "a" gives 3 and 2.
    for (const FixtureSheet &sheet : sheets) {
        for (const QVariantList &row : sheet.rows) {
            for (const QVariant &v : row) {
                if (v.typeId() == QMetaType::QString) {
                    ++sstTotal;
                    if (!sst.contains(v.toString()))
                        sst << v.toString();
                }
            }
        }
    }

    // Workbook globals; the sheet offsets are filled in once known.
    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    QByteArray codepage;
    put16(codepage, 1200); // UTF-16
    record(globals, 0x0042, codepage);
    QByteArray datemode;
    // Date mode 0 is the 1900 system that serialOf's serials assume.
    put16(datemode, 0);
    record(globals, 0x0022, datemode);
    for (quint32 i = 0; i < 15; ++i)
        record(globals, 0x00E0, xf(0, true));
    // After the fifteen style XFs come the two cell XFs: general at 15 and built-in format 22 at
    // 16.
    record(globals, 0x00E0, xf(0, false));
    record(globals, 0x00E0, xf(22, false));
    QList<qsizetype> offsetAt;
    for (const FixtureSheet &sheet : sheets) {
        QByteArray b;
        // Position of this BOUNDSHEET's offset field in the finished stream: the record starts at
        // globals.size(), and its 4-byte header comes first.
        offsetAt << globals.size() + 4;
        put32(b, 0);    // stream offset of the sheet's BOF
        b.append('\0'); // visible
        b.append('\0'); // worksheet
        // The name's length is one byte, in characters, followed by the 0x01 flag for uncompressed
        // UTF-16.
        b.append(char(sheet.name.size()));
        b.append('\x01'); // UTF-16 characters
        putUtf16(b, sheet.name);
        record(globals, 0x0085, b);
    }
    QByteArray sstBody;
    // SST body: total uses, unique count, then each string as a character count, the UTF-16 flag
    // and its units.
    put32(sstBody, quint32(sstTotal));
    put32(sstBody, quint32(sst.size()));
    for (const QString &s : std::as_const(sst)) {
        put16(sstBody, quint32(s.size()));
        sstBody.append('\x01');
        putUtf16(sstBody, s);
    }
    // 8224 bytes is the most a BIFF8 record body may hold, and no CONTINUE records are written, so
    // a larger table fails the whole file.
    if (sstBody.size() > 8224)
        return false;
    record(globals, 0x00FC, sstBody);
    record(globals, 0x000A, {});

    // Just before each substream is appended, its BOF position is patched into the matching
    // BOUNDSHEET field, low byte first. The globals keep their length, so each recorded field
    // position stays valid.
    QByteArray stream = globals;
    for (int i = 0; i < sheets.size(); ++i) {
        const quint32 at = quint32(stream.size());
        for (int k = 0; k < 4; ++k)
            stream[offsetAt.at(i) + k] = char((at >> (8 * k)) & 0xFF);
        stream.append(sheetStream(sheets.at(i), sst));
    }
    // Streams under 4096 bytes would belong in the mini stream; padding keeps
    // the fixture to regular sectors, as common writers do.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));

    // Compound document: FAT sectors, one directory sector, then the stream.
    constexpr int kSector = 512;
    // Rounds up to whole sectors: 4100 bytes take 9.
    const int streamSectors = int((stream.size() + kSector - 1) / kSector);
    int fatSectors = 1;
    // Each FAT sector lists 128 sectors and must cover itself, the directory sector and the
    // stream. A 4096-byte stream (8 sectors) needs 1 + 1 + 8 = 10 entries, so one FAT sector is
    // enough.
    while (fatSectors * (kSector / 4) < fatSectors + 1 + streamSectors)
        ++fatSectors;
    // The header lists at most 109 FAT sectors and no DIFAT sectors are written, so a larger
    // stream is refused.
    if (fatSectors > 109)
        return false;
    // Sector order in the file: FAT sectors from 0, the directory right after them, then the
    // stream.
    const quint32 dirSector = quint32(fatSectors);
    const quint32 firstStreamSector = dirSector + 1;
    constexpr quint32 kFree = 0xFFFFFFFF;
    constexpr quint32 kEnd = 0xFFFFFFFE;
    constexpr quint32 kFatSect = 0xFFFFFFFD;

    // Header, in order: compound file signature, zero class id, minor and major version, byte
    // order mark, sector shift, then mini-sector shift.
    QByteArray file;
    file.append(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    file.append(QByteArray(16, '\0'));
    put16(file, 0x003E);
    put16(file, 0x0003);
    put16(file, 0xFFFE);
    put16(file, 9); // 512-byte sectors
    put16(file, 6); // 64-byte mini sectors
    file.append(QByteArray(6, '\0'));
    put32(file, 0); // directory sectors (version 3)
    put32(file, quint32(fatSectors));
    put32(file, dirSector);
    put32(file, 0);
    put32(file, 0x1000); // mini stream cutoff
    put32(file, kEnd);   // no mini FAT
    put32(file, 0);
    put32(file, kEnd); // no DIFAT sectors
    put32(file, 0);
    // The header's 109 FAT sector slots hold 0 to fatSectors-1, and the rest are free. With the 76
    // bytes before them, the header fills exactly 512 bytes, so sector 0 starts at offset 512.
    for (int i = 0; i < 109; ++i)
        put32(file, i < fatSectors ? quint32(i) : kFree);

    // FAT entries: FAT sectors are marked as such, and the directory is a one-sector chain. Each
    // stream sector points to the next, and the last one ends the chain. The rest are free, up to
    // the full FAT size.
    QByteArray fat;
    for (int i = 0; i < fatSectors; ++i)
        put32(fat, kFatSect);
    put32(fat, kEnd);
    for (int i = 0; i < streamSectors; ++i)
        put32(fat, i + 1 < streamSectors ? firstStreamSector + quint32(i) + 1 : kEnd);
    while (fat.size() < fatSectors * kSector)
        put32(fat, kFree);
    file.append(fat);

    // A 128-byte directory entry: the UTF-16 name padded to 64 bytes, its byte length with
    // terminator (0 for an unused entry), type, colour, no siblings, the child, zeroed class,
    // state and times, start sector and a 32-bit size.
    auto entry = [](const QString &name, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        putUtf16(e, name);
        e.append(QByteArray(64 - e.size(), '\0'));
        put16(e, name.isEmpty() ? 0 : quint32((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(type ? 1 : 0)); // black
        put32(e, 0xFFFFFFFF);         // left sibling
        put32(e, 0xFFFFFFFF);         // right sibling
        put32(e, child);
        e.append(QByteArray(16 + 4 + 8 + 8, '\0')); // class, state, times
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    // The root (type 5) has the Workbook stream (type 2) at entry 1 as its child and has no mini
    // stream; two empty entries fill the 512-byte directory sector.
    file.append(entry(u"Root Entry"_s, 5, 1, kEnd, 0));
    file.append(entry(u"Workbook"_s, 2, 0xFFFFFFFF, firstStreamSector, quint32(stream.size())));
    file.append(entry(QString(), 0, 0xFFFFFFFF, 0, 0));
    file.append(entry(QString(), 0, 0xFFFFFFFF, 0, 0));

    // The last sector is zero-padded, while the Workbook entry keeps the unpadded size.
    stream.append(QByteArray(streamSectors * kSector - stream.size(), '\0'));
    file.append(stream);
    return writeFile(path, file);
}

} // namespace velora::test
