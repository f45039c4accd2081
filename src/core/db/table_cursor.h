#pragma once

#include "core/db/table.h"

#include <QSqlQuery>

namespace velora {

class Database;

// The rows of a statement read a batch at a time, so that a long list shows
// its first rows while the rest are still in the database.
//
// An open statement keeps a read snapshot on the connection. In WAL mode
// that is harmless for reading, but once another program (a second desk,
// the SMS program) has written, this connection could no longer start a
// write of its own. The Database therefore settles every open cursor before
// it starts a write (begin(), insert(), change()): the cursor reads its
// remaining rows into memory and ends the statement, and goes on handing out
// the same rows from there. A cursor also ends its statement as soon as it
// has read the last row.
//
// A PostgreSQL connection streams one result at a time, so there the
// Database settles the open cursors before any other statement, reads
// included.
class TableCursor
{
public:
    // A cursor with no columns and no rows.
    TableCursor() = default;
    // A cursor over rows already read: fetch() hands them over whole, since
    // paging rows that are in memory saves nothing.
    TableCursor(Table rows); // NOLINT: a complete table stands in for a cursor
    ~TableCursor();
    TableCursor(TableCursor &&other) noexcept;
    TableCursor &operator=(TableCursor &&other) noexcept;
    TableCursor(const TableCursor &) = delete;
    TableCursor &operator=(const TableCursor &) = delete;

    const QSharedPointer<const TableColumns> &columns() const { return m_held.columns(); }
    // True once every row was handed out.
    bool atEnd() const;
    // True while the statement is open in the database.
    bool isOpen() const { return m_db != nullptr; }

    // The next rows, at most `maxRows` of them, or all rows held in memory
    // when the cursor was made from a table or has been settled; none at the
    // end.
    Table fetch(int maxRows);
    // Every row left.
    Table fetchAll();
    // Reads every row left into memory and ends the statement.
    void settle();

private:
    friend class Database;
    TableCursor(Database &db, QSqlQuery &&query);

    void readRows(Table &into, int maxRows);
    void finish();
    void takeFrom(TableCursor &other) noexcept;

    Database *m_db = nullptr; // set while the statement is open
    QSqlQuery m_query;
    // Rows in memory not handed out yet; always carries the columns. Rows are
    // only held while the statement is closed.
    Table m_held;
};

} // namespace velora
