/*
 * Reads a row's values by position or by a name looked up in the column list it shares with its
 * table.
 */
#include "core/db/record.h"

namespace velora {

Record::Record(QSharedPointer<const TableColumns> columns, QVector<QVariant> values)
    : m_columns(std::move(columns)), m_values(std::move(values))
{
}

QString Record::name(int column) const
{
    return m_columns ? m_columns->name(column) : QString();
}

bool Record::contains(QStringView name) const
{
    // A row with no values contains no column, even one its names list.
    return m_columns && !isEmpty() && m_columns->indexOf(name) >= 0;
}

QVariant Record::value(QStringView name) const
{
    if (!m_columns)
        return {};
    const int column = m_columns->indexOf(name);
    return column < 0 ? QVariant() : m_values.value(column);
}

} // namespace velora
