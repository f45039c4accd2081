#pragma once

#include "core/db/database.h"

#include <QStringList>

namespace velora::bench {

class BenchShops;

// The SELECT of a front-desk lookup of one member by `column` (CARDNO or
// TEL), one bound value.
QString MemberLookupSql(const QString &column);
// The program's lookup: that SELECT through Database::row.
Record FindMember(Database &db, const QString &column, const QString &value);
// Up to a thousand values of `column` of members spread over the table, in
// the order of their IDs (the same on every engine for the same shop).
QStringList MemberLookupKeys(Database &db, const QString &column);

// Finding one member by card number and by phone on the big shop, through the
// program's data access (Database::row) beside the same SELECT by hand (a
// QSqlQuery prepared once, bound and run per lookup). Each iteration looks up
// the next of a thousand members spread over the table.
void RegisterMemberLookupBenchmarks(BenchShops &shops);

} // namespace velora::bench
