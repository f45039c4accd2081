/*
 * Pages a statement's rows into tables and registers each open cursor with its Database, so the
 * connection can settle it before writing. Settling reads the remaining rows into m_held, and
 * fetch() then hands them out whole. Moves keep the registration pointing at the live object, and
 * finish() both unregisters and ends the statement.
 */
#include "core/db/table_cursor.h"

#include "core/db/database.h"

#include <QSqlRecord>

#include <limits>
#include <utility>

namespace velora {

TableCursor::TableCursor(Table rows) : m_held(std::move(rows)) {}

TableCursor::TableCursor(Database &db, QSqlQuery &&query) : m_query(std::move(query))
{
    const QSqlRecord record = m_query.record();
    QStringList names;
    names.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    m_held = Table(names);
    // Only an active SELECT is registered; any other statement has nothing to read and counts as
    // closed from the start.
    if (m_query.isActive() && m_query.isSelect()) {
        m_db = &db;
        db.m_cursors.append(this);
    }
}

TableCursor::~TableCursor()
{
    finish();
}

TableCursor::TableCursor(TableCursor &&other) noexcept
{
    takeFrom(other);
}

TableCursor &TableCursor::operator=(TableCursor &&other) noexcept
{
    if (this != &other) {
        finish();
        takeFrom(other);
    }
    return *this;
}

void TableCursor::takeFrom(TableCursor &other) noexcept
{
    m_db = std::exchange(other.m_db, nullptr);
    m_query = std::move(other.m_query);
    m_held = std::exchange(other.m_held, Table());
    if (m_db) {
        // The Database's list holds addresses, so the moved-from cursor's entry is repointed here
        // or settling would reach an object that may be gone.
        const qsizetype at = m_db->m_cursors.indexOf(&other);
        if (at >= 0)
            m_db->m_cursors[at] = this;
    }
}

void TableCursor::finish()
{
    if (!m_db)
        return;
    m_db->m_cursors.removeOne(this);
    m_db = nullptr;
    m_query.finish();
    m_query = QSqlQuery();
}

bool TableCursor::atEnd() const
{
    return !m_db && m_held.isEmpty();
}

void TableCursor::readRows(Table &into, int maxRows)
{
    const int columns = into.columnCount();
    int read = 0;
    while (m_db && read < maxRows) {
        if (!m_query.next()) {
            finish();
            break;
        }
        for (int c = 0; c < columns; ++c)
            into.m_cells.append(m_query.value(c));
        ++read;
    }
}

Table TableCursor::fetch(int maxRows)
{
    // Held rows go out whole, leaving an empty table that still carries the columns.
    if (!m_held.isEmpty())
        return std::exchange(m_held, Table(m_held.columns()));
    Table out(m_held.columns());
    readRows(out, maxRows);
    return out;
}

Table TableCursor::fetchAll()
{
    return fetch(std::numeric_limits<int>::max());
}

void TableCursor::settle()
{
    if (m_db)
        readRows(m_held, std::numeric_limits<int>::max());
}

} // namespace velora
