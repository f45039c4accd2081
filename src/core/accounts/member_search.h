#pragma once

#include "core/base/result.h"
#include "core/db/database.h"
#include "core/money/money.h"

#include <QDate>
#include <QStringList>

#include <optional>

namespace velora {

// What the member list's search bar and the lookup dialog search by.
enum class MemberSearchKey {
    CardNo, // CARDNO
    Name,   // NAME
    Phone,  // TEL
    Code,   // BM
    // The pinyin initials of NAME ("ZS" finds 张三), kept in PY.
    Pinyin,
};

// One statement over BASE_KH with its bound values.
struct MemberQuery
{
    QString sql;
    QVariantList values;
};

// The member list, its searches and the member lookup: one query builder,
// read through a cursor so that a shop of many members shows its first page
// at once. Rows come newest code first, with the card type, sex and card
// status names as HYCARD_C, SEX_C and KST_C.
class MemberSearch
{
public:
    explicit MemberSearch(Database &db) : m_db(db) {}

    // What the list shows: every customer, or those whose column contains the
    // text in any letter case; optionally only those registered (MDATE) on
    // the days from..through.
    struct Filter
    {
        std::optional<MemberSearchKey> key;
        QString text;
        QDate registeredFrom;
        QDate registeredThrough;
    };
    static MemberQuery listQuery(const Filter &filter);

    // Every customer.
    TableCursor list() const;
    // "查询" of the search bar: "请输入关键字" for an empty value.
    Result<TableCursor> search(MemberSearchKey key, const QString &text) const;
    TableCursor rows(const Filter &filter) const;

    // The list's footer: how many rows and the sum of their balances.
    struct Totals
    {
        qint64 count = 0;
        Money balance;
    };
    Totals totals(const Filter &filter) const;

    // Members whose card number, phone, code or name is exactly the text,
    // newest first (a phone may be shared); pinyin finds nothing here.
    TableCursor findExact(MemberSearchKey key, const QString &text) const;
    // The card numbers of those that hold a card, for the lookup's outcome:
    // one of them is the chosen card number, several ask for a choice.
    QStringList cardNumbersFor(MemberSearchKey key, const QString &text) const;

    // The lookup as the front desk types the start of a name: members whose
    // name (in any letter case, as the engine's UPPER folds it) or pinyin
    // initials begin with the text, newest first, at most `limit` of them:
    // 50 is more than a lookup shows at once, and typing on narrows the
    // rest. Each key is one range over its index. The text is no pattern
    // ("%" and "_" are characters like any other); an empty text finds
    // nobody. The rows are those of the list, read whole.
    enum class PrefixKey { Name, Pinyin };
    static constexpr int kPrefixLimit = 50;
    TableCursor findByPrefix(PrefixKey key, const QString &text, int limit = kPrefixLimit) const;
    // Its statement on an engine, for a text that is not empty after trimming.
    static MemberQuery prefixQuery(DatabaseEngine engine, PrefixKey key, const QString &text,
                                   int limit = kPrefixLimit);

    // The sales slips of a member (by the code they were written with),
    // newest first.
    TableCursor slips(const QString &memberCode) const;
    static MemberQuery slipsQuery(const QString &memberCode);

    // The card log of a member (by the code the rows were written with) over
    // whole days, oldest first.
    TableCursor cardLog(const QString &memberCode, const QDate &from, const QDate &through) const;
    static MemberQuery cardLogQuery(const QString &memberCode, const QDate &from,
                                    const QDate &through);

private:
    Database &m_db;
};

} // namespace velora
