/*
 * Moves a table's rows between the database and a worksheet, as an ExchangeKind describes them.
 * Export counts the rows and writes the header row. It then writes one sheet row per table row in
 * ID order, converting each value by its column type in writeValue. Import reads the sheet, takes
 * the first non-blank row as headers and matches them to the kind's columns. A first pass outside
 * any transaction skips rows whose key or unique values are taken, converts each cell through
 * columnValue and collects the prepared values. A second pass inside TransactResult rereads what
 * is taken and inserts the rows.
 */
#include "core/io/table_exchange.h"

#include "core/base/date_time.h"
#include "core/base/password_hash.h"
#include "core/catalog/commission_methods.h"
#include "core/db/database.h"
#include "core/db/transact_result.h"
#include "core/io/spreadsheet_reader.h"
#include "core/io/xlsx_reader.h"
#include "core/io/xlsx_writer.h"
#include "core/money/money.h"
#include "core/shopdb/member_pinyin.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

using Type = ExchangeColumn::Type;

// Headers typed by hand differ from ours in width of brackets and spacing.
QString normalisedHeader(const QString &header)
{
    // simplified collapses whitespace, full-width brackets then become ASCII and every space is
    // removed, so a header with full-width brackets equals one with spaced ASCII brackets; toLower
    // evens out Latin case.
    QString h = header.simplified();
    h.replace(u'（', u'(').replace(u'）', u')').remove(u' ');
    return h.toLower();
}

QString badValue(const SheetRow &row, const ExchangeColumn &column, const SheetCell &cell,
                 const QString &what)
{
    // row.number is the sheet's own 1-based row number, so the message points at the row the user
    // sees.
    return u"第%1行“%2”列的内容“%3”不是有效的%4"_s.arg(row.number)
        .arg(column.header, ExchangeCellText(cell), what);
}

std::optional<qint64> wholeNumber(double n)
{
    // Refuses NaN, infinity, fractions and magnitudes of 1e15 and up, so the cast to qint64 stays
    // in range: 12.0 gives 12, and 12.5 gives nothing.
    if (!std::isfinite(n) || std::fabs(n) >= 1e15 || n != std::trunc(n))
        return std::nullopt;
    return static_cast<qint64>(n);
}

std::optional<double> parseNumber(QString text)
{
    text.remove(u',');
    bool ok = false;
    const double n = text.toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    return n;
}

std::optional<QVariant> parseFlag(const QString &text)
{
    // Only these four words count as flags; "1" and "0" fall through to the number parse.
    const QString t = text.toLower();
    if (t == u"是"_s || t == u"true"_s)
        return QVariant(1);
    if (t == u"否"_s || t == u"false"_s)
        return QVariant(0);
    return std::nullopt;
}

QDateTime parseDateTime(const QString &text)
{
    // The stored format is tried first, so an exported sheet reads back unchanged; the date-time
    // formats come next, then the date-only ones, in list order.
    QDateTime dt = DateTimeText::fromDb(text);
    if (dt.isValid())
        return dt;
    static const QStringList dateTimeFormats = {
        u"yyyy/M/d H:mm:ss"_s, u"yyyy/M/d H:mm"_s,    u"yyyy-M-d H:mm:ss"_s,
        u"yyyy-M-d H:mm"_s,    u"yyyy.M.d H:mm:ss"_s,
    };
    for (const QString &f : dateTimeFormats) {
        dt = QDateTime::fromString(text, f);
        if (dt.isValid())
            return dt;
    }
    // A date without a time becomes midnight of that day.
    static const QStringList dateFormats = {u"yyyy/M/d"_s, u"yyyy-M-d"_s, u"yyyy.M.d"_s,
                                            u"yyyy年M月d日"_s, u"yyyyMMdd"_s};
    for (const QString &f : dateFormats) {
        const QDate d = QDate::fromString(text, f);
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return {};
}

// The method code of a name as the item screens or the dictionary write it,
// or of the code itself.
std::optional<int> parseCommissionMethod(const SheetCell &cell, const QString &text)
{
    // A number cell must hold a whole code from 0 to 3; 2.5 or 4 is refused rather than matched as
    // text.
    if (cell.kind == SheetCell::Kind::Number) {
        const std::optional<qint64> n = wholeNumber(cell.number);
        if (n && *n >= 0 && *n <= 3)
            return int(*n);
        return std::nullopt;
    }
    const QStringList names = CommissionMethodNames();
    for (int m = 0; m < names.size(); ++m) {
        // Method m matches its name at index m or its code as text, so a text cell "2" gives 2.
        if (text == names.at(m) || text == QString::number(m))
            return m;
    }
    // The dictionary's shorter spelling maps to code 1, the same code the fixed-commission rule
    // writes.
    if (text == u"固定"_s)
        return 1;
    return std::nullopt;
}

// The value a cell gives a column, or the refusal naming row, header and content.
Result<QVariant> columnValue(const SheetRow &row, const ExchangeColumn &column,
                             const SheetCell &cell)
{
    using R = Result<QVariant>;
    // Blank means empty or only spaces. Each type decides what a blank stores: NULL for text,
    // password and date-time, 0 for integers and the method, and a zero Money for amounts.
    const bool blank = cell.isBlank();
    const QString text = ExchangeCellText(cell);
    switch (column.type) {
    case Type::Text:
        return R::success(blank ? QVariant() : QVariant(text));
    case Type::Password:
        if (blank)
            return R::success(QVariant());
        // A hash exported from this program goes back as it is; anything
        // else that looks like one (another scheme, a planted round count)
        // is refused rather than stored or taken for a password.
        if (PasswordHash::isOwnHash(text))
            return R::success(QVariant(text));
        if (PasswordHash::looksHashed(text))
            return R::refuse(badValue(row, column, cell, u"密码（散列不是本程序生成的）"_s));
        // Any other text counts as a plain password and is hashed before it is stored.
        return R::success(QVariant(PasswordHash::make(text)));
    case Type::Int: {
        if (blank)
            return R::success(QVariant(0));
        std::optional<qint64> n;
        // A Boolean cell counts as 1 or 0. Text may be a flag word or a number with separators, so
        // "1,000" gives 1000 and "3.5" is refused.
        if (cell.kind == SheetCell::Kind::Number || cell.kind == SheetCell::Kind::Boolean) {
            n = wholeNumber(cell.number);
        } else if (cell.kind == SheetCell::Kind::Text) {
            if (const auto flag = parseFlag(text))
                return R::success(*flag);
            if (const auto parsed = parseNumber(text))
                n = wholeNumber(*parsed);
        }
        if (!n)
            return R::refuse(badValue(row, column, cell, u"整数"_s));
        return R::success(QVariant(*n));
    }
    case Type::Real: {
        // Amounts are read to the fen, as every amount the program keeps.
        if (blank)
            return R::success(Money().toDb());
        std::optional<Money> amount;
        if (cell.kind == SheetCell::Kind::Number || cell.kind == SheetCell::Kind::Boolean) {
            // Numbers that are not finite, or of 1e13 and above, are refused before they become
            // Money.
            if (std::isfinite(cell.number) && std::abs(cell.number) < 1e13)
                amount = Money::fromDb(QVariant(cell.number));
        } else if (cell.kind == SheetCell::Kind::Text) {
            // Text amounts go through Money::parse, which decides what text counts as an amount.
            amount = Money::parse(text.trimmed());
        }
        if (!amount)
            return R::refuse(badValue(row, column, cell, u"数字"_s));
        return R::success(amount->toDb());
    }
    case Type::DateTime: {
        if (blank)
            return R::success(QVariant());
        QDateTime dt;
        // A date cell is taken as it is, a plain number is read as a spreadsheet serial and text
        // goes through parseDateTime; a Boolean cell leaves dt invalid and is refused.
        if (cell.kind == SheetCell::Kind::DateTime)
            dt = cell.dateTime;
        else if (cell.kind == SheetCell::Kind::Number)
            dt = SpreadsheetSerialToDateTime(cell.number);
        else if (cell.kind == SheetCell::Kind::Text)
            dt = parseDateTime(text);
        if (!dt.isValid())
            return R::refuse(badValue(row, column, cell, u"日期"_s));
        // Stored in the program's database text form.
        return R::success(QVariant(DateTimeText::toDb(dt)));
    }
    case Type::CommissionMethod: {
        if (blank)
            return R::success(QVariant(0));
        if (const std::optional<int> m = parseCommissionMethod(cell, text))
            return R::success(QVariant(*m));
        return R::refuse(badValue(row, column, cell, u"提成方式"_s));
    }
    }
    // Reached only if the type matches none of the cases above.
    return R::success(QVariant());
}

QSet<QString> existingValues(Database &db, const QString &table, const QString &column)
{
    QSet<QString> values;
    // Table and column names come from the exchange kinds, never from the file.
    QSqlQuery q = db.exec(u"SELECT %1 FROM %2 WHERE %1 IS NOT NULL"_s.arg(column, table));
    while (q.next())
        values.insert(q.value(0).toString());
    return values;
}

void writeValue(XlsxWriter &out, int row, int column, const ExchangeColumn &def,
                const QVariant &value)
{
    // NULL and empty strings become blank cells whatever the column type.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
        out.writeBlank(row, column);
        return;
    }
    switch (def.type) {
    case Type::Int:
    case Type::Real: {
        bool ok = false;
        // A value that converts goes out as a number; anything else falls back to its text.
        const double n = value.toDouble(&ok);
        if (ok)
            out.writeNumber(row, column, n);
        else
            out.writeText(row, column, value.toString());
        return;
    }
    case Type::DateTime: {
        const QDateTime dt = DateTimeText::fromDb(value);
        // A value that parses as a stored date-time is rewritten in the stored form; otherwise its
        // raw text is written.
        out.writeText(row, column, dt.isValid() ? DateTimeText::toDb(dt) : value.toString());
        return;
    }
    case Type::CommissionMethod: {
        bool ok = false;
        // An unreadable value writes the name at index 0; a readable one goes through
        // NormalizedCommissionMethod first.
        const int method = value.toInt(&ok);
        out.writeText(row, column,
                      CommissionMethodNames().value(ok ? NormalizedCommissionMethod(method) : 0));
        return;
    }
    case Type::Text:
    case Type::Password:
        // A hash written here goes back unchanged on import when PasswordHash::isOwnHash
        // recognises it in columnValue.
        out.writeText(row, column, value.toString());
        return;
    }
}

} // namespace

QString ImportMessage(const ImportCounts &counts)
{
    // The fixed-commission clause is added only when that rule applied to at least one stored row.
    QString text = u"导入成功，新增%1条，跳过%2条"_s.arg(counts.added).arg(counts.skipped);
    if (counts.fixedCommission > 0)
        text += u"，其中%1条按固定提成导入"_s.arg(counts.fixedCommission);
    return text;
}

QString ExchangeCellText(const SheetCell &cell)
{
    switch (cell.kind) {
    case SheetCell::Kind::Empty:
        return {};
    case SheetCell::Kind::Text:
        return cell.text.trimmed();
    case SheetCell::Kind::Boolean:
        return cell.number != 0 ? u"1"_s : u"0"_s;
    case SheetCell::Kind::DateTime:
        return DateTimeText::toDb(cell.dateTime);
    // Whole numbers print without a decimal part, so a numeric key 1001 matches the stored text
    // "1001"; any other number prints with up to 15 significant digits.
    case SheetCell::Kind::Number:
        if (const auto n = wholeNumber(cell.number))
            return QString::number(*n);
        return QString::number(cell.number, 'g', 15);
    }
    return {};
}

Result<int> ExportTable(Database &db, const ExchangeKind &kind, const QString &path,
                        const ExchangeProgress &progress)
{
    try {
        // The header takes one sheet row, so total plus one must fit within MaxRows.
        const int total = db.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(kind.table)).toInt();
        if (total + 1 > XlsxWriter::MaxRows)
            return Result<int>::refuse(
                u"共有%1条记录，超过了Excel工作表最多能容纳的%2行"_s.arg(total).arg(
                    XlsxWriter::MaxRows - 1));

        QStringList names;
        for (const ExchangeColumn &c : kind.columns)
            names << c.column;
        // Columns are selected in the kind's order, so q.value(c) belongs to kind.columns.at(c).
        QSqlQuery q =
            db.exec(u"SELECT %1 FROM %2 ORDER BY ID"_s.arg(names.join(u", "_s), kind.table));

        XlsxWriter out(path, kind.sheet);
        if (!out.isOpen()) {
            out.close();
            return Result<int>::refuse(out.error());
        }
        for (int c = 0; c < kind.columns.size(); ++c)
            out.writeText(0, c, kind.columns.at(c).header);
        // Data rows start at sheet row 1, under header row 0; written counts them and is the
        // number reported and returned.
        int written = 0;
        while (q.next()) {
            ++written;
            for (int c = 0; c < kind.columns.size(); ++c)
                writeValue(out, written, c, kind.columns.at(c), q.value(c));
            if (progress)
                progress(written, total);
        }
        const Result<void> closed = out.close();
        if (!closed)
            return Result<int>::refuse(closed.message);
        return Result<int>::success(written);
    } catch (const DbError &e) {
        return Result<int>::refuse(e.message());
    }
}

QString ImportCancelledMessage()
{
    return u"导入已取消，没有导入任何数据"_s;
}

Result<ImportCounts> ImportTable(Database &db, const ExchangeKind &kind, const QString &path,
                                 const ExchangeProgress &progress, const ExchangeCancel &cancelled)
{
    using R = Result<ImportCounts>;
    // A refused read already carries the reader's message for the user.
    Result<SheetData> read = ReadSpreadsheetSheet(path, kind.sheet);
    if (!read)
        return R::refuse(read.message);
    const SheetData &sheet = *read;

    // The header row, and which kind column each sheet column feeds.
    qsizetype headerAt = 0;
    auto rowIsBlank = [](const SheetRow &r) {
        for (const auto &c : r.cells) {
            if (!c.second.isBlank())
                return false;
        }
        return true;
    };
    // Leading rows whose cells are all blank are passed over, and the first other row is taken as
    // the header.
    while (headerAt < sheet.rows.size() && rowIsBlank(sheet.rows.at(headerAt)))
        ++headerAt;
    QVector<int> sheetColumnOf(kind.columns.size(), -1);
    if (headerAt < sheet.rows.size()) {
        const SheetRow &header = sheet.rows.at(headerAt);
        // Each sheet column goes to the first unclaimed kind column with the same normalised
        // header, so a header repeated in the sheet maps only its leftmost copy.
        for (const auto &[sc, headerCell] : header.cells) {
            const QString text = normalisedHeader(ExchangeCellText(headerCell));
            if (text.isEmpty())
                continue;
            for (int kc = 0; kc < kind.columns.size(); ++kc) {
                if (sheetColumnOf.at(kc) < 0 &&
                    normalisedHeader(kind.columns.at(kc).header) == text) {
                    sheetColumnOf[kc] = sc;
                    break;
                }
            }
        }
    }
    // The commission amount and its method: a sheet with the amount and no
    // method column still writes the method, by the fixed-commission rule.
    int amountIndex = -1;
    int methodIndex = -1;
    for (int kc = 0; kc < kind.columns.size(); ++kc) {
        const ExchangeColumn &c = kind.columns.at(kc);
        if (!kind.commissionAmountColumn.isEmpty() && c.column == kind.commissionAmountColumn)
            amountIndex = kc;
        if (c.type == Type::CommissionMethod)
            methodIndex = kc;
    }
    // The rule applies only when the kind names an amount column, has a CommissionMethod column,
    // and the sheet carries the amount.
    const bool methodRule =
        amountIndex >= 0 && methodIndex >= 0 && sheetColumnOf.at(amountIndex) >= 0;
    auto cellOf = [&sheetColumnOf](const SheetRow &row, int kc) {
        const int sc = sheetColumnOf.at(kc);
        return sc < 0 ? SheetCell() : row.cell(sc);
    };

    int keyIndex = -1;
    QVector<int> uniqueIndexes;
    QStringList insertColumns;
    QVector<int> insertIndexes;
    qsizetype amountValue = -1; // where the amount and the method sit among the values
    qsizetype methodValue = -1;
    for (int kc = 0; kc < kind.columns.size(); ++kc) {
        const ExchangeColumn &c = kind.columns.at(kc);
        if (c.column == kind.keyColumn)
            keyIndex = kc;
        // Unmapped columns are left out of the INSERT so the table's defaults apply; the exception
        // is the method column under the rule, which is inserted even when the sheet lacks it.
        if (sheetColumnOf.at(kc) < 0 && !(methodRule && kc == methodIndex))
            continue;
        // amountValue and methodValue index into the values list, not into the kind's columns,
        // because left-out columns shift the positions.
        if (methodRule && kc == amountIndex)
            amountValue = insertIndexes.size();
        if (methodRule && kc == methodIndex)
            methodValue = insertIndexes.size();
        insertColumns << c.column;
        insertIndexes << kc;
        if (kind.uniqueColumns.contains(c.column))
            uniqueIndexes << kc;
    }
    // Without the key column no collision check is possible, so the import is refused before any
    // row is examined.
    if (keyIndex < 0 || sheetColumnOf.at(keyIndex) < 0)
        return R::refuse(u"工作表“%1”中没有“%2”列"_s.arg(
            sheet.name, keyIndex < 0 ? kind.keyColumn : kind.columns.at(keyIndex).header));

    // The derived initials go last, from the value imported for their source.
    const qsizetype initialsSource = insertColumns.indexOf(kind.initialsOf);
    // initialsSource was looked up before the initials column is appended; it is -1 when the
    // source is not imported, and the initials of an empty string are then stored.
    if (!kind.initialsColumn.isEmpty())
        insertColumns << kind.initialsColumn;

    QStringList marks;
    for (qsizetype i = 0; i < insertColumns.size(); ++i)
        marks << u"?"_s;
    const QString insertSql = u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
        kind.table, insertColumns.join(u", "_s), marks.join(u", "_s));

    // The rows after the header give the progress total; blank rows count toward it as well.
    const int total = int(sheet.rows.size() - headerAt - 1);
    ImportCounts counts;
    auto keyOf = [&](const SheetRow &row) {
        return ExchangeCellText(row.cell(sheetColumnOf.at(keyIndex)));
    };
    auto uniqueOf = [&](const SheetRow &row, int kc) {
        return ExchangeCellText(row.cell(sheetColumnOf.at(kc)));
    };
    // A row collides when its key (or a unique column) is already stored or
    // taken by an earlier row of the sheet.
    struct Taken
    {
        QSet<QString> keys;
        QHash<int, QSet<QString>> uniques;
    };
    auto readTaken = [&] {
        Taken t;
        t.keys = existingValues(db, kind.table, kind.keyColumn);
        for (int kc : std::as_const(uniqueIndexes))
            t.uniques.insert(kc, existingValues(db, kind.table, kind.columns.at(kc).column));
        return t;
    };
    // An empty key always collides, so keyless rows are counted as skipped; empty unique values
    // never collide.
    auto collides = [&](const Taken &t, const SheetRow &row) {
        const QString key = keyOf(row);
        bool skip = key.isEmpty() || t.keys.contains(key);
        for (int kc : std::as_const(uniqueIndexes)) {
            const QString v = uniqueOf(row, kc);
            skip = skip || (!v.isEmpty() && t.uniques[kc].contains(v));
        }
        return skip;
    };
    // A row's values are recorded once it is accepted, so a later sheet row repeating them is
    // skipped.
    auto take = [&](Taken &t, const SheetRow &row) {
        t.keys.insert(keyOf(row));
        for (int kc : std::as_const(uniqueIndexes)) {
            const QString v = uniqueOf(row, kc);
            if (!v.isEmpty())
                t.uniques[kc].insert(v);
        }
    };

    // First the rows are checked and converted (passwords hashed, which is
    // slow on purpose) without holding the write lock, so that the other
    // desks can go on saving meanwhile.
    struct Prepared
    {
        qsizetype row;
        QVariantList values;
        bool fixedCommission = false;
    };
    QVector<Prepared> prepared;
    try {
        // This pass reads the taken values outside any transaction; they only decide which rows to
        // prepare.
        Taken seen = readTaken();
        int done = 0;
        for (qsizetype r = headerAt + 1; r < sheet.rows.size(); ++r) {
            const SheetRow &row = sheet.rows.at(r);
            if (progress)
                progress(++done, total);
            // A cancel here returns before any insert, with nothing written.
            if (cancelled && cancelled())
                return R::refuse(ImportCancelledMessage());
            bool anyValue = false;
            // Only the inserted columns are looked at, so a row with data only under unknown
            // headers is ignored and not counted.
            for (int kc : std::as_const(insertIndexes))
                anyValue = anyValue || !cellOf(row, kc).isBlank();
            if (!anyValue)
                continue; // nothing under our headers: not a row of ours
            if (collides(seen, row)) {
                ++counts.skipped;
                continue;
            }
            QVariantList values;
            for (int kc : std::as_const(insertIndexes)) {
                // The first bad cell refuses the whole import; nothing prepared so far is
                // inserted.
                const Result<QVariant> v = columnValue(row, kind.columns.at(kc), cellOf(row, kc));
                if (!v)
                    return R::refuse(v.message);
                values << *v;
            }
            // A blank method with a nonzero amount becomes code 1, while a zero amount keeps the 0
            // a blank method reads as.
            const bool fixed = methodRule && cellOf(row, methodIndex).isBlank() &&
                               values.at(amountValue).toDouble() != 0;
            if (fixed)
                values[methodValue] = 1; // "固定提成"
            // The initials come from the already converted source value; a blank NAME is a null
            // QVariant, which gives an empty string.
            if (!kind.initialsColumn.isEmpty())
                values << MemberPinyin(initialsSource >= 0 ? values.at(initialsSource).toString()
                                                           : QString());
            take(seen, row);
            prepared.push_back({r, values, fixed});
        }
    } catch (const DbError &e) {
        return R::refuse(u"写入数据库失败：%1"_s.arg(e.message()));
    }

    // Then the inserts, in one transaction. Another desk may have added a
    // row with one of our keys in the meantime: that row is skipped. When the
    // database was busy they are all made again from the start, counted
    // afresh on what the check counted.
    const ImportCounts checked = counts;
    // The body may run more than once when the database is busy, so each run rebuilds its counts
    // from checked and its taken values from a fresh read.
    return TransactResult(db, u"写入数据库失败：%1"_s, [&]() -> R {
        ImportCounts stored = checked;
        // Reread inside the transaction to catch keys that other desks added after the first pass.
        Taken taken = readTaken();
        for (const Prepared &p : std::as_const(prepared)) {
            // The transaction rolls back what this import added so far.
            if (cancelled && cancelled())
                return R::refuse(ImportCancelledMessage());
            const SheetRow &row = sheet.rows.at(p.row);
            if (collides(taken, row)) {
                ++stored.skipped;
                continue;
            }
            // The values were prepared in insertColumns order, with the initials last, matching
            // the placeholders; a DbError here ends up as the refusal built from the failure text.
            db.exec(insertSql, p.values);
            take(taken, row);
            // The counts cover only this run of the body, since stored starts again from checked
            // on every run.
            ++stored.added;
            if (p.fixedCommission)
                ++stored.fixedCommission;
        }
        return R::success(stored);
    });
}

} // namespace velora
