#include "doc_numbering.h"

#include "core/base/date_time.h"
#include "core/base/text_helpers.h"
#include "core/db/database.h"

namespace velora {

namespace {

struct KindSql
{
    QString table;
    QString column;
    int dlb; // 0 for sales slips
};

KindSql sqlFor(DocKind kind)
{
    switch (kind) {
    case DocKind::Sales:
        return {QStringLiteral("XS_DAN"), QStringLiteral("DNO"), 0};
    case DocKind::StockIn:
        return {QStringLiteral("JXC_DAN"), QStringLiteral("RU_DNO"), 1};
    case DocKind::StockOut:
        return {QStringLiteral("JXC_DAN"), QStringLiteral("RU_DNO"), 2};
    case DocKind::StockCheck:
        return {QStringLiteral("JXC_DAN"), QStringLiteral("RU_DNO"), 3};
    }
    return {};
}

// The key space of the server's advisory locks that NextDocNo takes, one
// lock per document kind beside it.
constexpr int kDocNoLockSpace = 0x56444e; // "VDN"

bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

const DocNoRule &RuleFor(const AppConfig &config, DocKind kind)
{
    switch (kind) {
    case DocKind::Sales:
        return config.sales;
    case DocKind::StockIn:
        return config.stockIn;
    case DocKind::StockOut:
        return config.stockOut;
    case DocKind::StockCheck:
        break;
    }
    return config.stockCheck;
}

Result<QString> NextDocNo(Database &db, const DocNoRule &rule, DocKind kind, const QDateTime &now)
{
    Q_ASSERT_X(db.transactionDepth() > 0, "NextDocNo",
               "runs inside the transaction that stores the document");
    if (db.transactionDepth() <= 0)
        return Result<QString>::refuse(
            QStringLiteral("无法生成新单号：单号必须在保存单据的事务中生成"));
    // On a server two desks would read the same newest number: the kind's
    // lock makes the second wait until the first has stored its document and
    // committed (the lock ends with the transaction, also a failed or killed
    // one). SQLite's BEGIN IMMEDIATE already keeps every other writer out.
    if (db.isPostgres())
        db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"),
                {kDocNoLockSpace, static_cast<int>(kind)});
    const KindSql k = sqlFor(kind);
    const int width = qMax(1, rule.width);
    // Table and column names come from the fixed list above, never from input.
    QString where = k.dlb ? QStringLiteral(" WHERE DLB = %1").arg(k.dlb) : QString();
    QVariantList values;
    if (rule.dailyRestart) {
        // The day's bounds as bare dates: a slip keeps only the day it was
        // held or settled ("yyyy-MM-dd"), other documents a date and time,
        // and both sort from the day itself to before the next.
        where += where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        where += QStringLiteral("RU_DATE >= ? AND RU_DATE < ?");
        values << now.date().toString(QStringLiteral("yyyy-MM-dd"))
               << now.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    }
    const QString newest = db.scalar(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY ID DESC LIMIT 1")
                                         .arg(k.column, k.table, where),
                                     values)
                               .toString();

    const QString datePart = rule.dateFormat.trimmed().isEmpty()
                                 ? QString()
                                 : now.toString(NormaliseDateFormat(rule.dateFormat));
    const QString head = rule.prefix + datePart;
    qint64 serial = 1;
    if (!newest.isEmpty()) {
        const QString rest = newest.startsWith(head) ? newest.mid(head.size()) : QString();
        if (rest.size() > width && allDigits(rest)) {
            // A serial that was widened earlier today: continue from all of it.
            serial = rest.toLongLong() + 1;
        } else {
            const QString tail = newest.right(width);
            if (!allDigits(tail) || newest.size() < width) {
                return Result<QString>::refuse(
                    QStringLiteral("无法生成新单号：上一张单据的单号“%1”的最后%2位不是数字，"
                                   "请在系统参数中检查单据编号设置")
                        .arg(newest)
                        .arg(width));
            }
            serial = tail.toLongLong() + 1;
        }
    }

    const QString existsSql =
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?%3 LIMIT 1")
            .arg(k.table, k.column, k.dlb ? QStringLiteral(" AND DLB = %1").arg(k.dlb) : QString());
    for (;;) {
        const int digits = static_cast<int>(QString::number(serial).size());
        const QString number =
            rule.prefix + FormatDocNo(serial, qMax(width, digits), rule.dateFormat, now);
        if (!db.scalar(existsSql, {number}).isValid())
            return Result<QString>::success(number);
        ++serial;
    }
}

} // namespace velora
