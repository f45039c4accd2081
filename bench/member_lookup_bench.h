#pragma once

#include "core/accounts/member_search.h"
#include "core/db/database.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace velora::bench {

class BenchShops;

// The SELECT of a front-desk lookup of one member by `column` (CARDNO, TEL
// or BM), one bound value.
QString MemberLookupSql(const QString &column);
// The program's lookup: that SELECT through Database::row.
Record FindMember(Database &db, const QString &column, const QString &value);
// Up to a thousand values of `column` of members spread over the table, in
// the order of their IDs (the same on every engine for the same shop).
QStringList MemberLookupKeys(Database &db, const QString &column);

// One lookup of a member or of a member's history: the program's own path
// and the statement it runs, for the same statement by hand.
struct MemberLookup
{
    const char *name; // "ByCardNo"
    // The values looked up, one per iteration in turn.
    std::function<QStringList(Database &)> keys;
    // The program's lookup of one value, every row read; gives the rows.
    std::function<int(Database &, const QString &)> program;
    // The statement the program runs for a value on an engine.
    std::function<MemberQuery(DatabaseEngine, const QString &)> statement;
};
const std::vector<MemberLookup> &MemberLookups();

// The same statement by hand: a QSqlQuery prepared once on the text of the
// first value's statement, then bound, run and read (every row and column)
// per value. Empty when it cannot be prepared.
std::function<int(const QString &)> HandLookup(Database &db, const MemberLookup &lookup,
                                               const QString &firstKey);

// The lookups above on the big shop, each through the program beside the
// same statement by hand. Each iteration looks up the next of up to a
// thousand values spread over the table:
// - ByCardNo, ByPhone, ByCode: one member (Database::row);
// - ByNamePrefix, ByPinyinPrefix: MemberSearch::findByPrefix with the first
//   two characters of a member's name or initials, every row read;
// - SlipsOfMember: MemberSearch::slips of a member, every row read;
// - CardLogOfMember: MemberSearch::cardLog of a member over all the years.
void RegisterMemberLookupBenchmarks(BenchShops &shops);

} // namespace velora::bench
