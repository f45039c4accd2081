#include "core/shopdb/code_proposal.h"

#include "core/db/database.h"

#include <QSet>

#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

struct CodeTableInfo
{
    CodeTable table;
    const char16_t *name;
    const char16_t *prefix;
};

constexpr CodeTableInfo kTables[] = {
    {CodeTable::Category, u"BASE_LB", u"L"}, {CodeTable::ServiceItem, u"BASE_FW", u"F"},
    {CodeTable::Product, u"BASE_CP", u"P"},  {CodeTable::Supplier, u"BASE_CJ", u"C"},
    {CodeTable::Employee, u"BASE_YG", u"Y"}, {CodeTable::CardType, u"BASE_CARD", u"H"},
};

const CodeTableInfo &infoOf(CodeTable table)
{
    for (const CodeTableInfo &i : kTables) {
        if (i.table == table)
            return i;
    }
    return kTables[0];
}

// The number of a code written as the prefix and digits only. Longer tails
// than a qint64 holds with room for the next number do not count.
std::optional<qint64> numberAfter(const QString &prefix, const QString &code)
{
    if (!code.startsWith(prefix) || code.size() == prefix.size())
        return std::nullopt;
    const QStringView tail = QStringView(code).sliced(prefix.size());
    const auto firstDigit =
        std::find_if(tail.begin(), tail.end(), [](QChar c) { return c != u'0'; });
    if (tail.end() - firstDigit > 18)
        return std::nullopt;
    qint64 n = 0;
    for (const QChar c : tail) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

} // namespace

QString CodeTableName(CodeTable table)
{
    return QString::fromUtf16(infoOf(table).name);
}

QString CodePrefix(CodeTable table)
{
    return QString::fromUtf16(infoOf(table).prefix);
}

QString ProposeCode(Database &db, CodeTable table)
{
    const QString prefix = CodePrefix(table);
    // The numbers are read here rather than with SUBSTR and CAST in SQL: the
    // engines disagree on casting a tail that is no number, and such codes
    // must simply not count. The table name comes from the list above.
    Query q = db.exec(u"SELECT BM FROM %1 WHERE UPPER(TRIM(BM)) LIKE ?"_s.arg(CodeTableName(table)),
                      {prefix + u'%'});
    qint64 largest = 0;
    QSet<QString> taken;
    while (q.next()) {
        const QString code = q.value(0).toString();
        taken.insert(code.trimmed().toUpper());
        if (const std::optional<qint64> n = numberAfter(prefix, code))
            largest = std::max(largest, *n);
    }
    qint64 next = largest + 1;
    while (taken.contains(prefix + QString::number(next)))
        ++next;
    return prefix + QString::number(next);
}

} // namespace velora
