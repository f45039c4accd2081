/*
 * Keeps a result's cells in one row-major vector beside a shared column list, and derives row
 * counts and cell positions from the column count; records taken from it share that column list.
 */
#include "core/db/table.h"

namespace velora {

namespace {
// One empty column list shared by every table made without columns, so m_columns is never null and
// columnCount() needs no check.
const QSharedPointer<const TableColumns> &noColumns()
{
    static const QSharedPointer<const TableColumns> none =
        QSharedPointer<const TableColumns>::create();
    return none;
}
} // namespace

Table::Table() : m_columns(noColumns()) {}

Table::Table(const QStringList &columnNames)
    : m_columns(QSharedPointer<const TableColumns>::create(columnNames))
{
}

Table::Table(QSharedPointer<const TableColumns> columns)
    : m_columns(columns ? std::move(columns) : noColumns())
{
}

int Table::rowCount() const
{
    const int columns = columnCount();
    // With no columns there are no rows and no division by zero; 6 cells over 3 columns make 2
    // rows.
    return columns == 0 ? 0 : static_cast<int>(m_cells.size() / columns);
}

QVariant Table::value(int row, int column) const
{
    const int columns = columnCount();
    if (row < 0 || column < 0 || column >= columns || row >= rowCount())
        return {};
    // Row 1, column 2 of a 3-column table is cell 1*3+2 = 5.
    return m_cells.at(qsizetype(row) * columns + column);
}

QVariant Table::value(int row, QStringView name) const
{
    return value(row, columnIndex(name));
}

Record Table::record(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const qsizetype columns = columnCount();
    return Record(m_columns, m_cells.mid(row * columns, columns));
}

void Table::appendRow(const QVariantList &values)
{
    const int columns = columnCount();
    for (int c = 0; c < columns; ++c)
        m_cells.append(c < values.size() ? values.at(c) : QVariant());
}

void Table::append(const Table &more)
{
    Q_ASSERT(more.isEmpty() || more.columnCount() == columnCount());
    if (more.columnCount() != columnCount())
        return;
    if (m_cells.isEmpty())
        m_cells = more.m_cells; // shared, not copied
    else
        m_cells.append(more.m_cells);
}

void Table::reserve(int rows)
{
    m_cells.reserve(qsizetype(rows) * columnCount());
}

} // namespace velora
