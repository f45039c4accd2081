/*
 * Reads a written .xlsx back using zlib alone. ReadZipEntry finds the end-of-central-directory
 * record, walks the central directory to the named entry and returns its bytes, either stored or
 * raw-inflated. ReadXlsx fetches the workbook, the first worksheet, the styles and the shared
 * strings that way and parses each with QXmlStreamReader. It collects sheet names, each cell
 * style's number format code and each cell's text keyed by reference, and XlsxContent then answers
 * lookups from those maps.
 */
#include "support/xlsx_content.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zlib.h>

using namespace Qt::Literals::StringLiterals;

namespace velora::test {

namespace {

// Little-endian unsigned value of `bytes` bytes at `at`, built from the highest byte down; bytes
// 50 4B 05 06 give 0x06054b50. Callers check that the bytes lie inside `b`.
quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(b.at(at + i));
    return v;
}

// Negative window bits select raw deflate with no zlib header, as zip stores it. The output is
// sized to the directory's uncompressed size and filled by one Z_FINISH call. Anything short of a
// finished stream of exactly that length yields an empty result and an error.
QByteArray inflateRaw(const QByteArray &in, qsizetype expected, QString *error)
{
    QByteArray out(expected, Qt::Uninitialized);
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
        *error = u"inflateInit2 failed"_s;
        return {};
    }
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || static_cast<qsizetype>(zs.total_out) != expected) {
        *error = u"inflate failed (%1)"_s.arg(rc);
        return {};
    }
    return out;
}

// Base 26 with A as 1, stopping at the first non-letter: "AB3" gives 1*26+2 = 28.
int columnNumber(const QString &ref) // "B12" -> 2
{
    int n = 0;
    for (QChar c : ref) {
        if (!c.isLetter())
            break;
        n = n * 26 + (c.toUpper().unicode() - u'A' + 1);
    }
    return n;
}

} // namespace

QByteArray ReadZipEntry(const QString &zipPath, const QString &entry, QString *error)
{
    // A null `error` still has somewhere to write, so the code below never tests it.
    QString dummy;
    QString &err = error ? *error : dummy;
    QFile f(zipPath);
    if (!f.open(QIODevice::ReadOnly)) {
        err = f.errorString();
        return {};
    }
    const QByteArray zip = f.readAll();
    // End of central directory: the last record, after which only a comment follows.
    qsizetype eocd = -1;
    // The record is at least 22 bytes, so the scan starts there and runs backwards past any
    // trailing comment.
    for (qsizetype i = zip.size() - 22; i >= 0; --i) {
        if (le(zip, i, 4) == 0x06054b50) {
            eocd = i;
            break;
        }
    }
    if (eocd < 0) {
        err = u"not a zip file"_s;
        return {};
    }
    // Entry count at offset 10, start of the central directory at offset 16.
    const int entries = static_cast<int>(le(zip, eocd + 10, 2));
    qsizetype p = le(zip, eocd + 16, 4);
    for (int n = 0; n < entries; ++n) {
        if (p + 46 > zip.size() || le(zip, p, 4) != 0x02014b50) {
            err = u"broken central directory"_s;
            return {};
        }
        const int method = static_cast<int>(le(zip, p + 10, 2));
        const qsizetype packed = le(zip, p + 20, 4);
        const qsizetype size = le(zip, p + 24, 4);
        const int nameLen = static_cast<int>(le(zip, p + 28, 2));
        const int extraLen = static_cast<int>(le(zip, p + 30, 2));
        const int commentLen = static_cast<int>(le(zip, p + 32, 2));
        const qsizetype local = le(zip, p + 42, 4);
        const QString name = QString::fromUtf8(zip.mid(p + 46, nameLen));
        // Each central record is 46 fixed bytes followed by its name, extra field and comment, so
        // this moves to the next record even when the name does not match.
        p += 46 + nameLen + extraLen + commentLen;
        if (name != entry)
            continue;
        if (local + 30 > zip.size() || le(zip, local, 4) != 0x04034b50) {
            err = u"broken local header"_s;
            return {};
        }
        // Data starts after the local header's 30 bytes plus the local header's own name and extra
        // lengths, which need not equal the central ones.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        const QByteArray raw = zip.mid(data, packed);
        if (method == 0)
            return raw;
        if (method == 8)
            return inflateRaw(raw, size, &err);
        err = u"unsupported compression %1"_s.arg(method);
        return {};
    }
    err = u"no entry "_s + entry;
    return {};
}

QString XlsxContent::formatCode(const QString &ref) const
{
    // A missing cell, or a style index past cellFormats, gives an empty string.
    return cells.contains(ref) ? cellFormats.value(cells.value(ref).style) : QString();
}

QStringList XlsxContent::rowTexts(int row) const
{
    QStringList out;
    // Anchoring the row number keeps row 1 from matching "A12".
    const QRegularExpression refRow(u"^([A-Z]+)%1$"_s.arg(row));
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const auto m = refRow.match(it.key());
        if (!m.hasMatch())
            continue;
        // QMap orders keys as strings ("AA1" before "B1"), so each cell is placed by its column
        // number. Gaps are padded with empty strings: A1 "a" and C1 "c" give ["a", "", "c"].
        const int col = columnNumber(it.key());
        while (out.size() < col)
            out << QString();
        out[col - 1] = it.value().text;
    }
    return out;
}

XlsxContent ReadXlsx(const QString &path)
{
    XlsxContent out;
    // Fixed part names are read without following relationships. Only failures write out.error, so
    // it keeps the last failed part's message.
    const QByteArray book = ReadZipEntry(path, u"xl/workbook.xml"_s, &out.error);
    const QByteArray sheet = ReadZipEntry(path, u"xl/worksheets/sheet1.xml"_s, &out.error);
    const QByteArray styles = ReadZipEntry(path, u"xl/styles.xml"_s, &out.error);
    if (book.isEmpty() || sheet.isEmpty() || styles.isEmpty())
        return out;
    QString ignored;
    // Shared strings are optional; inline-string workbooks have none.
    const QByteArray shared = ReadZipEntry(path, u"xl/sharedStrings.xml"_s, &ignored);
    const auto attr = [](const QXmlStreamReader &x, const char *name) {
        return x.attributes().value(QLatin1StringView(name));
    };

    QXmlStreamReader bx(book);
    while (!bx.atEnd()) {
        if (bx.readNext() == QXmlStreamReader::StartElement && bx.name() == u"sheet")
            out.sheetNames << attr(bx, "name").toString();
    }

    QStringList sharedStrings;
    QXmlStreamReader ssx(shared);
    while (!shared.isEmpty() && !ssx.atEnd()) {
        // Each <t> element becomes one entry, in document order.
        if (ssx.readNext() == QXmlStreamReader::StartElement && ssx.name() == u"t")
            sharedStrings << ssx.readElementText();
    }

    // Built-in formats a sheet refers to by number only; custom ones are listed.
    QMap<int, QString> formatCodes = {{0, u"General"_s}, {49, u"@"_s}};
    // Only xf elements inside cellXfs are counted, so a cell's s attribute indexes this list
    // directly.
    QList<int> styleFormats;
    bool inCellXfs = false;
    QXmlStreamReader sx(styles);
    while (!sx.atEnd()) {
        const auto token = sx.readNext();
        if (token == QXmlStreamReader::StartElement && sx.name() == u"numFmt")
            formatCodes[attr(sx, "numFmtId").toInt()] = attr(sx, "formatCode").toString();
        else if (token == QXmlStreamReader::StartElement && sx.name() == u"cellXfs")
            inCellXfs = true;
        else if (token == QXmlStreamReader::EndElement && sx.name() == u"cellXfs")
            inCellXfs = false;
        else if (token == QXmlStreamReader::StartElement && inCellXfs && sx.name() == u"xf")
            styleFormats << attr(sx, "numFmtId").toInt();
    }
    // A built-in id missing from the map shows as its number, e.g. 14 becomes "14".
    for (int id : styleFormats)
        out.cellFormats << formatCodes.value(id, QString::number(id));

    // Holds the reference of the latest <c>, so the <v> and <t> children that follow attach to
    // that cell.
    QString ref;
    QXmlStreamReader x(sheet);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"row") {
            out.rows << attr(x, "r").toInt();
        } else if (x.name() == u"c") {
            ref = attr(x, "r").toString();
            XlsxCell &c = out.cells[ref];
            c.style = attr(x, "s").toInt();
            c.type = attr(x, "t").toString();
        } else if (x.name() == u"t" || x.name() == u"v") {
            XlsxCell &c = out.cells[ref];
            const QString value = x.readElementText();
            // Text accumulates, joining several runs of one inline string. For type "s" the value
            // is an index, and an index out of range adds nothing.
            c.text += (c.type == u"s") ? sharedStrings.value(value.toInt()) : value;
            c.hasValue = true;
        }
    }
    // A parse error in the workbook, styles or sheet returns with `read` still false.
    for (const QXmlStreamReader *r : {&bx, &sx, &x}) {
        if (r->hasError()) {
            out.error = r->errorString();
            return out;
        }
    }
    out.read = true;
    return out;
}

} // namespace velora::test
