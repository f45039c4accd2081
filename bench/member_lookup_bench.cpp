/*
 * Defines the member lookups shared with the engine benchmarks and times each one on the large
 * shop beside the same statement by hand. Each MemberLookup bundles how to pick its keys, the
 * program's own call, and the statement with its values. HandLookup prepares that statement once
 * and binds each key to it. run first checks that every key gives the same row count both ways,
 * then times the hand side with RawSeconds and the program in the benchmark loop, cycling through
 * the keys in order.
 */
#include "member_lookup_bench.h"

#include "against_raw.h"
#include "bench_shops.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace velora::bench {

namespace {

// What a front-desk lookup reads of a member: the snapshot the cashier and
// the card windows keep. Listed, not "*": the statement cache keeps only
// statements whose columns cannot change under it.
const QString kMemberColumns = u"ID, BM, CARDNO, NAME, SEX, TEL, HYCARD, KST, VM, KKDATE, KYE, "
                               "KYC, KJF, XFSUM, LDATE, POSTCODE, SM, Photo"_s;

// The card log over every year a shop can hold.
const QDate kLogFrom(2000, 1, 1);

// program gives 1 when a row is found and 0 otherwise. The statement is MemberLookupSql on every
// engine, with the key as its one value.
MemberLookup byColumn(const char *name, const QString &column)
{
    return {name, [column](Database &db) { return MemberLookupKeys(db, column); },
            [column](Database &db, const QString &key) {
                return FindMember(db, column, key).isEmpty() ? 0 : 1;
            },
            [column](DatabaseEngine, const QString &key) {
                return MemberQuery{MemberLookupSql(column), {key}};
            }};
}

// The first two characters of `column` of members spread over the table.
QStringList prefixes(Database &db, const QString &column)
{
    // Two characters per member. Keys that end up empty are dropped, so no prefix is empty;
    // duplicate prefixes stay and are each looked up.
    QStringList keys = MemberLookupKeys(db, column);
    for (QString &k : keys)
        k.truncate(2);
    keys.removeAll(QString());
    return keys;
}

// Unlike byColumn, the statement here depends on the engine, through MemberSearch::prefixQuery.
MemberLookup byPrefix(const char *name, MemberSearch::PrefixKey key, const QString &column)
{
    return {name, [column](Database &db) { return prefixes(db, column); },
            [key](Database &db, const QString &text) {
                return MemberSearch(db).findByPrefix(key, text).fetchAll().rowCount();
            },
            [key](DatabaseEngine engine, const QString &text) {
                return MemberSearch::prefixQuery(engine, key, text);
            }};
}

} // namespace

QString MemberLookupSql(const QString &column)
{
    // For example, MemberLookupSql("TEL") gives "SELECT ID, BM, ..., Photo FROM BASE_KH WHERE TEL
    // = ?".
    return u"SELECT %1 FROM BASE_KH WHERE %2 = ?"_s.arg(kMemberColumns, column);
}

Record FindMember(Database &db, const QString &column, const QString &value)
{
    return db.row(MemberLookupSql(column), {value});
}

QStringList MemberLookupKeys(Database &db, const QString &column)
{
    // ID % 97 spreads the keys over IDs 97, 194, 291 and so on, skipping members without a card
    // number. At most 1000 keys are taken.
    QStringList keys;
    // The column is a constant of the benchmarks, never input.
    for (Query q = db.exec(u"SELECT %1 FROM BASE_KH WHERE CARDNO <> '' AND ID % 97 = 0 "
                           "ORDER BY ID LIMIT 1000"_s.arg(column));
         q.next();)
        keys << q.value(0).toString();
    return keys;
}

const std::vector<MemberLookup> &MemberLookups()
{
    // A static, so the lookups referenced by the registered lambdas and by HandLookup's functions
    // outlive them.
    static const std::vector<MemberLookup> lookups = {
        byColumn("ByCardNo", u"CARDNO"_s),
        byColumn("ByPhone", u"TEL"_s),
        byColumn("ByCode", u"BM"_s),
        byPrefix("ByNamePrefix", MemberSearch::PrefixKey::Name, u"NAME"_s),
        byPrefix("ByPinyinPrefix", MemberSearch::PrefixKey::Pinyin, u"PY"_s),
        {"SlipsOfMember", [](Database &db) { return MemberLookupKeys(db, u"BM"_s); },
         [](Database &db, const QString &code) {
             return MemberSearch(db).slips(code).fetchAll().rowCount();
         },
         [](DatabaseEngine, const QString &code) { return MemberSearch::slipsQuery(code); }},
        {"CardLogOfMember", [](Database &db) { return MemberLookupKeys(db, u"BM"_s); },
         [](Database &db, const QString &code) {
             return MemberSearch(db)
                 .cardLog(code, kLogFrom, QDate::currentDate())
                 .fetchAll()
                 .rowCount();
         },
         [](DatabaseEngine, const QString &code) {
             return MemberSearch::cardLogQuery(code, kLogFrom, QDate::currentDate());
         }},
    };
    return lookups;
}

std::function<int(const QString &)> HandLookup(Database &db, const MemberLookup &lookup,
                                               const QString &firstKey)
{
    const DatabaseEngine engine = db.engine();
    // Shared, so every copy of the returned function drives the one prepared query.
    auto query = std::make_shared<QSqlQuery>(db.connection());
    query->setForwardOnly(true);
    // Prepared on the first key's statement text only. Later keys take just their values from
    // statement(), so that text must not vary with the key.
    if (!query->prepare(lookup.statement(engine, firstKey).sql))
        return {};
    return [query, engine, &lookup](const QString &key) {
        const QVariantList values = lookup.statement(engine, key).values;
        for (qsizetype i = 0; i < values.size(); ++i)
            query->bindValue(int(i), values.at(i));
        int rows = 0;
        // A failed exec counts 0 rows, which then has to match what the program reports.
        if (query->exec()) {
            const int columns = query->record().count();
            QVariantList row;
            while (query->next()) {
                row.clear();
                for (int c = 0; c < columns; ++c)
                    row << query->value(c);
                benchmark::DoNotOptimize(row);
                ++rows;
            }
        }
        query->finish();
        return rows;
    };
}

namespace {

void run(benchmark::State &state, BenchShops &shops, const MemberLookup &lookup)
{
    BenchShop *shop = shops.large();
    if (!shop) {
        state.SkipWithError("no large shop");
        return;
    }
    Database &db = shop->db();
    const QStringList keys = lookup.keys(db);
    if (keys.isEmpty()) {
        state.SkipWithError("no members to look up");
        return;
    }
    // Prepared on the first key. An empty function means prepare failed.
    const auto hand = HandLookup(db, lookup, keys.first());
    if (!hand) {
        state.SkipWithError("the statement does not prepare");
        return;
    }
    // Every value once both ways before either is timed: the same rows, and
    // the pages they live on read from the disk for both alike (the big
    // shop's file is far larger than what stays cached between runs).
    qint64 rows = 0;
    // This pass checks that both sides give the same rows. It also reads each key's pages once for
    // both sides alike, and sums the rows for the counter below.
    for (const QString &key : keys) {
        const int found = hand(key);
        if (lookup.program(db, key) != found) {
            state.SkipWithError("the two lookups read different rows");
            return;
        }
        rows += found;
    }
    qsizetype next = 0;
    const double rawSeconds = RawSeconds(std::string("lookup-") + lookup.name, [&] {
        // next cycles through the keys: with 1000 keys, call 1000 wraps back to keys[0].
        const int found = hand(keys.at(next++ % keys.size()));
        benchmark::DoNotOptimize(found);
    });

    // Reset so that the program loop starts at the same key as the hand timing.
    next = 0;
    const LoopStart start = StartLoop();
    for (auto _ : state) {
        const int found = lookup.program(db, keys.at(next++ % keys.size()));
        benchmark::DoNotOptimize(found);
    }
    ReportAgainstRaw(state, rawSeconds, start);
    // How many rows a lookup gives on average, for the reader of the table.
    state.counters["rows"] = double(rows) / double(keys.size());
}

} // namespace

// The lambdas capture lookup by reference into the static vector of MemberLookups.
void RegisterMemberLookupBenchmarks(BenchShops &shops)
{
    for (const MemberLookup &lookup : MemberLookups()) {
        const std::string name = std::string("MemberLookup/") + lookup.name;
        benchmark::RegisterBenchmark(
            name.c_str(), [&shops, &lookup](benchmark::State &state) { run(state, shops, lookup); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace velora::bench
