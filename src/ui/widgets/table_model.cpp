/*
 * Presents a Table read from a TableCursor as a Qt table model. Rows arrive in batches through
 * canFetchMore/fetchMore, and each shown column maps by key to a source column whose values are
 * formatted by the column's Format. With no columns set, every source column is shown under its
 * own name. m_changing blocks fetching while a reset or insert is under way. sort() first drains
 * the cursor and then rebuilds the rows in the new order. Dictionary names are cached per category
 * and dropped with each new cursor.
 */
#include "ui/widgets/table_model.h"

#include "core/base/date_time.h"
#include "core/db/database.h"
#include "core/dictionary/dictionary.h"
#include "core/money/money.h"
#include "core/money/rate.h"

#include <QBrush>
#include <QScopedValueRollback>

#include <algorithm>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// The formats that hold a number: aligned right, sorted by value.
bool numeric(TableModel::Format format)
{
    return format == TableModel::Format::Money || format == TableModel::Format::Currency ||
           format == TableModel::Format::Number || format == TableModel::Format::Integer;
}

} // namespace

TableModel::TableModel(QObject *parent) : QAbstractTableModel(parent) {}

QList<TableModel::Column> TableModel::reportColumns(const QVector<ReportColumn> &columns)
{
    QList<Column> out;
    for (const ReportColumn &c : columns) {
        Format format = Format::Text;
        switch (c.kind) {
        case ReportColumn::Kind::Text:
            format = Format::Text;
            break;
        case ReportColumn::Kind::Money:
            format = Format::Money;
            break;
        // Rate columns become Number, whose display and sort both go through Rate.
        case ReportColumn::Kind::Rate:
            format = Format::Number;
            break;
        case ReportColumn::Kind::Integer:
            format = Format::Integer;
            break;
        case ReportColumn::Kind::DateTime:
            format = Format::DateTime;
            break;
        }
        // The title serves as both key and header, so the report's rows must carry columns named
        // by their titles.
        out.append({c.title, c.title, format});
    }
    return out;
}

void TableModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    resolveColumns();
    endResetModel();
}

void TableModel::setRowColour(RowColour colour)
{
    m_rowColour = std::move(colour);
    // Repaint only. With no rows there is nothing to signal, and index(0, 0) would not be valid.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole});
}

void TableModel::setRowTextColour(RowColour colour)
{
    m_rowTextColour = std::move(colour);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole});
}

void TableModel::setTable(Table rows)
{
    setCursor(TableCursor(std::move(rows)));
}

void TableModel::setCursor(TableCursor cursor)
{
    // Listeners of the reset may ask for more rows at once; the next batch
    // is read once the reset is over.
    const QScopedValueRollback changing(m_changing, true);
    beginResetModel();
    m_cursor = std::move(cursor);
    // Only the first batch is read here; the rest follow as views call fetchMore.
    m_rows = m_cursor.fetch(m_batchSize);
    // Names are read afresh for new rows: the dictionary may have been edited.
    m_dictionaryNames.clear();
    resolveColumns();
    endResetModel();
}

void TableModel::clear()
{
    setCursor(TableCursor());
}

void TableModel::releaseCursor()
{
    // The rows already read stay in place; only the source of further batches is replaced by an
    // empty cursor.
    m_cursor = TableCursor();
}

// For each shown column, m_source holds the source index that columnIndex() returns for its key.
// data(), text() and sort() read values through it.
void TableModel::resolveColumns()
{
    m_shown = m_columns;
    if (m_shown.isEmpty()) {
        for (const QString &name : m_rows.columnNames())
            m_shown.append({name, name});
    }
    m_source.clear();
    for (const Column &c : std::as_const(m_shown))
        m_source.append(m_rows.columnIndex(c.key));
}

// Scans the rows read so far, then fetches batch after batch until it finds a match or the cursor
// runs out, so a match far down loads every row before it. The comparison uses QVariant equality
// on the stored value, not on the displayed text.
int TableModel::findRow(QStringView key, const QVariant &value)
{
    const int column = m_rows.columnIndex(key);
    if (column < 0)
        return -1;
    int row = 0;
    for (;;) {
        for (; row < m_rows.rowCount(); ++row) {
            if (m_rows.value(row, column) == value)
                return row;
        }
        // canFetchMore is also false while m_changing is set, so a call made during a reset stops
        // at the rows already loaded.
        if (!canFetchMore({}))
            return -1;
        fetchMore({});
    }
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QString TableModel::text(int row, int column) const
{
    if (column < 0 || column >= m_shown.size())
        return {};
    return display(m_shown.at(column), m_rows.value(row, m_source.at(column)));
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Column &column = m_shown.at(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant value = m_rows.value(index.row(), m_source.at(index.column()));
        // A NULL stays an empty cell rather than the text of an empty value.
        if (value.isNull())
            return {};
        return display(column, value);
    }
    case Qt::TextAlignmentRole:
        if (numeric(column.format))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case Qt::BackgroundRole:
        if (m_rowColour) {
            const QColor colour = m_rowColour(m_rows, index.row());
            if (colour.isValid())
                return QBrush(colour);
        }
        return {};
    case Qt::ForegroundRole:
        if (m_rowTextColour) {
            const QColor colour = m_rowTextColour(m_rows, index.row());
            if (colour.isValid())
                return QBrush(colour);
        }
        return {};
    default:
        return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section < 0 || section >= m_shown.size())
            return {};
        return m_shown.at(section).title;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TableModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_changing && !m_cursor.atEnd();
}

void TableModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_changing)
        return;
    Table more = m_cursor.fetch(m_batchSize);
    // An empty batch inserts nothing; beginInsertRows with last = first − 1 would be invalid.
    if (more.isEmpty())
        return;
    // Held across the insert, so a view reacting to rowsInserted cannot start another fetch in the
    // middle of the append.
    const QScopedValueRollback changing(m_changing, true);
    const int first = m_rows.rowCount();
    beginInsertRows({}, first, first + more.rowCount() - 1);
    m_rows.append(more);
    endInsertRows();
}

void TableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_shown.size())
        return;
    // Every row takes part, not only those the grid has shown so far.
    while (!m_cursor.atEnd())
        m_rows.append(m_cursor.fetch(qMax(m_batchSize, 4096)));

    // One key per row, computed once so the comparator converts nothing. Money and Currency
    // compare in fen, Number in micros, Integer as the integer, and other formats by their
    // displayed text.
    struct Key
    {
        bool null = true;
        qint64 number = 0;
        QString text;
    };
    const Column &shown = m_shown.at(column);
    const int source = m_source.at(column);
    const bool byNumber = numeric(shown.format);
    const int rows = m_rows.rowCount();
    QVector<Key> keys(rows);
    for (int r = 0; r < rows; ++r) {
        const QVariant v = m_rows.value(r, source);
        Key &k = keys[r];
        k.null = v.isNull() || !v.isValid();
        if (k.null)
            continue;
        if (shown.format == Format::Money || shown.format == Format::Currency)
            k.number = Money::fromDb(v).fen();
        else if (shown.format == Format::Number)
            k.number = Rate::fromDb(v).micros();
        else if (shown.format == Format::Integer)
            k.number = v.toLongLong();
        else
            k.text = display(shown, v);
    }
    const auto less = [&](int a, int b) {
        const Key &x = keys.at(a);
        const Key &y = keys.at(b);
        // Nulls sort before every value in ascending order, and after them in descending order
        // because the descending comparator swaps its arguments.
        if (x.null || y.null)
            return x.null && !y.null;
        if (byNumber)
            return x.number < y.number;
        // QString::compare orders by UTF-16 code unit, not by locale, so Chinese text sorts by
        // code point.
        return QString::compare(x.text, y.text) < 0;
    };
    QVector<int> at(rows);
    // Sorting indices with stable_sort keeps equal rows in their previous order. For example, keys
    // 3, null, 3 in ascending order give the row order 1, 0, 2.
    std::iota(at.begin(), at.end(), 0);
    if (order == Qt::AscendingOrder)
        std::stable_sort(at.begin(), at.end(), less);
    else
        std::stable_sort(at.begin(), at.end(), [&](int a, int b) { return less(b, a); });

    // Copies every row in the new order into a fresh Table with the same columns, then swaps it in
    // under a model reset.
    Table sorted(m_rows.columns());
    sorted.reserve(rows);
    for (int r : std::as_const(at)) {
        QVariantList values;
        values.reserve(m_rows.columnCount());
        for (int c = 0; c < m_rows.columnCount(); ++c)
            values << m_rows.value(r, c);
        sorted.appendRow(values);
    }
    beginResetModel();
    m_rows = sorted;
    endResetModel();
}

QString TableModel::display(const Column &column, const QVariant &value) const
{
    if (value.isNull())
        return {};
    switch (column.format) {
    case Format::Text:
        return value.toString();
    case Format::Money:
        return Money::fromDb(value).toString();
    case Format::Currency:
        return Money::fromDb(value).toDisplay();
    case Format::Number:
        return Rate::fromDb(value).toString();
    case Format::Integer:
        return QString::number(value.toLongLong());
    case Format::Flag:
        // Only 1 reads as 是; any other value, including non-numeric text (toInt gives 0), reads as
        // 否.
        return value.toInt() == 1 ? u"是"_s : u"否"_s;
    case Format::Date: {
        const QDate d = DateTimeText::dateFromDb(value);
        // A value that is no date is shown as its raw text rather than as an empty cell.
        return d.isValid() ? d.toString(u"yyyy-MM-dd"_s) : value.toString();
    }
    case Format::DateTime: {
        const QDateTime dt = DateTimeText::fromDb(value);
        return dt.isValid() ? dt.toString(u"yyyy-MM-dd HH:mm:ss"_s) : value.toString();
    }
    case Format::DictName:
        return dictionaryName(column.dictionary, value.toString());
    }
    // Reached only for a Format value that no case above lists.
    return value.toString();
}

QString TableModel::dictionaryName(int category, const QString &code) const
{
    // With no dictionary database set, the code itself is shown.
    if (!m_dictionaryDb)
        return code;
    auto names = m_dictionaryNames.find(category);
    if (names == m_dictionaryNames.end()) {
        // One read per category: a long list must not cost a query per row.
        QHash<QString, QString> loaded;
        try {
            const QVector<DictEntry> entries = Dictionary(*m_dictionaryDb).entries(category);
            for (const DictEntry &e : entries)
                loaded.insert(e.code, e.name);
        } catch (const DbError &) {
            // Shown as unknown codes are: empty. The list's own query reports
            // a broken database.
        }
        names = m_dictionaryNames.insert(category, loaded);
    }
    // A code that is missing from the category gives an empty name.
    return names->value(code);
}

} // namespace velora
