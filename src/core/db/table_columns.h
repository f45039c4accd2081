#pragma once

#include <QStringList>
#include <QStringView>

namespace velora {

// The column names of a query result, held once and shared by its table and
// every record taken from it. Lookup by name ignores case: the code spells
// columns as the schema does (BM, NAME, ...), SQLite hands back the case a
// statement wrote and PostgreSQL folds unquoted names to lower case.
class TableColumns
{
public:
    TableColumns() = default;
    explicit TableColumns(QStringList names) : m_names(std::move(names)) {}

    int count() const { return static_cast<int>(m_names.size()); }
    const QStringList &names() const { return m_names; }
    // Empty for a column that does not exist.
    QString name(int column) const { return m_names.value(column); }
    // The column called `name` in any case, or -1. A name given twice reads as
    // its last column, so that an alias after "*" overrides the table's own.
    int indexOf(QStringView name) const;

private:
    QStringList m_names;
};

} // namespace velora
