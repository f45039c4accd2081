/*
 * Reads one named worksheet of an .xlsx package into a SheetData, using ZipReader for the parts
 * and QXmlStreamReader for their XML. ReadXlsxSheet opens the archive, and readWorkbook then
 * follows the package relationships to the workbook part. There it finds the sheet by
 * case-insensitive name and relationship id, loads the shared strings and the date flags of the
 * cell styles, and passes both through a SheetContext to readWorksheet, which builds cells with
 * makeCell. Helpers throw Broken or TooLarge from any depth, and only ReadXlsxSheet turns these
 * into refusals. Unpacked size, cell count, rows, columns and rich-text nesting are all bounded.
 */
#include "core/io/xlsx_reader.h"

#include "core/io/zip_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QVector>
#include <QXmlStreamReader>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// One entry of a .rels part, keyed elsewhere by its Id.
struct Relationship
{
    QString type;
    QString target; // package part name, resolved
};

// A part's relationships live in "<dir>/_rels/<file>.rels".
QString relsPartOf(const QString &part)
{
    const QFileInfo info(part);
    const QString dir = info.path() == u"."_s ? QString() : info.path() + u'/';
    return dir + u"_rels/"_s + info.fileName() + u".rels"_s;
}

// A target starting with '/' is taken from the package root, and any other target is relative to
// the source part's folder. cleanPath folds "." and ".." segments. For example,
// "worksheets/sheet1.xml" from "xl/workbook.xml" gives "xl/worksheets/sheet1.xml", and
// "/xl/styles.xml" gives "xl/styles.xml".
QString resolveTarget(const QString &sourcePart, const QString &target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    const QString dir = QFileInfo(sourcePart).path();
    return QDir::cleanPath(dir == u"."_s || dir.isEmpty() ? target : dir + u'/' + target);
}

// Thrown inside this file only: a part that is not the XML it should be.
struct Broken
{
    QString detail;
};

// Thrown inside this file only: the workbook holds more than the limits allow.
struct TooLarge
{
    QString message;
};

// Rich-text runs of real workbooks do not nest at all; a few levels are
// tolerated, hundreds of thousands are a file built to exhaust the reader.
constexpr int kMaxRunNesting = 32;

// Called after each part is parsed, so malformed XML surfaces as Broken naming the part instead of
// as a silently shorter result.
void check(const QXmlStreamReader &xml, const QString &part)
{
    if (xml.hasError())
        throw Broken{part + u"："_s + xml.errorString()};
}

QHash<QString, Relationship> readRelationships(const QByteArray &data, const QString &relsPart,
                                               const QString &sourcePart)
{
    QHash<QString, Relationship> out;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"Relationship") {
            const auto a = xml.attributes();
            // External targets are not package parts, so they are left out.
            if (a.value(u"TargetMode"_s) == u"External")
                continue;
            // A repeated Id replaces the earlier entry.
            out.insert(a.value(u"Id"_s).toString(),
                       {a.value(u"Type"_s).toString(),
                        resolveTarget(sourcePart, a.value(u"Target"_s).toString())});
        }
    }
    check(xml, relsPart);
    return out;
}

// Text of a shared string item or an inline string: plain <t>, or the <t> of
// each rich-text run; phonetic guides are not part of the value. Runs are
// walked with a depth count, not by recursion, so that no file can exhaust
// the stack.
QString readRichText(QXmlStreamReader &xml, const QString &part)
{
    // The reader must be positioned on the item's start element (<si> or <is>). The function
    // returns after consuming that element's end tag, leaving the caller's reader on the next
    // sibling.
    QString text;
    int depth = 0; // runs open inside the item
    for (;;) {
        if (!xml.readNextStartElement()) {
            // The end of the innermost open element, or an error.
            if (xml.hasError() || depth == 0)
                break;
            --depth;
            continue;
        }
        // readElementText consumes the <t> end tag, so depth is not affected.
        if (xml.name() == u"t") {
            text += xml.readElementText();
        } else if (xml.name() == u"r") {
            // Each <r> is entered rather than skipped so that its <t> is read. Nesting beyond
            // kMaxRunNesting throws.
            if (++depth > kMaxRunNesting)
                throw Broken{part + u"：文本嵌套超过%1层"_s.arg(kMaxRunNesting)};
        } else {
            // Any other element, such as run properties or phonetic guides, is skipped with its
            // whole subtree.
            xml.skipCurrentElement();
        }
    }
    return text;
}

// Position i of the result is the string that a cell value i refers to. Every <si> therefore adds
// exactly one entry, even when it is empty.
QVector<QString> readSharedStrings(const QByteArray &data, const QString &part, qint64 maxCells)
{
    QVector<QString> out;
    QXmlStreamReader xml(data);
    // The first call enters the root element, and the loop walks its direct children.
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            if (xml.name() == u"si") {
                // More strings than cells could ever use is no real table.
                if (out.size() >= maxCells)
                    throw TooLarge{SheetMessages::tooManyCells(maxCells)};
                out << readRichText(xml, part);
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    check(xml, part);
    return out;
}

// Built-in number formats that show a date or time, the East Asian ones included.
bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

bool isDateFormatCode(const QString &code)
{
    // Literal text, colours, conditions and escaped characters say nothing
    // about dates; elapsed time such as [h] does.
    QString rest;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            // Only brackets made of a single repeated h, m or s, such as [hh], add their letters.
            // [Red] and other bracketed text add nothing. A bracket without a closing ']' ends the
            // scan after the remaining text is examined.
            const qsizetype close = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            if (!inside.isEmpty() &&
                (inside.at(0) == u'h' || inside.at(0) == u'm' || inside.at(0) == u's') &&
                inside.count(inside.at(0)) == inside.size())
                rest += inside;
            if (close < 0)
                break;
            i = close;
        } else {
            rest += c.toLower();
        }
    }
    if (rest == u"general"_s)
        return false;
    for (QChar c : std::as_const(rest)) {
        if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's')
            return true;
    }
    return false;
}

// One flag per cell style (the cell's s attribute): does it show a date.
QVector<bool> readDateStyles(const QByteArray &data, const QString &part)
{
    // The lookup uses only custom formats already seen, so it relies on numFmts coming before
    // cellXfs, the order the styles schema prescribes.
    QHash<int, QString> customFormats;
    QVector<bool> out;
    QXmlStreamReader xml(data);
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            if (xml.name() == u"numFmts") {
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"numFmt") {
                        const auto a = xml.attributes();
                        customFormats.insert(a.value(u"numFmtId"_s).toInt(),
                                             a.value(u"formatCode"_s).toString());
                    }
                    // Called for every child, numFmt included, to step past its end tag once its
                    // attributes have been read.
                    xml.skipCurrentElement();
                }
            } else if (xml.name() == u"cellXfs") {
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"xf") {
                        // Each xf's position in out is the index a cell's s attribute refers to. A
                        // missing numFmtId reads as 0, which is not in the built-in date list.
                        const int id = xml.attributes().value(u"numFmtId"_s).toInt();
                        const auto custom = customFormats.constFind(id);
                        out << (custom != customFormats.cend() ? isDateFormatCode(*custom)
                                                               : isBuiltInDateFormat(id));
                    }
                    xml.skipCurrentElement();
                }
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    check(xml, part);
    return out;
}

// "BC12" -> 54 (zero-based column), -1 when the reference has no letters.
int columnOf(QStringView ref)
{
    // For "BC12": B gives n = 2, C gives 2 * 26 + 3 = 55, '1' stops the loop, and the result is
    // 54. More than three letters is refused, which also keeps n small.
    int n = 0;
    int letters = 0;
    for (QChar c : ref) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        n = n * 26 + (u - u'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters ? n - 1 : -1;
}

// Holds references to vectors that readWorkbook owns, so it must not outlive that call.
struct SheetContext
{
    const QVector<QString> &sharedStrings;
    const QVector<bool> &dateStyles;
    bool epoch1904 = false;
    QString part;
    qint64 maxCells = 0;
};

// The cell's t attribute decides the kind. Shared, inline and formula strings become text,
// booleans are true only for "1", errors become empty, and ISO dates are parsed or else kept as
// text. Any other type is read as a number, which becomes a date-time when its style is flagged as
// a date. An empty value gives an empty cell. An unparsable number or a bad shared-string index
// throws Broken.
SheetCell makeCell(const SheetContext &ctx, QStringView type, int style, const QString &value,
                   const QString &inlineText, bool hasInline)
{
    if (type == u"s") {
        bool ok = false;
        const int index = value.toInt(&ok);
        if (!ok || index < 0 || index >= ctx.sharedStrings.size())
            throw Broken{ctx.part + u"：共享字符串编号"_s + value};
        return SheetCell::fromText(ctx.sharedStrings.at(index));
    }
    if (type == u"inlineStr")
        return hasInline ? SheetCell::fromText(inlineText) : SheetCell::fromText(value);
    if (type == u"str")
        return SheetCell::fromText(value);
    if (type == u"b")
        return SheetCell::fromBoolean(value.trimmed() == u"1");
    if (type == u"e")
        return {};
    if (type == u"d") {
        const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
        return dt.isValid() ? SheetCell::fromDateTime(dt) : SheetCell::fromText(value);
    }
    if (value.isEmpty())
        return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw Broken{ctx.part + u"：数值"_s + value};
    // A style index outside the style table, or a serial that SpreadsheetSerialToDateTime rejects,
    // leaves a plain number.
    if (style >= 0 && style < ctx.dateStyles.size() && ctx.dateStyles.at(style)) {
        const QDateTime dt = SpreadsheetSerialToDateTime(number, ctx.epoch1904);
        if (dt.isValid())
            return SheetCell::fromDateTime(dt);
    }
    return SheetCell::fromNumber(number);
}

void readSheetData(QXmlStreamReader &xml, const SheetContext &ctx, SheetData &sheet)
{
    // Rows and cells take their position from the r attribute when it is present, and otherwise
    // one past the previous. That is why rowNumber lives across rows and column restarts at -1 in
    // each row.
    int rowNumber = 0;
    qint64 cellCount = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"row") {
            xml.skipCurrentElement();
            continue;
        }
        const auto rowAttr = xml.attributes().value(u"r"_s);
        // For example, a row with r="3" followed by a row without r gives rows 3 and 4.
        rowNumber = rowAttr.isEmpty() ? rowNumber + 1 : rowAttr.toInt();
        if (rowNumber <= 0)
            throw Broken{ctx.part + u"：行号"_s + rowAttr.toString()};
        // Also keeps the count of rows without a number from overflowing.
        if (rowNumber > SheetLimits::XlsxRows)
            throw TooLarge{SheetMessages::tooLarge(u"超过%1行"_s.arg(SheetLimits::XlsxRows))};
        SheetRow row;
        row.number = rowNumber;
        int column = -1;
        bool any = false;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const auto a = xml.attributes();
            const auto ref = a.value(u"r"_s);
            column = ref.isEmpty() ? column + 1 : columnOf(ref);
            if (column < 0)
                throw Broken{ctx.part + u"：单元格"_s + ref.toString()};
            if (column >= SheetLimits::XlsxColumns)
                throw TooLarge{
                    SheetMessages::tooLarge(u"超过%1列"_s.arg(SheetLimits::XlsxColumns))};
            const QString type = a.value(u"t"_s).toString();
            // A cell without s uses style index 0.
            const int style = a.hasAttribute(u"s"_s) ? a.value(u"s"_s).toInt() : 0;
            QString value;
            QString inlineText;
            bool hasInline = false;
            // Among the cell's children, the last <v> wins and <is> is read as rich text. Formulas
            // and any other element are skipped.
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                } else if (xml.name() == u"is") {
                    inlineText = readRichText(xml, ctx.part);
                    hasInline = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            SheetCell cell = makeCell(ctx, type, style, value, inlineText, hasInline);
            // Empty cells, errors and blank values included, are neither stored nor counted toward
            // maxCells.
            if (cell.kind == SheetCell::Kind::Empty)
                continue;
            if (++cellCount > ctx.maxCells)
                throw TooLarge{SheetMessages::tooManyCells(ctx.maxCells)};
            row.setCell(column, std::move(cell));
            any = true;
        }
        // A row holding no non-empty cell is dropped.
        if (any)
            sheet.rows << std::move(row);
    }
}

SheetData readWorksheet(const QByteArray &data, const SheetContext &ctx)
{
    SheetData sheet;
    QXmlStreamReader xml(data);
    // Only the <sheetData> child of the root is read, and every other worksheet child is skipped
    // whole.
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            if (xml.name() == u"sheetData")
                readSheetData(xml, ctx, sheet);
            else
                xml.skipCurrentElement();
        }
    }
    check(xml, ctx.part);
    return sheet;
}

QByteArray readPart(ZipReader &zip, qint64 maxUnpacked, const QString &part)
{
    Result<QByteArray> data = zip.read(part);
    // A failed read throws TooLarge when ZipReader reports that the unpacked size passed its
    // limit, with the limit shown in whole MB rounded down. Any other failure throws Broken with
    // the reader's message.
    if (!data && zip.overLimit())
        throw TooLarge{
            SheetMessages::tooLarge(u"解压后超过%1 MB"_s.arg(maxUnpacked / (1024 * 1024)))};
    if (!data)
        throw Broken{data.message};
    return *data;
}

Result<SheetData> readWorkbook(ZipReader &zip, const QString &sheetName, const SheetLimits &limits)
{
    // The package says where its workbook is; the usual place otherwise.
    QString workbookPart = u"xl/workbook.xml"_s;
    // An officeDocument relationship in the root .rels overrides the default workbook path.
    // Without that part, the default path is kept.
    if (zip.contains(u"_rels/.rels"_s)) {
        const auto rels = readRelationships(
            readPart(zip, limits.maxUnpackedBytes, u"_rels/.rels"_s), u"_rels/.rels"_s, QString());
        for (const Relationship &r : rels) {
            if (r.type.endsWith(u"/officeDocument"_s)) {
                workbookPart = r.target;
                break;
            }
        }
    }
    // A package without its workbook part is refused as not being a workbook rather than as
    // damaged.
    if (!zip.contains(workbookPart))
        return Result<SheetData>::refuse(SheetMessages::notWorkbook());

    QString sheetRelId;
    QString foundName;
    bool epoch1904 = false;
    {
        // A single pass reads both the 1904 flag and the first sheet whose name matches. Later
        // matches are ignored because foundName is set by then.
        QXmlStreamReader xml(readPart(zip, limits.maxUnpackedBytes, workbookPart));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"workbookPr") {
                const auto v = xml.attributes().value(u"date1904"_s);
                epoch1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet" && foundName.isEmpty()) {
                const auto a = xml.attributes();
                const QString name = a.value(u"name"_s).toString();
                if (name.compare(sheetName, Qt::CaseInsensitive) != 0)
                    continue;
                foundName = name;
                // r:id, whatever prefix the relationships namespace was given.
                for (const QXmlStreamAttribute &attr : a) {
                    // Matching the local name "id" together with any non-empty namespace accepts
                    // r:id under any prefix, while unprefixed attributes are ignored.
                    if (attr.name() == u"id" && !attr.namespaceUri().isEmpty())
                        sheetRelId = attr.value().toString();
                }
            }
        }
        check(xml, workbookPart);
    }
    if (foundName.isEmpty())
        return Result<SheetData>::refuse(SheetMessages::noSheet(sheetName));

    const QString relsPart = relsPartOf(workbookPart);
    // Without the workbook's .rels the sheet cannot be located, so the file counts as damaged.
    if (!zip.contains(relsPart))
        throw Broken{relsPart};
    const auto rels =
        readRelationships(readPart(zip, limits.maxUnpackedBytes, relsPart), relsPart, workbookPart);
    const auto sheetRel = rels.constFind(sheetRelId);
    // A missing r:id, which leaves sheetRelId empty, or an id absent from the rels also counts as
    // damaged.
    if (sheetRel == rels.cend())
        throw Broken{workbookPart + u"："_s + sheetRelId};

    QVector<QString> sharedStrings;
    QVector<bool> dateStyles;
    // Shared strings and styles are optional. Without them the vectors stay empty: a shared-string
    // cell then throws on its index, and no style is a date.
    for (const Relationship &r : rels) {
        if (r.type.endsWith(u"/sharedStrings"_s) && zip.contains(r.target))
            sharedStrings = readSharedStrings(readPart(zip, limits.maxUnpackedBytes, r.target),
                                              r.target, limits.maxCells);
        else if (r.type.endsWith(u"/styles"_s) && zip.contains(r.target))
            dateStyles = readDateStyles(readPart(zip, limits.maxUnpackedBytes, r.target), r.target);
    }

    // The sheet's own part name goes into the context so that error details name it.
    const SheetContext ctx{sharedStrings, dateStyles, epoch1904, sheetRel->target, limits.maxCells};
    SheetData sheet = readWorksheet(readPart(zip, limits.maxUnpackedBytes, sheetRel->target), ctx);
    sheet.name = foundName;
    return Result<SheetData>::success(std::move(sheet));
}

} // namespace

// Whole days are counted from a base chosen so that day 1 of the 1900 system is 1900-01-01 and day
// 0 of the 1904 system is 1904-01-01. For example, serial 61 uses base 1899-12-30 and gives
// 1900-03-01, and serial 61.5 gives noon that day.
QDateTime SpreadsheetSerialToDateTime(double serial, bool epoch1904)
{
    // 2958465 is 9999-12-31 in the 1900 system.
    if (!(serial >= 0) || serial >= 2958466.0)
        return {};
    // The total is rounded to whole seconds before it is split, so a fraction just under a day
    // carries into the next day instead of making an invalid time.
    const qint64 totalSeconds = std::llround(serial * 86400.0);
    const qint64 days = totalSeconds / 86400;
    const int seconds = int(totalSeconds % 86400);
    QDate base;
    if (epoch1904)
        base = QDate(1904, 1, 1);
    else
        // The 1900 system counts a 29 February 1900 that never was (serial 60).
        base = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return QDateTime(base.addDays(days), QTime(0, 0).addSecs(seconds));
}

Result<SheetData> ReadXlsxSheet(const QString &path, const QString &sheetName,
                                const SheetLimits &limits)
{
    ZipReader zip(path, limits.maxUnpackedBytes);
    const Result<void> opened = zip.open();
    if (!opened) {
        // A failed open is reported as unopenable only when the file is not readable. A readable
        // file that ZipReader cannot open as an archive is reported as not a workbook.
        if (!QFileInfo(path).isReadable())
            return Result<SheetData>::refuse(SheetMessages::cannotOpen(opened.message));
        return Result<SheetData>::refuse(SheetMessages::notWorkbook());
    }
    // Refusals returned by readWorkbook pass through unchanged. Broken becomes a damaged-file
    // message with its detail, and TooLarge already carries its full message.
    try {
        return readWorkbook(zip, sheetName, limits);
    } catch (const Broken &b) {
        return Result<SheetData>::refuse(SheetMessages::damaged(b.detail));
    } catch (const TooLarge &t) {
        return Result<SheetData>::refuse(t.message);
    }
}

} // namespace velora
