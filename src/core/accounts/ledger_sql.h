#pragma once

#include <QString>

namespace velora {

// Money columns are REAL yuan. Adding yuan to a double in SQL ("KYE = KYE +
// 0.1") drifts by a binary error that grows with every movement, so the ledger
// does its sums in whole fen and divides once when it stores: the stored value
// is then always the double nearest to an exact amount, the same double that
// Money::toDb() gives. The text is the same on SQLite and PostgreSQL (ROUND of
// a double, CAST to BIGINT and COALESCE exist in both); should an engine ever
// need its own form, this is the one place to give it.

// The column's amount in whole fen as a BIGINT; NULL reads as 0.
QString FenSql(const QString &column);
// A fen expression (BIGINT) back to yuan for storing in a REAL column.
QString YuanFromFenSql(const QString &fenExpression);

} // namespace velora
