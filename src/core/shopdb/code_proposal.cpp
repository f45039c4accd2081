#include "core/shopdb/code_proposal.h"

#include "core/db/database.h"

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
    // The table name comes from the list above, never from input.
    const QVariant id = db.scalar(
        u"SELECT ID FROM %1 ORDER BY BM DESC, ID DESC LIMIT 1"_s.arg(CodeTableName(table)));
    const qint64 next = id.isValid() && !id.isNull() ? id.toLongLong() + 1 : 1;
    return CodePrefix(table) + QString::number(next);
}

} // namespace velora
