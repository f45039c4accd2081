/*
 * Checks that Database keeps prepared statements per SQL text without changing any result. Each
 * test gets the fixture's own file and six-row table. The first test runs one script on this
 * database and on a second one with capacity 0, then compares the two logs. The other tests cover
 * nested runs of the same text, statements taken as QSqlQuery, failed runs, missing bound values,
 * capacity, released read locks, schema changes and closing. prepareCount and cachedStatementCount
 * are how the tests see the cache.
 */
#include "core/db/database.h"
#include "support/qt_printers.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// The same text is used for outer and nested reads, so both ask the cache for the same key.
const QString kByGroup = u"SELECT V FROM T WHERE G = ? ORDER BY ID"_s;

// A database file of its own with one small table: groups 1 and 2 of three
// rows each, V unique.
struct StatementCache : ::testing::Test
{
    QTemporaryDir dir;
    Database db;

    void SetUp() override { ASSERT_TRUE(openWithTable(db, u"cache.db"_s)); }

    // Returns false only when opening fails. Groups alternate on insert, so IDs 1, 3, 5 hold
    // a1..a3 in group 1 and IDs 2, 4, 6 hold b1..b3 in group 2.
    bool openWithTable(Database &target, const QString &name)
    {
        if (!target.open(dir.filePath(name)))
            return false;
        target.exec(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, G INTEGER, V TEXT)"_s);
        // The unique index gives the tests a write that is certain to be refused.
        target.exec(u"CREATE UNIQUE INDEX UX_T_V ON T(V)"_s);
        for (const auto &[g, v] :
             {std::pair{1, "a1"}, {2, "b1"}, {1, "a2"}, {2, "b2"}, {1, "a3"}, {2, "b3"}})
            target.insert(u"INSERT INTO T (G, V) VALUES (?, ?)"_s, {g, QString::fromUtf8(v)});
        return true;
    }
};

// Reads column 0 of every remaining row, which leaves the query at its end.
QStringList read(Query &q)
{
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Everything the class offers, with repeated texts, nulls, a refused write
// and nested reads; each outcome written down as text.
QStringList runScript(Database &db)
{
    QStringList log;
    // Three rounds repeat the same texts, so on the cached side most runs after the first can
    // reuse a kept statement.
    for (int round = 0; round < 3; ++round) {
        const QString v = u"r%1"_s.arg(round);
        log << QString::number(db.insert(u"INSERT INTO T (G, V) VALUES (?, ?)"_s, {3, v}));
        // A typed null QVariant binds NULL, and NULLs never clash in an SQLite unique index, so
        // this insert succeeds every round.
        log << QString::number(db.insert(u"INSERT INTO T (G, V) VALUES (?, ?)"_s,
                                         {3, QVariant(QMetaType(QMetaType::QString))}));
        try {
            db.insert(u"INSERT INTO T (G, V) VALUES (?, ?)"_s, {3, v});
            log << u"duplicate accepted"_s;
        } catch (const DbError &e) {
            log << e.message();
        }
        // Moves only the non-null group-3 rows to group 13, so the count on the next line grows by
        // one per round: 1, 2, 3.
        log << QString::number(
            db.change(u"UPDATE T SET G = G + 10 WHERE G = ? AND V IS NOT NULL"_s, {3}));
        log << db.scalar(u"SELECT COUNT(*) FROM T WHERE G = ?"_s, {13}).toString();
        // A scalar with no row is expected to give an invalid QVariant, logged as "none".
        log << (db.scalar(u"SELECT V FROM T WHERE G = ?"_s, {99}).isValid() ? u"row"_s : u"none"_s);
        for (int g : {1, 2}) {
            Query q = db.exec(kByGroup, {g});
            while (q.next()) {
                log << q.value(0).toString();
                // Runs a second statement while the group reader is still open mid-result.
                log << db.scalar(u"SELECT COUNT(*) FROM T WHERE V < ?"_s, {q.value(0)}).toString();
            }
        }
        for (const Record &r : db.table(u"SELECT ID, V FROM T WHERE G = ? ORDER BY ID"_s, {13}))
            log << r.value(u"V"_s).toString();
        // No row has a NULL G, so row() gives an empty record and the logged text is empty.
        log << db.row(u"SELECT V FROM T WHERE G IS ? ORDER BY ID"_s, {QVariant()})
                   .value(u"V"_s)
                   .toString();
    }
    return log;
}

} // namespace

TEST_F(StatementCache, GivesTheSameResultsAsPreparingEveryTime)
{
    Database uncached;
    ASSERT_TRUE(openWithTable(uncached, u"uncached.db"_s));
    uncached.setStatementCacheCapacity(0);

    const quint64 cachedBefore = db.prepareCount();
    const quint64 uncachedBefore = uncached.prepareCount();
    const QStringList withCache = runScript(db);
    const QStringList without = runScript(uncached);

    EXPECT_EQ(withCache, without);
    // Guards against both logs matching only because both came out empty.
    EXPECT_TRUE(withCache.contains(u"a3"_s));
    EXPECT_EQ(uncached.cachedStatementCount(), 0);
    // Reuse must save more than half of the prepares the uncached side needs.
    EXPECT_LT(db.prepareCount() - cachedBefore, (uncached.prepareCount() - uncachedBefore) / 2);
}

TEST_F(StatementCache, ANestedRunOfTheSameTextLeavesTheOuterResultAlone)
{
    QStringList outerRows;
    QStringList innerRuns;
    // The outer reader holds the kept statement open, so each inner run of kByGroup must get a
    // statement of its own. Reusing the outer one would reset it and lose its rows.
    Query outer = db.exec(kByGroup, {1});
    while (outer.next()) {
        outerRows << outer.value(0).toString();
        Query inner = db.exec(kByGroup, {2});
        innerRuns << read(inner).join(u',');
        innerRuns << db.scalar(kByGroup, {2}).toString();
    }
    EXPECT_EQ(outerRows, (QStringList{u"a1"_s, u"a2"_s, u"a3"_s}));
    // Three outer rows give three pairs: a full inner read, then the first row from scalar.
    EXPECT_EQ(innerRuns, (QStringList{u"b1,b2,b3"_s, u"b1"_s, u"b1,b2,b3"_s, u"b1"_s, u"b1,b2,b3"_s,
                                      u"b1"_s}));

    // Once the outer reader is done the kept statement serves again.
    outer = Query();
    // With the outer reader dropped, the statement it used is back in the cache, so this scalar
    // prepares nothing.
    const quint64 before = db.prepareCount();
    EXPECT_EQ(db.scalar(kByGroup, {2}).toString(), u"b1"_s);
    EXPECT_EQ(db.prepareCount(), before);
}

TEST_F(StatementCache, AStatementTakenAsQSqlQueryIsTheCallersOwn)
{
    // The QSqlQuery leaves the cache with its statement. The two later scalars on the same text
    // must not reset it.
    QSqlQuery taken = db.exec(kByGroup, {1});
    ASSERT_TRUE(taken.next());
    EXPECT_EQ(db.scalar(kByGroup, {2}).toString(), u"b1"_s);
    EXPECT_EQ(db.scalar(kByGroup, {2}).toString(), u"b1"_s);
    QStringList rest{taken.value(0).toString()};
    while (taken.next())
        rest << taken.value(0).toString();
    EXPECT_EQ(rest, (QStringList{u"a1"_s, u"a2"_s, u"a3"_s}));
}

TEST_F(StatementCache, AFailedRunLeavesTheTextUsable)
{
    const QString insert = u"INSERT INTO T (G, V) VALUES (?, ?)"_s;
    // a1 already exists. The failed statement must be reset so the next insert with the same text
    // works.
    EXPECT_THROW(db.insert(insert, {5, u"a1"_s}), DbError); // V is unique
    EXPECT_GT(db.insert(insert, {5, u"x"_s}), 0);
    EXPECT_THROW(db.insert(insert, {5, u"x"_s}), DbError);
    EXPECT_GT(db.insert(insert, {5, u"y"_s}), 0);
    EXPECT_EQ(db.scalar(u"SELECT group_concat(V) FROM T WHERE G = ?"_s, {5}).toString(), u"x,y"_s);

    // An error while stepping, not while binding: abs() of the smallest integer.
    const QString abs = u"SELECT abs(?)"_s;
    // abs of the smallest 64-bit integer overflows in SQLite when the statement steps, not when it
    // binds.
    EXPECT_THROW(db.scalar(abs, {std::numeric_limits<qint64>::min()}), DbError);
    EXPECT_EQ(db.scalar(abs, {-5}).toInt(), 5);
    EXPECT_EQ(db.scalar(abs, {-6}).toInt(), 6);
}

TEST_F(StatementCache, AMissingValueIsReportedNotTakenFromTheLastRun)
{
    const QString sum = u"SELECT ? + ?"_s;
    EXPECT_EQ(db.scalar(sum, {1, 2}).toInt(), 3);
    // The kept statement still holds 2 in its second slot from the previous run. A throw shows the
    // stale value is not reused.
    EXPECT_THROW(db.scalar(sum, {1}), DbError);
    EXPECT_EQ(db.scalar(sum, {4, 5}).toInt(), 9);
}

TEST_F(StatementCache, RepeatedStatementsArePreparedOnce)
{
    const quint64 before = db.prepareCount();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM T WHERE G = ?"_s, {1 + i % 2}).toInt(), 3);
        db.change(u"UPDATE T SET G = G WHERE ID = ?"_s, {i});
    }
    // One hundred calls over two texts give exactly one prepare per text.
    EXPECT_EQ(db.prepareCount() - before, 2u);

    // Transaction control and pragmas are prepared each time and never kept.
    const int kept = db.cachedStatementCount();
    for (int i = 0; i < 3; ++i) {
        Transaction tx(db);
        db.setUserVersion(i + 1);
        EXPECT_EQ(db.userVersion(), i + 1);
        tx.commit();
    }
    EXPECT_EQ(db.cachedStatementCount(), kept);
    // Each of the three rounds adds four prepares, and none of them is kept.
    EXPECT_EQ(db.prepareCount() - before, 2u + 3u * 4u);
}

TEST_F(StatementCache, KeepsTheMostRecentlyUsedTextsUpToItsCapacity)
{
    // Trace: a, b → {a, b}; a is used again, so b is now the oldest; c evicts b → {a, c}.
    db.setStatementCacheCapacity(2);
    const QString a = u"SELECT 1 FROM T WHERE ID = ?"_s;
    const QString b = u"SELECT 2 FROM T WHERE ID = ?"_s;
    const QString c = u"SELECT 3 FROM T WHERE ID = ?"_s;
    // Statements kept from SetUp must shrink to the new capacity.
    EXPECT_LE(db.cachedStatementCount(), 2);
    for (const QString &sql : {a, b, a, c})
        db.scalar(sql, {1});
    EXPECT_EQ(db.cachedStatementCount(), 2);

    quint64 before = db.prepareCount();
    db.scalar(a, {1});
    db.scalar(c, {1});
    EXPECT_EQ(db.prepareCount(), before) << "a and c were the most recent";
    db.scalar(b, {1});
    EXPECT_EQ(db.prepareCount(), before + 1) << "b was dropped";
    EXPECT_EQ(db.cachedStatementCount(), 2);
}

TEST_F(StatementCache, StatementsBackInTheCacheHoldNoReadLock)
{
    // Read only the first of several rows, through each way of reading.
    EXPECT_EQ(db.scalar(u"SELECT V FROM T ORDER BY ID"_s).toString(), u"a1"_s);
    // Like the scalar above it, row() stops after the first of six rows.
    EXPECT_EQ(db.row(u"SELECT V FROM T ORDER BY V"_s).value(u"V"_s).toString(), u"a1"_s);
    {
        // The reader goes out of scope after one row. Returning it to the cache must reset it.
        Query q = db.exec(kByGroup, {1});
        ASSERT_TRUE(q.next());
    }
    // A reader left mid-result would make VACUUM refuse ("SQL statements in
    // progress")...
    EXPECT_NO_THROW(db.exec(u"VACUUM"_s));

    // ... and would pin its snapshot, so that a checkpoint could not copy
    // another connection's later writes back into the file.
    EXPECT_EQ(db.scalar(u"SELECT V FROM T ORDER BY ID"_s).toString(), u"a1"_s);
    // A second connection writes twenty rows while this connection keeps its cached statements.
    Database other;
    ASSERT_TRUE(other.open(db.fileName()));
    for (int i = 0; i < 20; ++i)
        other.insert(u"INSERT INTO T (G, V) VALUES (?, ?)"_s, {4, u"w%1"_s.arg(i)});
    const Record checkpoint = other.row(u"PRAGMA wal_checkpoint(PASSIVE)"_s);
    ASSERT_EQ(checkpoint.count(), 3);
    EXPECT_GT(checkpoint.value(u"log"_s).toInt(), 0);
    // A passive checkpoint returns three columns (busy, log, checkpointed). Equal log and
    // checkpointed mean no reader on db pinned an older snapshot.
    EXPECT_EQ(checkpoint.value(u"checkpointed"_s).toInt(), checkpoint.value(u"log"_s).toInt());
}

TEST_F(StatementCache, StatementsFollowSchemaChangesOfEitherConnection)
{
    const QString star = u"SELECT * FROM T WHERE ID = ?"_s;
    const QString named = u"SELECT V, G FROM T WHERE ID = ?"_s;
    // Reads row ID 1 and pairs each column name with its value, so both layout and values are
    // compared.
    auto columns = [&](const QString &sql) {
        Query q = db.exec(sql, {1});
        EXPECT_TRUE(q.next());
        QStringList out;
        for (int i = 0; i < q.record().count(); ++i)
            out << q.record().fieldName(i) + u'=' + q.value(i).toString();
        return out;
    };
    EXPECT_EQ(columns(star), (QStringList{u"ID=1"_s, u"G=1"_s, u"V=a1"_s}));
    EXPECT_EQ(columns(named), (QStringList{u"V=a1"_s, u"G=1"_s}));

    // Our own DDL, then another program's: a statement kept from before
    // either must neither return the old columns nor overrun the new ones.
    db.exec(u"ALTER TABLE T ADD COLUMN W TEXT DEFAULT 'w'"_s);
    EXPECT_EQ(columns(star), (QStringList{u"ID=1"_s, u"G=1"_s, u"V=a1"_s, u"W=w"_s}));
    EXPECT_EQ(columns(named), (QStringList{u"V=a1"_s, u"G=1"_s}));
    {
        Database other;
        ASSERT_TRUE(other.open(db.fileName()));
        other.exec(u"ALTER TABLE T ADD COLUMN X INTEGER DEFAULT 7"_s);
    }
    const quint64 before = db.prepareCount();
    EXPECT_EQ(columns(named), (QStringList{u"V=a1"_s, u"G=1"_s}));
    // The engine recompiled the statement itself after another connection changed the schema,
    // without a new prepare here.
    EXPECT_EQ(db.prepareCount(), before) << "the engine recompiled the kept statement itself";
    EXPECT_EQ(columns(star), (QStringList{u"ID=1"_s, u"G=1"_s, u"V=a1"_s, u"W=w"_s, u"X=7"_s}));

    const QString insert = u"INSERT INTO T (V) VALUES (?)"_s;
    db.insert(insert, {u"before"_s});
    db.exec(u"DROP TABLE T"_s);
    db.exec(u"CREATE TABLE T (V TEXT, ID INTEGER PRIMARY KEY, EXTRA INTEGER DEFAULT 7)"_s);
    // The new table starts empty, so the kept insert text must yield ID 1 in the new layout, where
    // V comes first.
    EXPECT_EQ(db.insert(insert, {u"after"_s}), 1);
    // EXTRA exists only in the new table, so its default confirms the insert went there.
    EXPECT_EQ(db.scalar(u"SELECT EXTRA FROM T WHERE V = ?"_s, {u"after"_s}).toInt(), 7);
}

TEST_F(StatementCache, ClosingEmptiesTheCache)
{
    db.scalar(kByGroup, {1});
    ASSERT_GT(db.cachedStatementCount(), 0);
    const QString file = db.fileName();
    db.close();
    // Closing must drop every kept statement, since they belong to the closed connection.
    EXPECT_EQ(db.cachedStatementCount(), 0);

    ASSERT_TRUE(db.open(file));
    // After reopening, the same text is prepared afresh and gives the same first row.
    EXPECT_EQ(db.scalar(kByGroup, {2}).toString(), u"b1"_s);
}
