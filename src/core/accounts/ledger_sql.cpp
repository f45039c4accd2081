/*
 * Builds the SQL text that reads a REAL yuan column as whole fen, and turns a fen expression back
 * into yuan.
 */
#include "core/accounts/ledger_sql.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

QString FenSql(const QString &column)
{
    return u"CAST(ROUND(COALESCE(%1, 0) * 100) AS BIGINT)"_s.arg(column);
}

QString YuanFromFenSql(const QString &fenExpression)
{
    return u"((%1) / 100.0)"_s.arg(fenExpression);
}

} // namespace velora
