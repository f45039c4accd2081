/*
 * Copies a whole shop from one database to another, file or server, in a single transaction on the
 * target, so the target either gets every row or is left unchanged. CopyShopDatabase opens both
 * sides, checks their schema versions and starts a new shop on an empty target. ShopCopy::run then
 * hands over to CopyRun, which pairs tables and columns by lower-case name and reads the source
 * from one snapshot. CopyRun refuses a target holding rows a new shop lacks, deletes the seed, and
 * streams each table through batched inserts, converting each value to the kind its target column
 * takes. Refusals travel as a thrown Refusal that ShopCopy::run turns into a result message,
 * leaving the target's transaction uncommitted.
 */
#include "shop_copy.h"

#include "core/base/password_hash.h"
#include "core/shopdb/schema.h"
#include "core/shopdb/seed.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Every statement takes at most this many values: the oldest SQLite builds
// still in use allow 999 parameters.
constexpr int kValuesPerInsert = 999;
// Rows read from the source at a time (rounded to whole inserts).
constexpr int kRowsPerRead = 500;

// Appended to refusals raised while planning or copying, telling the user that nothing was copied.
const QString kNothingCopied = u"已撤销，没有复制任何数据。"_s;

// Ends the copy with a message; the target's transaction rolls back on the
// way out.
struct Refusal
{
    // The complete text for the user; ShopCopy::run returns it unchanged as the refusal message.
    QString message;
};

// A server database keeps its schema version in a table of its own; each
// side has its own, and it is never copied.
bool isVersionTable(const QString &table)
{
    // The compare ignores case, so either side's spelling of the name matches.
    return table.compare(u"VELORA_SCHEMA"_s, Qt::CaseInsensitive) == 0;
}

// Wraps an identifier in double quotes and doubles any quote inside it, so a"b becomes "a""b".
// This lets table and column names go into SQL text.
QString quoted(const QString &identifier)
{
    QString text = identifier;
    text.replace(u'"', u"\"\""_s);
    return u'"' + text + u'"';
}

// Names on the two sides are matched in lower case, so BASE_KH and base_kh count as the same
// table.
QString key(const QString &name)
{
    return name.toLower();
}

// Same engine is required. Existing files are compared by canonical path, so a relative path or a
// link to the same file matches. A missing file has no canonical path, so its absolute path is
// used instead. Server locations must match host, port and name exactly as given.
bool sameDatabase(const DatabaseLocation &a, const DatabaseLocation &b)
{
    if (a.engine != b.engine)
        return false;
    if (a.engine == DatabaseEngine::Sqlite) {
        const QFileInfo fa(a.file);
        const QFileInfo fb(b.file);
        const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
        const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
        return ca == cb;
    }
    return a.host == b.host && a.port == b.port && a.name == b.name;
}

QString sameDatabaseMessage()
{
    return u"源数据库和目标数据库是同一个数据库，不能复制。"_s;
}

// What a column of the target accepts. A SQLite column takes every value as
// it is (its type is only an affinity), so that a copy between two files
// keeps each value exactly; a server column takes only its own type.
enum class ColumnKind { Any, Integer, Real, Text };

// One source column paired with its target column, plus the name used in messages. kind, min and
// max are set only for a server target.
struct ColumnPlan
{
    QString source;
    QString target;
    QString shown;
    ColumnKind kind = ColumnKind::Any;
    // Used only when kind is Integer; setKind narrows the bounds for smallint and integer.
    qint64 min = std::numeric_limits<qint64>::min(); // Integer
    qint64 max = std::numeric_limits<qint64>::max();
    bool identity = false; // the server numbers it from a sequence
};

// One table to copy. idColumn is the index in columns of the column named id (in any case), or -1
// when there is none. rows is filled in by run once the snapshot has begun.
struct TablePlan
{
    QString source;
    QString target;
    QString shown;
    QList<ColumnPlan> columns;
    int idColumn = -1;
    qint64 rows = 0; // in the source's snapshot
};

// The shop's own spelling (BASE_KH, fcNodeId) where one side is SQLite; the
// server folds unquoted names to lower case.
QString shownName(Database &source, Database &target, const QString &sourceName,
                  const QString &targetName, bool upper)
{
    // Source file to server target: the source's spelling is shown. Server source to file target:
    // the target's spelling. Server to server: table names are shown upper-cased, column names as
    // the source has them.
    if (!source.isPostgres())
        return sourceName;
    if (!target.isPostgres())
        return targetName;
    return upper ? sourceName.toUpper() : sourceName;
}

struct ServerColumn
{
    // The data_type text from information_schema, lower-cased; identity is true when is_identity
    // reads YES.
    QString type;
    bool identity = false;
};

// The columns of every table of a server database, by "table.column".
QHash<QString, ServerColumn> serverColumns(Database &db)
{
    // Only the current schema is read, so a column is found by its lower-case "table.column" key.
    QHash<QString, ServerColumn> columns;
    for (Query q =
             db.exec(u"SELECT table_name, column_name, data_type, is_identity "
                     "FROM information_schema.columns WHERE table_schema = current_schema()"_s);
         q.next();) {
        columns.insert(key(q.value(0).toString()) + u'.' + key(q.value(1).toString()),
                       {q.value(2).toString().toLower(), q.value(3).toString() == u"YES"_s});
    }
    return columns;
}

// Any type not named here leaves the kind Any, so its values pass through convert unchanged.
// bigint keeps the full qint64 bounds, and the character types are matched by prefix.
void setKind(ColumnPlan &column, const QString &type)
{
    if (type == u"smallint"_s) {
        column.kind = ColumnKind::Integer;
        column.min = std::numeric_limits<qint16>::min();
        column.max = std::numeric_limits<qint16>::max();
    } else if (type == u"integer"_s) {
        column.kind = ColumnKind::Integer;
        column.min = std::numeric_limits<qint32>::min();
        column.max = std::numeric_limits<qint32>::max();
    } else if (type == u"bigint"_s) {
        column.kind = ColumnKind::Integer;
    } else if (type == u"double precision"_s || type == u"real"_s || type == u"numeric"_s) {
        column.kind = ColumnKind::Real;
    } else if (type == u"text"_s || type.startsWith(u"character"_s)) {
        column.kind = ColumnKind::Text;
    }
}

// Planning throws before anything is written, so every structure message still ends by saying
// nothing was copied.
QString mismatch(const QString &what)
{
    return u"源数据库和目标数据库的结构不同：%1。"_s.arg(what) + kNothingCopied;
}

// Refuses a table missing on either side, the version tables aside; plans and columns follow the
// source's order.
QList<TablePlan> planTables(Database &source, Database &target)
{
    QStringList sourceTables;
    for (const QString &t : source.tableNames()) {
        if (!isVersionTable(t))
            sourceTables << t;
    }
    QHash<QString, QString> targetTables;
    for (const QString &t : target.tableNames()) {
        if (!isVersionTable(t))
            targetTables.insert(key(t), t);
    }
    QSet<QString> seen;
    for (const QString &t : sourceTables) {
        if (!targetTables.contains(key(t)))
            throw Refusal{mismatch(u"目标数据库没有表 %1"_s.arg(t))};
        seen.insert(key(t));
    }
    for (auto it = targetTables.cbegin(); it != targetTables.cend(); ++it) {
        if (!seen.contains(it.key()))
            throw Refusal{mismatch(u"源数据库没有表 %1"_s.arg(it.value()))};
    }

    // The target's column types are read once for all tables. A file target skips this, so its
    // columns all stay Any.
    const QHash<QString, ServerColumn> server =
        target.isPostgres() ? serverColumns(target) : QHash<QString, ServerColumn>();
    QList<TablePlan> plans;
    for (const QString &t : sourceTables) {
        TablePlan plan;
        plan.source = t;
        plan.target = targetTables.value(key(t));
        plan.shown = shownName(source, target, plan.source, plan.target, true);
        QHash<QString, QString> targetColumns;
        for (const QString &c : target.columnNames(plan.target))
            targetColumns.insert(key(c), c);
        for (const QString &c : source.columnNames(plan.source)) {
            // take returns an empty string when the target lacks the column. Removing each match
            // leaves only the target's extra columns for the check after the loop.
            const QString targetColumn = targetColumns.take(key(c));
            if (targetColumn.isEmpty())
                throw Refusal{mismatch(u"目标数据库的表 %1 没有列 %2"_s.arg(plan.shown, c))};
            ColumnPlan column;
            column.source = c;
            column.target = targetColumn;
            column.shown = shownName(source, target, c, targetColumn, false);
            if (target.isPostgres()) {
                // The key is built from the target table and the source column, both lower-cased,
                // which is the same key the target column has.
                const ServerColumn found = server.value(key(plan.target) + u'.' + key(c));
                setKind(column, found.type);
                column.identity = found.identity;
            }
            if (key(c) == u"id"_s)
                plan.idColumn = static_cast<int>(plan.columns.size());
            plan.columns << column;
        }
        if (!targetColumns.isEmpty())
            throw Refusal{mismatch(
                u"源数据库的表 %1 没有列 %2"_s.arg(plan.shown, targetColumns.cbegin().value()))};
        plans << plan;
    }
    return plans;
}

// ---- values ----------------------------------------------------------------

bool isWholeNumberType(int type)
{
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return true;
    }
    return false;
}

bool isBlank(const QVariant &value)
{
    // Only text can be blank: an empty or all-whitespace string such as "  ".
    return value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty();
}

// The whole number a value stands for; nullopt with *problem set when it is
// none that the column takes.
std::optional<qint64> wholeNumber(const QVariant &value, QString *problem)
{
    // "42" parses as qint64 directly. "12.0" and "1e3" fail that parse and are read as the doubles
    // 12 and 1000. "1.5", "abc" and NaN give the not-a-whole-number problem.
    const int type = value.typeId();
    if (isWholeNumberType(type))
        return value.toLongLong();
    // A ULongLong above 2^63−1 cannot be held as a qint64.
    if (type == QMetaType::ULongLong) {
        const quint64 n = value.toULongLong();
        if (n > quint64(std::numeric_limits<qint64>::max())) {
            *problem = u"超出目标列的整数范围"_s;
            return std::nullopt;
        }
        return qint64(n);
    }
    double d = 0;
    if (type == QMetaType::Double || type == QMetaType::Float) {
        d = value.toDouble();
    } else {
        const QString text = value.toString().trimmed();
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (ok)
            return n;
        d = text.toDouble(&ok);
        if (!ok) {
            *problem = u"不是整数"_s;
            return std::nullopt;
        }
    }
    // NaN, infinities and doubles with a fractional part are refused.
    if (!std::isfinite(d) || d != std::trunc(d)) {
        *problem = u"不是整数"_s;
        return std::nullopt;
    }
    // 2^63 is the first double past the range.
    if (std::fabs(d) >= 9223372036854775808.0) {
        *problem = u"超出目标列的整数范围"_s;
        return std::nullopt;
    }
    // The cast is well defined here, since |d| < 2^63 and d is whole.
    return static_cast<qint64>(d);
}

// Converts `value` in place to what `column` takes; returns what is wrong
// with it when it cannot go there, else an empty string. Blank text in a
// number column becomes NULL: it is how the old program left a number out,
// and the server has no other way to hold it.
QString convert(QVariant &value, const ColumnPlan &column)
{
    // Every file target's columns are Any, so there values and NULLs pass through untouched.
    if (column.kind == ColumnKind::Any || value.isNull())
        return {};
    // Bytes go only into a text column and only when they decode as UTF-8; anything else gives the
    // binary-data problem.
    if (value.typeId() == QMetaType::QByteArray) {
        if (column.kind != ColumnKind::Text)
            return u"是二进制数据"_s;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(value.toByteArray());
        if (utf8.hasError())
            return u"是二进制数据"_s;
        value = text;
    }
    switch (column.kind) {
    case ColumnKind::Any:
        return {};
    case ColumnKind::Text: {
        // A double becomes its shortest text that reads back to the same value, so 0.1 stays
        // "0.1".
        const QString text =
            value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float
                ? QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                : value.toString();
        // Text containing a NUL character is refused as a whole rather than cut short.
        if (text.contains(QChar(u'\0')))
            return u"含有空字符"_s;
        value = text;
        return {};
    }
    case ColumnKind::Integer: {
        // Example: blank text " " in a number column becomes NULL. 40000 in a smallint column
        // passes wholeNumber but fails the range check below.
        if (isBlank(value)) {
            value = QVariant();
            return {};
        }
        QString problem;
        const std::optional<qint64> n = wholeNumber(value, &problem);
        if (!n)
            return problem;
        if (*n < column.min || *n > column.max)
            return u"超出目标列的整数范围"_s;
        value = QVariant::fromValue(*n);
        return {};
    }
    case ColumnKind::Real: {
        if (isBlank(value)) {
            value = QVariant();
            return {};
        }
        const int type = value.typeId();
        double d = 0;
        // 2^53 = 9007199254740992 is accepted, but 9007199254740993 is refused because a double
        // would round it.
        if (isWholeNumberType(type) || type == QMetaType::ULongLong) {
            // Past 2^53 not every whole number has a double.
            constexpr qint64 exact = qint64(1) << 53;
            const qint64 n = value.toLongLong();
            if (type == QMetaType::ULongLong ? value.toULongLong() > quint64(exact)
                                             : (n > exact || n < -exact))
                return u"太大，不能准确存为小数"_s;
            d = double(n);
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            d = value.toDouble();
        } else {
            bool ok = false;
            // Text such as " 3.5 " is parsed after trimming; "abc" gives the not-a-number problem.
            d = value.toString().trimmed().toDouble(&ok);
            if (!ok)
                return u"不是数字"_s;
        }
        // Text such as "inf" parses as a double but is still refused here.
        if (!std::isfinite(d))
            return u"不是有限的数字"_s;
        value = d;
        return {};
    }
    }
    return {};
}

// Renders an offending value for a message: bytes as their count, NUL as \0, and text longer than
// 40 characters cut to 40 plus an ellipsis.
QString shownValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return u"%1 字节"_s.arg(value.toByteArray().size());
    QString text = value.toString();
    text.replace(QChar(u'\0'), u"\\0"_s);
    if (text.size() > 40)
        text = text.left(40) + u'…';
    return text;
}

// ---- what a new shop holds -----------------------------------------------------

// The rows of a new shop's tables, each as one text of its values by column
// name, IDs left out (a server's sequences may have moved on while a start was
// tried again). A salted password hash stands for the password it verifies:
// the admin account's hash differs from one new shop to the next.
class NewShopRows
{
public:
    // Prepares a throwaway in-memory database as a new shop. For each table it records how many
    // reference rows have each row text, plus the table's row count. Failing to build this
    // reference ends the copy with a Refusal.
    void build()
    {
        Database reference;
        QString error;
        if (!reference.open(u":memory:"_s, &error))
            throw Refusal{u"无法建立新店铺的参照数据：%1"_s.arg(error)};
        const Result<void> prepared = PrepareDatabase(reference);
        if (!prepared.ok())
            throw Refusal{u"无法建立新店铺的参照数据：%1"_s.arg(prepared.message)};
        for (const QString &t : reference.tableNames()) {
            const Table rows = reference.table(u"SELECT * FROM %1"_s.arg(quoted(t)));
            QHash<QString, int> &counted = m_rows[key(t)];
            for (int r = 0; r < rows.rowCount(); ++r)
                ++counted[rowText(rows, r, true)];
            m_counts[key(t)] = rows.rowCount();
        }
    }

    // How many rows of the target's table a new shop does not have: all of
    // them when it has none, else those that match none of its rows.
    qint64 foreignRows(Database &target, const QString &table, qint64 rowCount) const
    {
        // Example: if the new shop's table has 3 rows and the target's has 4, all 4 count as
        // foreign without reading any. With 3 rows, each target row uses up one matching reference
        // text, so one edited row finds no match and counts 1.
        const qint64 newShopRows = m_counts.value(key(table));
        if (rowCount > newShopRows)
            return rowCount;
        // A copy, so using up matches leaves the reference intact for later calls.
        QHash<QString, int> left = m_rows.value(key(table));
        const Table rows = target.table(u"SELECT * FROM %1"_s.arg(quoted(table)));
        qint64 foreign = 0;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const auto it = left.find(rowText(rows, r, false));
            // A zero count means every identical reference row is already matched, so a further
            // duplicate is foreign.
            if (it == left.end() || *it == 0)
                ++foreign;
            else
                --*it;
        }
        return foreign;
    }

private:
    // `seeded`: the hashes in it are the initial password's by making.
    static QString valueText(const QVariant &value, bool seeded)
    {
        // NULL gets a control-character marker so it differs from the text of an empty string.
        if (value.isNull())
            return u"\u0001"_s;
        // A whole double below 1e15 is written as an integer, so 5.0 read from one engine matches
        // 5 from another; other doubles get 17 significant digits.
        if (value.typeId() == QMetaType::Double) {
            const double d = value.toDouble();
            if (d == std::trunc(d) && std::fabs(d) < 1e15)
                return QString::number(qint64(d));
            return QString::number(d, 'g', 17);
        }
        const QString text = value.toString();
        // Every reference hash, and any target hash that verifies the initial admin password,
        // becomes one marker, so a fresh shop's admin row matches despite its own salt. A hash of
        // any other password keeps its text and counts as foreign.
        if (PasswordHash::looksHashed(text))
            return seeded || PasswordHash::verify(InitialAdminPassword(), text) ? u"\u0002"_s
                                                                                : text;
        return text;
    }

    // Pairs of name=value are sorted by lower-case column name, id left out, and joined with a
    // unit separator, so neither column order nor name case affects the match.
    static QString rowText(const Table &rows, int row, bool seeded)
    {
        QStringList names;
        for (int c = 0; c < rows.columnCount(); ++c) {
            if (key(rows.columnName(c)) != u"id"_s)
                names << key(rows.columnName(c));
        }
        names.sort();
        QStringList parts;
        for (const QString &name : names)
            parts << name + u'=' + valueText(rows.value(row, name), seeded);
        return parts.join(u'\u001f');
    }

    // For each lower-case table name: row text mapped to how many reference rows have it.
    QHash<QString, QHash<QString, int>> m_rows;
    QHash<QString, qint64> m_counts;
};

// ---- unique indexes --------------------------------------------------------------

// The unique indexes other than primary keys, by lower-case name.
QHash<QString, QString> uniqueIndexes(Database &db)
{
    // On a server: non-primary unique indexes of the current schema. On a file: indexes whose
    // stored SQL begins CREATE UNIQUE INDEX, which leaves out indexes SQLite makes itself for
    // constraints, since those have no stored SQL.
    const QString sql =
        db.isPostgres()
            ? u"SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
              "JOIN pg_namespace n ON n.oid = c.relnamespace "
              "WHERE n.nspname = current_schema() AND i.indisunique AND NOT i.indisprimary"_s
            : u"SELECT name FROM sqlite_master WHERE type = 'index' "
              "AND sql LIKE 'CREATE UNIQUE INDEX%'"_s;
    QHash<QString, QString> names;
    for (Query q = db.exec(sql); q.next();)
        names.insert(key(q.value(0).toString()), q.value(0).toString());
    return names;
}

// Reads the source in one snapshot, so that a desk writing meanwhile cannot
// make the tables disagree; only ever read, hence rolled back at the end.
class SourceSnapshot
{
public:
    explicit SourceSnapshot(Database &db) : m_db(db)
    {
        if (m_db.transactionDepth() > 0)
            return; // the caller's transaction is the snapshot
        // A server REPEATABLE READ transaction keeps one snapshot from its first query; a SQLite
        // read transaction likewise sees one state of the file from its first read on.
        m_db.exec(m_db.isPostgres() ? u"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"_s
                                    : u"BEGIN"_s);
        m_open = true;
    }
    ~SourceSnapshot()
    {
        if (!m_open)
            return;
        // Rolls back only a transaction it began itself. A rollback error is swallowed because a
        // destructor must not throw.
        try {
            m_db.exec(u"ROLLBACK"_s);
        } catch (const DbError &) {
            // The engine ended it already.
        }
    }
    SourceSnapshot(const SourceSnapshot &) = delete;
    SourceSnapshot &operator=(const SourceSnapshot &) = delete;

private:
    Database &m_db;
    bool m_open = false;
};

class CopyRun
{
public:
    // m_progress is held by reference, so the callback must outlive this run; ShopCopy::run builds
    // CopyRun on its own stack and passes its own member.
    CopyRun(Database &source, Database &target, const ShopCopy::ProgressFn &progress)
        : m_source(source), m_target(target), m_progress(progress)
    {
    }

    // The order matters. The snapshot opens before tables are planned and counted, so counts and
    // reads see one state. The target's transaction then covers the emptiness check, the deletes,
    // the index drops, the copy, the count check and the sequence moves, with commit last. Any
    // throw leaves tx uncommitted.
    Result<ShopCopyTotals> run()
    {
        for (Database *db : {&m_source, &m_target}) {
            const Result<void> version =
                CheckShopSchemaVersion(*db, db == &m_source ? u"源数据库"_s : u"目标数据库"_s);
            if (!version.ok())
                return Result<ShopCopyTotals>::refusedAs(version);
        }
        NewShopRows newShop;
        newShop.build();
        SourceSnapshot snapshot(m_source);
        QList<TablePlan> plans = planTables(m_source, m_target);
        // These counts give m_total for progress and the expected rows checked after the copy.
        for (TablePlan &plan : plans) {
            plan.rows =
                m_source.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(quoted(plan.source))).toLongLong();
            m_total += plan.rows;
        }

        Transaction tx(m_target);
        // An empty table passes at once. A table holding only rows a new shop has also passes,
        // such as the seed StartDatabase just wrote.
        for (const TablePlan &plan : plans) {
            const qint64 count =
                m_target.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(quoted(plan.target))).toLongLong();
            if (count > 0 && newShop.foreignRows(m_target, plan.target, count) > 0)
                throw Refusal{
                    u"目标数据库不是空的：表 %1 里有新店铺没有的数据（共 %2 "
                    "行）。为免覆盖，没有复制任何数据，目标数据库没有改动。"_s.arg(plan.shown)
                        .arg(count)};
        }
        // The target's seed goes: the source brings the shop's own.
        for (const TablePlan &plan : plans)
            m_target.exec(u"DELETE FROM %1"_s.arg(quoted(plan.target)));
        // The notes become the message of the successful result.
        const QStringList notes = dropUniqueIndexesTheSourceLacks();

        QHash<QString, qint64> copied;
        for (const TablePlan &plan : plans)
            copied.insert(plan.target, copyTable(plan));
        // Both the rows read and the rows now in the target must equal the snapshot count. For
        // example, 100 counted and read but 99 written is refused and rolled back.
        for (const TablePlan &plan : plans) {
            const qint64 written =
                m_target.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(quoted(plan.target))).toLongLong();
            if (written != plan.rows || copied.value(plan.target) != plan.rows)
                throw Refusal{
                    u"表 %1 的行数不一致：源数据库 %2 行，读出 %3 行，目标数据库 %4 行。"_s
                        .arg(plan.shown)
                        .arg(plan.rows)
                        .arg(copied.value(plan.target))
                        .arg(written) +
                    kNothingCopied};
        }
        // Last before the commit: a server's sequences do not roll back.
        if (m_target.isPostgres())
            moveSequencesPastCopiedIds(plans);
        tx.commit();
        ShopCopyTotals totals;
        totals.tables = static_cast<int>(plans.size());
        // m_done counts only rows that flush inserted successfully.
        totals.rows = m_done;
        Result<ShopCopyTotals> done = Result<ShopCopyTotals>::success(totals);
        done.message = notes.join(u'\n');
        return done;
    }

private:
    // A unique index that migrations leave out when the shop's old rows break
    // it (documents sharing a number) is left out on the target as well:
    // those rows are copied as they are.
    QStringList dropUniqueIndexesTheSourceLacks()
    {
        QStringList notes;
        const QHash<QString, QString> sourceIndexes = uniqueIndexes(m_source);
        const QHash<QString, QString> targetIndexes = uniqueIndexes(m_target);
        for (auto it = targetIndexes.cbegin(); it != targetIndexes.cend(); ++it) {
            if (sourceIndexes.contains(it.key()))
                continue;
            m_target.exec(u"DROP INDEX %1"_s.arg(quoted(it.value())));
            notes << u"源数据库没有唯一索引 %1（它的数据有重复），目标数据库同样不建立。"_s.arg(
                it.key().toUpper());
        }
        notes.sort();
        return notes;
    }

    // A row whose id is 17 is labelled "ID 17". In a table without an id column, or when the id is
    // NULL, the row's ordinal in read order is used instead, such as 5.
    static QString rowLabel(const TablePlan &plan, const QVariant &id, qint64 ordinal)
    {
        if (plan.idColumn >= 0 && !id.isNull())
            return u"ID %1"_s.arg(id.toString());
        return u"第 %1 行"_s.arg(ordinal);
    }

    // Passes the table's name, its rows done and total, and the overall done and total.
    void report(const TablePlan &plan, qint64 tableDone)
    {
        if (!m_progress)
            return;
        m_progress({plan.shown, tableDone, plan.rows, m_done, m_total});
    }

    // Streams one table into the target; returns the rows read.
    qint64 copyTable(const TablePlan &plan)
    {
        const int columns = static_cast<int>(plan.columns.size());
        QStringList sourceColumns;
        QStringList targetColumns;
        for (const ColumnPlan &c : plan.columns) {
            sourceColumns << quoted(c.source);
            targetColumns << quoted(c.target);
        }
        QString select =
            u"SELECT %1 FROM %2"_s.arg(sourceColumns.join(u", "_s), quoted(plan.source));
        // Ordering by id sends rows in ID order, so the first and last labels of a failed insert
        // bound its rows.
        if (plan.idColumn >= 0)
            select += u" ORDER BY %1"_s.arg(quoted(plan.columns.at(plan.idColumn).source));

        // With 12 columns, 999/12 = 83 rows per insert and 83 × (500/83 = 6) = 498 rows per read.
        // With 1 column, 999 rows per insert, and since 500/999 is 0 a read takes 999 rows. The
        // qMax calls guard against zero columns.
        const int rowsPerInsert = qMax(1, kValuesPerInsert / qMax(1, columns));
        const int rowsPerRead = rowsPerInsert * qMax(1, kRowsPerRead / rowsPerInsert);
        const QString oneRow = u'(' + QStringList(columns, u"?"_s).join(u", "_s) + u')';
        const QString insertHead =
            u"INSERT INTO %1 (%2) VALUES "_s.arg(quoted(plan.target), targetColumns.join(u", "_s));
        const QString fullInsert = insertHead + QStringList(rowsPerInsert, oneRow).join(u", "_s);

        QVariantList values;
        values.reserve(rowsPerInsert * columns);
        int pending = 0;
        QString firstPending;
        QString lastPending;
        // Sends the pending rows as one statement: the prebuilt full statement, or a shorter one
        // for a remainder. m_done grows only after the insert succeeds.
        const auto flush = [&] {
            if (pending == 0)
                return;
            const QString sql = pending == rowsPerInsert
                                    ? fullInsert
                                    : insertHead + QStringList(pending, oneRow).join(u", "_s);
            try {
                m_target.exec(sql, values);
            } catch (const DbError &e) {
                // A busy error is rethrown so ShopCopy::run reports the database as in use. Any
                // other error names the first and last pending row labels.
                if (e.isBusy())
                    throw;
                const QString rows =
                    pending == 1 ? firstPending : u"%1 至 %2"_s.arg(firstPending, lastPending);
                throw Refusal{u"复制表 %1（%2）时写入目标数据库失败：%3。"_s.arg(plan.shown, rows,
                                                                                 e.message()) +
                              kNothingCopied};
            }
            m_done += pending;
            values.clear();
            pending = 0;
        };

        qint64 read = 0;
        TableCursor cursor = m_source.cursor(select);
        while (!cursor.atEnd()) {
            // Reads up to rowsPerRead rows at a time; an empty batch also ends the loop.
            const Table batch = cursor.fetch(rowsPerRead);
            if (batch.rowCount() == 0)
                break;
            for (int r = 0; r < batch.rowCount(); ++r) {
                ++read;
                const QVariant id = plan.idColumn >= 0 ? batch.value(r, plan.idColumn) : QVariant();
                for (int c = 0; c < columns; ++c) {
                    QVariant value = batch.value(r, c);
                    // The message shows the value as read, before convert changed it, along with
                    // its row label and column.
                    const QString problem = convert(value, plan.columns.at(c));
                    if (!problem.isEmpty())
                        throw Refusal{u"表 %1（%2）列 %3 的值“%4”%5，不能存入目标数据库。"_s.arg(
                                          plan.shown, rowLabel(plan, id, read),
                                          plan.columns.at(c).shown, shownValue(batch.value(r, c)),
                                          problem) +
                                      kNothingCopied};
                    values << value;
                }
                if (pending == 0)
                    firstPending = rowLabel(plan, id, read);
                lastPending = rowLabel(plan, id, read);
                if (++pending == rowsPerInsert)
                    flush();
            }
            // Flushing at each batch's end keeps m_done in step with the progress reported next.
            flush();
            report(plan, read);
        }
        flush();
        // An empty table still reports once, so progress shows that it was passed.
        if (read == 0)
            report(plan, 0);
        return read;
    }

    // The next ID the server hands out comes after the highest one copied.
    void moveSequencesPastCopiedIds(const QList<TablePlan> &plans)
    {
        for (const TablePlan &plan : plans) {
            for (const ColumnPlan &c : plan.columns) {
                if (!c.identity)
                    continue;
                // Example: if the highest copied ID is 42, setval(seq, 43, false) makes the next
                // value handed out 43; an empty table gives 1. The sequence is looked up by the
                // quoted table name and the column name.
                m_target.exec(u"SELECT setval(pg_get_serial_sequence(?, ?), "
                              "COALESCE(MAX(%1), 0) + 1, false) FROM %2"_s.arg(quoted(c.target),
                                                                               quoted(plan.target)),
                              {quoted(plan.target), c.target});
            }
        }
    }

    Database &m_source;
    Database &m_target;
    const ShopCopy::ProgressFn &m_progress;
    qint64 m_total = 0;
    qint64 m_done = 0;
};

QString cannotOpen(const QString &which, const DatabaseLocation &location, const QString &error,
                   bool busy)
{
    if (busy)
        return u"%1（%2）正被另一台电脑使用，请稍后重试。"_s.arg(which, location.describe());
    return u"无法打开%1（%2）：%3"_s.arg(which, location.describe(), error);
}

} // namespace

ShopCopy::ShopCopy(Database &source, Database &target) : m_source(source), m_target(target) {}

// A copy onto itself, as the same object or the same location, is refused before any transaction
// starts. A Refusal then becomes its message, and a DbError becomes either the busy message or a
// general failure message.
Result<ShopCopyTotals> ShopCopy::run()
{
    using R = Result<ShopCopyTotals>;
    if (&m_source == &m_target || sameDatabase(m_source.location(), m_target.location()))
        return R::refuse(sameDatabaseMessage());
    try {
        CopyRun copy(m_source, m_target, m_progress);
        return copy.run();
    } catch (const Refusal &r) {
        return R::refuse(r.message);
    } catch (const DbError &e) {
        if (e.isBusy())
            return R::refuse(u"数据库正被另一台电脑使用，请稍后重试。"_s + kNothingCopied);
        return R::refuse(u"复制失败：%1。"_s.arg(e.message()) + kNothingCopied);
    }
}

// Example with latest 12: version 12 passes. 0 means the database is not a shop, 9 asks the user
// to open it once with this program so it upgrades, and 13 asks for a newer program.
Result<void> CheckShopSchemaVersion(Database &db, const QString &which)
{
    const int latest = LatestSchemaVersion();
    int version = 0;
    try {
        version = db.userVersion();
    } catch (const DbError &e) {
        return Result<void>::refuse(u"无法读取%1：%2"_s.arg(which, e.message()));
    }
    if (version == latest)
        return Result<void>::success();
    if (version == 0)
        return Result<void>::refuse(u"%1不是Velora的店铺数据库（没有数据库版本）。"_s.arg(which));
    if (version < latest)
        return Result<void>::refuse(
            u"%1的版本(%2)比本程序的(%3)旧：请先用本版本的Velora打开这个店铺一次，让它升级，"
            "再复制。"_s.arg(which)
                .arg(version)
                .arg(latest));
    return Result<void>::refuse(
        u"%1的版本(%2)比本程序的(%3)新：请用新版本的程序复制。"_s.arg(which).arg(version).arg(
            latest));
}

Result<ShopCopyTotals> CopyShopDatabase(const DatabaseLocation &from, const DatabaseLocation &to,
                                        const ShopCopy::ProgressFn &progress)
{
    using R = Result<ShopCopyTotals>;
    if (sameDatabase(from, to))
        return R::refuse(sameDatabaseMessage());
    // Opening a missing file would create it.
    if (from.engine == DatabaseEngine::Sqlite && !QFileInfo(from.file).isFile())
        return R::refuse(u"找不到源数据库文件 %1"_s.arg(QDir::toNativeSeparators(from.file)));
    // The target file itself may be missing, since opening creates it, but its folder must exist
    // and the path must not be a folder.
    if (to.engine == DatabaseEngine::Sqlite) {
        const QFileInfo target(to.file);
        if (target.isDir())
            return R::refuse(
                u"目标 %1 是文件夹，不是数据库文件。"_s.arg(QDir::toNativeSeparators(to.file)));
        if (!target.absoluteDir().exists())
            return R::refuse(u"目标数据库的文件夹 %1 不存在。"_s.arg(
                QDir::toNativeSeparators(target.absolutePath())));
    }

    Database source;
    QString error;
    bool busy = false;
    // The busy flag from open decides between the busy message and one quoting the error.
    if (!source.open(from, &error, &busy))
        return R::refuse(cannotOpen(u"源数据库"_s, from, error, busy));
    // Checked before the target is touched, which may be created below.
    if (const Result<void> version = CheckShopSchemaVersion(source, u"源数据库"_s); !version.ok())
        return R::refusedAs(version);

    Database target;
    if (!target.open(to, &error, &busy))
        return R::refuse(cannotOpen(u"目标数据库"_s, to, error, busy));
    try {
        // A target with version 0 and no tables, such as a file just created, becomes a new shop
        // through StartDatabase; foreignRows later accepts its seed rows. A version-0 target that
        // has any table is refused.
        if (target.userVersion() == 0) {
            const QStringList tables = target.tableNames();
            if (!tables.isEmpty())
                return R::refuse(u"目标数据库不是空的：已有表 %1，不是Velora的店铺数据库。"
                                 "没有复制任何数据，目标数据库没有改动。"_s.arg(tables.first()));
            const DatabaseStart started = StartDatabase(target);
            if (started.state != DatabaseStart::State::Ready)
                return R::refuse(u"无法在目标数据库建立新店铺：%1"_s.arg(started.message));
        }
    } catch (const DbError &e) {
        return R::refuse(u"无法读取目标数据库：%1"_s.arg(e.message()));
    }

    ShopCopy copy(source, target);
    copy.setProgress(progress);
    return copy.run();
}

} // namespace velora
