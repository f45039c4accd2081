#pragma once

#include "core/db/table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace velora::test {

// Golden files of reports: a Table as CSV text and back, and a readable
// account of where two of them differ.

// The text of a cell when no column says otherwise: empty for NULL, a
// floating-point number in its shortest exact form ("30.4", not
// "30.399999999999999"), anything else as QVariant gives it. Independent of
// the locale.
QString CsvCellText(const QVariant &value);

// Header row of the column names, then one line per row; fields holding a
// comma, a quote or a line break are quoted. `cellText` (column, value)
// replaces CsvCellText where given. Lines end in "\n".
using CsvCellFormatter = std::function<QString(int column, const QVariant &value)>;
QString WriteCsv(const Table &table, const CsvCellFormatter &cellText = {});

// The fields of every line of CSV text as WriteCsv writes it; a trailing
// line break adds no empty line. "\r\n" is read like "\n".
QList<QStringList> ReadCsv(const QString &text);

// Empty when the two are equal; otherwise one line per difference, naming
// the row (1 = the header), the column by its header and both texts, e.g.
//   row 3 (2026-12-08), 现金收入: expected "120.00", got "118.00"
QString CsvDifference(const QList<QStringList> &expected, const QList<QStringList> &actual);

} // namespace velora::test
