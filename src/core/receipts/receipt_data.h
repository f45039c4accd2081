#pragma once

#include "core/db/table.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace velora {

// What a receipt is filled with: named variables (D_NAME, D_DNO, …) and line
// datasets (frxdbdtstXS_CPS, …), each a table of lines. Names of variables,
// datasets and columns are looked up without regard to case.
class ReceiptData
{
public:
    void set(const QString &name, const QString &value);
    // Empty when the variable was never set.
    QString value(const QString &name) const;
    bool contains(const QString &name) const;
    QStringList variableNames() const;

    void setDataset(const QString &name, Table rows);
    // No rows when the dataset was never set.
    Table dataset(const QString &name) const;

    // `text` with every field replaced:
    //   ${NAME}             a variable
    //   ${DATASET.FIELD}    a column of the current row of a dataset: row `row`
    //                       inside a band repeated over `dataset`, else its first row
    //   ${...:0.00}         a number with as many decimals as zeros after the point
    // Unknown variables, datasets and columns give empty text; a "${" without
    // its "}" stays as written.
    QString fill(const QString &text, const QString &dataset = {}, int row = -1) const;

    // A column value as it is printed: numbers without binary noise (12.5, 38),
    // date-times as yyyy-MM-dd HH:mm:ss.
    static QString textOf(const QVariant &value);

private:
    QString field(const QString &expression, const QString &dataset, int row) const;

    QHash<QString, QString> m_variables; // key: lower-case name
    QHash<QString, QString> m_variableNames;
    QHash<QString, Table> m_datasets; // key: lower-case name
};

} // namespace velora
