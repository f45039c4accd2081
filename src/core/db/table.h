#pragma once

#include "core/db/record.h"
#include "core/db/table_columns.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <iterator>

namespace velora {

class TableCursor;

// The rows of a query result (or of a report computed in core): the column
// names once, then every value in one vector, row after row. Copies share
// the data until one of them is changed. Columns are found by name without
// regard to case (see TableColumns).
class Table
{
public:
    Table();
    explicit Table(const QStringList &columnNames);
    explicit Table(QSharedPointer<const TableColumns> columns);

    int rowCount() const;
    int columnCount() const { return m_columns->count(); }
    bool isEmpty() const { return m_cells.isEmpty(); }
    const QSharedPointer<const TableColumns> &columns() const { return m_columns; }
    QStringList columnNames() const { return m_columns->names(); }
    QString columnName(int column) const { return m_columns->name(column); }
    // -1 when there is no such column.
    int columnIndex(QStringView name) const { return m_columns->indexOf(name); }

    // An invalid QVariant outside the table or for an unknown name; a NULL in
    // the database is a null QVariant.
    QVariant value(int row, int column) const;
    QVariant value(int row, QStringView name) const;
    // The row as a record of its own (empty outside the table).
    Record record(int row) const;

    // One value per column, in column order; missing values are null, extra
    // ones are dropped.
    void appendRow(const QVariantList &values);
    // The rows of `more`, which has the same columns.
    void append(const Table &more);
    void reserve(int rows);

    // Rows as records, for range-for over a small result.
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Record;
        using difference_type = int;
        using pointer = void;
        using reference = Record;

        const_iterator() = default;
        Record operator*() const { return m_table->record(m_row); }
        const_iterator &operator++()
        {
            ++m_row;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_row;
            return before;
        }
        bool operator==(const const_iterator &other) const = default;

    private:
        friend class Table;
        const_iterator(const Table *table, int row) : m_table(table), m_row(row) {}
        const Table *m_table = nullptr;
        int m_row = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, rowCount()}; }

private:
    friend class TableCursor; // fills m_cells straight from the statement

    QSharedPointer<const TableColumns> m_columns;
    QVector<QVariant> m_cells; // row-major: columnCount() values per row
};

} // namespace velora
