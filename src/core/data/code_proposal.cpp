/*
 * Maps each CodeTable to its table name and code letter, and proposes the next code as that letter
 * followed by a number taken from the table's IDs.
 */
#include "core/data/code_proposal.h"

#include "core/data/database.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

QString CodeTableName(CodeTable table)
{
    switch (table) {
    case CodeTable::Category:
        return u"BASE_LB"_s;
    case CodeTable::ServiceItem:
        return u"BASE_FW"_s;
    case CodeTable::Product:
        return u"BASE_CP"_s;
    case CodeTable::Supplier:
        return u"BASE_CJ"_s;
    case CodeTable::Employee:
        return u"BASE_YG"_s;
    case CodeTable::CardType:
        return u"BASE_CARD"_s;
    }
    // Reached only for a value outside the enumerators, giving an empty name.
    return {};
}

QString CodePrefix(CodeTable table)
{
    switch (table) {
    case CodeTable::Category:
        return u"L"_s;
    case CodeTable::ServiceItem:
        return u"F"_s;
    case CodeTable::Product:
        return u"P"_s;
    case CodeTable::Supplier:
        return u"C"_s;
    case CodeTable::Employee:
        return u"Y"_s;
    case CodeTable::CardType:
        return u"H"_s;
    }
    return {};
}

QString ProposeCode(Database &db, CodeTable table)
{
    // The table name comes from the enum above, never from input.
    const QVariant id = db.scalar(
        u"SELECT ID FROM %1 ORDER BY BM DESC, ID DESC LIMIT 1"_s.arg(CodeTableName(table)));
    // An empty table, or a NULL ID, starts at 1, giving for example "L1" for the first category.
    const qint64 next = id.isValid() && !id.isNull() ? id.toLongLong() + 1 : 1;
    return CodePrefix(table) + QString::number(next);
}

} // namespace velora
