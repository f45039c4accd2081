#pragma once

#include "core/db/table.h"
#include "core/db/table_cursor.h"
#include "core/reports/report_column.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>

#include <functional>

namespace velora {

class Database;

// The one model of every list and report grid: the rows of a Table, shown
// through the columns a window chooses, each with its title and display
// format. Fed either a complete table (one reset) or a cursor that is read
// a batch at a time as the grid scrolls (canFetchMore/fetchMore), so a long
// list shows its first screen at once. Cells are formatted when the grid
// asks for them, never ahead.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Format {
        Text,
        Money,    // "1234.50" through Money
        Currency, // "￥1234.50" through Money
        Number,   // a factor or rate through Rate: up to six decimals, no trailing zeros
        Integer,
        Flag,     // 1 "是", anything else "否"
        Date,     // "yyyy-MM-dd"
        DateTime, // "yyyy-MM-dd HH:mm:ss"
        DictName, // the dictionary name of the code in the cell
    };
    struct Column
    {
        QString key;   // column name in the table (any case)
        QString title; // caption in the grid
        Format format = Format::Text;
        int width = 0;      // for the grid: 0 fits the contents
        int dictionary = 0; // Format::DictName: the dictionary category (DLB)
    };
    // Background of a row; an invalid colour leaves the grid's own.
    using RowColour = std::function<QColor(const Table &rows, int row)>;

    static constexpr int DefaultBatchSize = 256;

    // The grid columns of a report computed in core, one per report column,
    // keyed and titled by its title.
    static QList<Column> reportColumns(const QVector<ReportColumn> &columns);

    explicit TableModel(QObject *parent = nullptr);

    // The columns shown. None: every column of the table under its own name, as text.
    void setColumns(const QList<Column> &columns);
    const QList<Column> &columns() const { return m_shown; }
    // Where DictName columns look their codes up; each category is read once
    // per reset. Without it they show the code.
    void setDictionary(Database *db) { m_dictionaryDb = db; }
    void setRowColour(RowColour colour);
    // Text colour of a row (an invalid colour leaves the grid's own).
    void setRowTextColour(RowColour colour);
    void setBatchSize(int rows) { m_batchSize = qMax(1, rows); }

    // Shows a complete table.
    void setTable(Table rows);
    // Shows the cursor's first batch now and the rest as the grid asks.
    void setCursor(TableCursor cursor);
    void clear();
    // Ends the cursor's statement without reading on, keeping the rows read
    // so far in view. A list does this before other work on the database
    // while it is open: a write would otherwise read the rest of a long list
    // into memory first (see TableCursor), and on PostgreSQL any other
    // statement ends an open cursor early.
    void releaseCursor();

    // The rows read so far.
    const Table &table() const { return m_rows; }
    // One row as a record (empty outside the rows read so far).
    Record record(int row) const { return m_rows.record(row); }
    // The first row whose column `key` holds `value`, reading on from the
    // cursor until it is found; -1 when no row has it.
    int findRow(QStringView key, const QVariant &value);
    // The text a cell shows.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // Orders the rows by one shown column, reading the rest of a cursor first:
    // money, rates and counts by their value, everything else by the text
    // shown; empty cells first, rows that compare equal keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void resolveColumns();
    QString display(const Column &column, const QVariant &value) const;
    QString dictionaryName(int category, const QString &code) const;

    QList<Column> m_columns; // as the window set them
    QList<Column> m_shown;   // as shown (the table's own when none were set)
    QList<int> m_source;     // table column of every shown column, -1 when absent
    Table m_rows;
    TableCursor m_cursor;
    int m_batchSize = DefaultBatchSize;
    bool m_changing = false; // no fetching while listeners handle a reset or an insert
    RowColour m_rowColour;
    RowColour m_rowTextColour;
    Database *m_dictionaryDb = nullptr;
    mutable QHash<int, QHash<QString, QString>> m_dictionaryNames; // category → code → name
};

} // namespace velora
