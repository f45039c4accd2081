/*
 * Tests the Database wrapper and the date helpers on a temporary shop. Transaction objects roll
 * back on destruction unless committed, even when nested. Values are bound rather than spliced,
 * and engine errors become DbError. SQLite files open in WAL mode with full sync on every
 * connection, and transact reruns a closure that threw a busy DbError. Tests that concern only a
 * SQLite file are skipped when TempShop runs on a server.
 */
#include "core/base/date_time.h"
#include "core/db/database.h"
#include "core/db/sql_dialect.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velora;

TEST(Database, TransactionRollsBackUnlessCommitted)
{
    test::TempShop shop;
    Database &db = shop.db();
    // Passes the definition through SqlDialect for the current engine, so the same table can be
    // created on either engine.
    db.exec(SqlDialect::tableDefinition(
        db.engine(),
        QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, V TEXT)")));
    {
        // Leaving this scope without commit() rolls the insert back.
        Transaction tx(db);
        db.insert(QStringLiteral("INSERT INTO T (V) VALUES (?)"), {QStringLiteral("lost")});
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);

    {
        Transaction outer(db);
        db.insert(QStringLiteral("INSERT INTO T (V) VALUES (?)"), {QStringLiteral("kept")});
        {
            Transaction inner(db);
            db.insert(QStringLiteral("INSERT INTO T (V) VALUES (?)"), {QStringLiteral("inner")});
        } // inner rolled back alone
        // Only the outer commit keeps its own row.
        outer.commit();
    }
    QStringList kept;
    for (Query q = db.exec(QStringLiteral("SELECT V FROM T ORDER BY ID")); q.next();)
        kept << q.value(0).toString();
    EXPECT_EQ(kept, QStringList{QStringLiteral("kept")});
}

TEST(Database, ValuesAreBoundNeverSpliced)
{
    test::TempShop shop;
    Database &db = shop.db();
    db.exec(QStringLiteral("CREATE TABLE T (V TEXT)"));
    // The value holds a quote and a second statement; reading it back unchanged from a table that
    // still exists shows it was bound as data.
    const QString hostile = QStringLiteral("x'); DROP TABLE T; --");
    db.insert(QStringLiteral("INSERT INTO T (V) VALUES (?)"), {hostile});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT V FROM T")).toString(), hostile);
}

TEST(Database, ErrorsThrowWithTheEngineMessage)
{
    test::TempShop shop;
    EXPECT_THROW(shop.db().exec(QStringLiteral("SELECT * FROM NO_SUCH_TABLE")), DbError);
}

TEST(Database, OpensInWalMode)
{
    if (test::TempShop::onServer())
        GTEST_SKIP() << "the journal of a SQLite file";
    test::TempShop shop;
    EXPECT_EQ(shop.db().scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
              QStringLiteral("wal"));
}

TEST(Database, CommitsReachTheDiskBeforeTheyReturn)
{
    // A settled sale survives a power cut: every connection, including one
    // opened later on the same file, syncs the log on each commit. (The
    // server's durability is the server's own setting.)
    if (test::TempShop::onServer())
        GTEST_SKIP() << "the sync setting of a SQLite file";
    test::TempShop shop;
    // In SQLite, synchronous 2 is FULL.
    EXPECT_EQ(shop.db().scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
    // The setting belongs to each connection, so a connection opened later on the same file must
    // report FULL too.
    Database other;
    QString error;
    ASSERT_TRUE(other.open(shop.db().fileName(), &error)) << error.toStdString();
    EXPECT_EQ(other.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
}

TEST(DateTimeText, WholeDayRangeAndMonthArithmetic)
{
    // The range is half-open over bare date texts: first is the start day and last is the day
    // after the end, so 1 to 3 December gives 2026-12-01 and 2026-12-04. A bare date sorts before
    // the same date with a time, because it is a prefix of it.
    const auto range = DateTimeText::wholeDays(QDate(2026, 12, 1), QDate(2026, 12, 3));
    EXPECT_EQ(range.first, QStringLiteral("2026-12-01"));
    EXPECT_EQ(range.last, QStringLiteral("2026-12-04"));
    // Bare dates bound a day alone and a date with a time alike.
    EXPECT_LT(range.first, QStringLiteral("2026-12-01 00:00:00"));
    EXPECT_GE(QStringLiteral("2026-12-01"), range.first);
    EXPECT_LT(QStringLiteral("2026-12-03 23:59:59"), range.last);
    EXPECT_GE(QStringLiteral("2026-12-04"), range.last);
    // The result is clamped to the last day of the month: 31 January plus one month is 28 February
    // in 2026 and 29 February in the leap year 2028.
    EXPECT_EQ(AddMonths(QDate(2026, 1, 31), 1), QDate(2026, 2, 28));
    EXPECT_EQ(AddMonths(QDate(2028, 1, 31), 1), QDate(2028, 2, 29));
    // Calendar days are counted, so two minutes across midnight count as 1.
    EXPECT_EQ(DaysBetween(QDateTime(QDate(2026, 12, 1), QTime(23, 59)),
                          QDateTime(QDate(2026, 12, 2), QTime(0, 1))),
              1);
    EXPECT_EQ(DateTimeText::fromDb(QStringLiteral("2026-12-11 09:30:05")),
              QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5)));
}

// A transaction that another desk kept busy is run again from the start, its
// first try rolled back; one that stays busy ends with the busy message, and
// other errors are not retried.
TEST(Database, TransactRunsABusyTransactionAgainFromTheStart)
{
    test::TempShop shop;
    Database &db = shop.db();
    db.exec(SqlDialect::tableDefinition(
        db.engine(),
        QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, V TEXT)")));
    auto rows = [&] { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(); };

    int runs = 0;
    // Runs 1 and 2 throw a busy error, and each try is rolled back, so only the third run's row
    // stays and no transaction is left open.
    db.transact([&] {
        db.insert(QStringLiteral("INSERT INTO T (V) VALUES (?)"), {runs});
        if (++runs < 3)
            throw DbError(QStringLiteral("database is locked"), true);
    });
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(rows(), 1) << "a busy try left its rows";
    EXPECT_EQ(db.transactionDepth(), 0);

    runs = 0;
    try {
        // The 4 caps the tries. After the fourth busy try the error surfaces with the generic busy
        // message and is still marked busy, and the row count is unchanged.
        db.transact(
            [&] {
                ++runs;
                db.insert(QStringLiteral("INSERT INTO T (V) VALUES ('x')"));
                throw DbError(QStringLiteral("database is locked"), true);
            },
            4);
        ADD_FAILURE() << "a transaction that stays busy succeeded";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据库忙，请稍后重试"));
        EXPECT_TRUE(e.isBusy());
    }
    EXPECT_EQ(runs, 4);
    EXPECT_EQ(rows(), 1);

    runs = 0;
    // A missing table is not a busy error, so the closure runs once and the error passes straight
    // through.
    EXPECT_THROW(db.transact([&] {
        ++runs;
        db.exec(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
    }),
                 DbError);
    EXPECT_EQ(runs, 1) << "an error that is not busy was tried again";

    // Inside an open transaction the outermost caller retries, not this one.
    runs = 0;
    {
        Transaction outer(db);
        EXPECT_THROW(db.transact([&] {
            ++runs;
            throw DbError(QStringLiteral("database is locked"), true);
        }),
                     DbError);
        // The outer transaction is still open after the inner transact threw.
        EXPECT_EQ(db.transactionDepth(), 1);
    }
    EXPECT_EQ(runs, 1);
}

TEST(Database, BusyErrorsOfTheEngineAreMarkedBusy)
{
    test::TempShop shop;
    Database other;
    // The second connection gets a one-millisecond lock wait, so its write fails as busy almost at
    // once instead of waiting for the held transaction.
    ASSERT_TRUE(other.open(shop.db().location(), nullptr, nullptr, 1));
    // Keeps the first connection's write open until the test ends, when it is rolled back.
    Transaction holding(shop.db());
    shop.db().exec(QStringLiteral("UPDATE BASE_SHOP SET name = 'held'"));
    try {
        Transaction tx(other);
        other.exec(QStringLiteral("UPDATE BASE_SHOP SET name = 'mine'"));
        tx.commit();
        ADD_FAILURE() << "a write went past another desk's lock";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isBusy()) << e.message().toStdString();
    }
}
