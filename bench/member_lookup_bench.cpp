#include "member_lookup_bench.h"

#include "against_raw.h"
#include "bench_shops.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace velora::bench {

namespace {

struct LookupCase
{
    const char *name;
    QString column; // a constant of this file, never input
};

// What a front-desk lookup reads of a member: the snapshot the cashier and
// the card windows keep. Listed, not "*": the statement cache keeps only
// statements whose columns cannot change under it.
const QString kMemberColumns = u"ID, BM, CARDNO, NAME, SEX, TEL, HYCARD, KST, VM, KKDATE, KYE, "
                               "KYC, KJF, XFSUM, LDATE, POSTCODE, SM, Photo"_s;

// By hand: prepared once, bound and stepped per lookup, every column read.
QVariantList rawFind(QSqlQuery &query, const QString &value)
{
    QVariantList values;
    query.bindValue(0, value);
    if (!query.exec() || !query.next())
        return values;
    const int columns = query.record().count();
    for (int i = 0; i < columns; ++i)
        values << query.value(i);
    query.finish();
    return values;
}

void run(benchmark::State &state, BenchShops &shops, const LookupCase &c)
{
    BenchShop *shop = shops.large();
    if (!shop) {
        state.SkipWithError("no large shop");
        return;
    }
    Database &db = shop->db();
    const QStringList keys = MemberLookupKeys(db, c.column);
    QSqlQuery raw(db.connection());
    raw.setForwardOnly(true);
    if (keys.isEmpty() || !raw.prepare(MemberLookupSql(c.column))) {
        state.SkipWithError("no members to look up");
        return;
    }
    if (FindMember(db, c.column, keys.first()).count() != rawFind(raw, keys.first()).size()) {
        state.SkipWithError("the two lookups read different rows");
        return;
    }
    qsizetype next = 0;
    const double rawSeconds = RawSeconds(std::string("lookup-") + c.name, [&] {
        benchmark::DoNotOptimize(rawFind(raw, keys.at(next++ % keys.size())));
    });

    next = 0;
    const LoopStart start = StartLoop();
    for (auto _ : state) {
        Record row = FindMember(db, c.column, keys.at(next++ % keys.size()));
        benchmark::DoNotOptimize(row);
    }
    ReportAgainstRaw(state, rawSeconds, start);
}

} // namespace

QString MemberLookupSql(const QString &column)
{
    return u"SELECT %1 FROM BASE_KH WHERE %2 = ?"_s.arg(kMemberColumns, column);
}

Record FindMember(Database &db, const QString &column, const QString &value)
{
    return db.row(MemberLookupSql(column), {value});
}

QStringList MemberLookupKeys(Database &db, const QString &column)
{
    QStringList keys;
    // The column is a constant of the benchmarks, never input.
    for (Query q = db.exec(u"SELECT %1 FROM BASE_KH WHERE CARDNO <> '' AND ID % 97 = 0 "
                           "ORDER BY ID LIMIT 1000"_s.arg(column));
         q.next();)
        keys << q.value(0).toString();
    return keys;
}

void RegisterMemberLookupBenchmarks(BenchShops &shops)
{
    static const LookupCase cases[] = {
        {"ByCardNo", u"CARDNO"_s},
        {"ByPhone", u"TEL"_s},
    };
    for (const LookupCase &c : cases) {
        const std::string name = std::string("MemberLookup/") + c.name + "/Database::row";
        benchmark::RegisterBenchmark(
            name.c_str(), [&shops, &c](benchmark::State &state) { run(state, shops, c); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace velora::bench
