#pragma once

#include "core/db/table_columns.h"

#include <QSharedPointer>
#include <QVariant>
#include <QVector>

namespace velora {

// One row of a query result: the shared column names and this row's values.
// Cheap to keep (the current row of a list, the row a service read by ID)
// because the names are not copied per row.
class Record
{
public:
    Record() = default;
    Record(QSharedPointer<const TableColumns> columns, QVector<QVariant> values);

    // True when there is no row, as from a statement that found nothing.
    bool isEmpty() const { return m_values.isEmpty(); }
    int count() const { return static_cast<int>(m_values.size()); }
    QString name(int column) const;
    bool contains(QStringView name) const;

    // The value of the column, or an invalid QVariant when there is no such
    // column; a NULL in the database is a null QVariant.
    QVariant value(int column) const { return m_values.value(column); }
    QVariant value(QStringView name) const;
    const QVector<QVariant> &values() const { return m_values; }

private:
    QSharedPointer<const TableColumns> m_columns;
    QVector<QVariant> m_values;
};

} // namespace velora
