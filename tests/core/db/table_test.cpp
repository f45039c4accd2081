#include "core/db/database.h"
#include "core/db/sql_dialect.h"
#include "support/temp_shop.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Five rows in a table of its own, ID 1..5.
void fillNumbers(Database &db)
{
    db.exec(SqlDialect::tableDefinition(
        db.engine(),
        u"CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT, NOTE TEXT)"_s));
    for (int i = 1; i <= 5; ++i)
        db.insert(u"INSERT INTO T (NAME, NOTE) VALUES (?, ?)"_s,
                  {u"n%1"_s.arg(i), i == 2 ? QVariant() : QVariant(u"x"_s)});
}

QStringList names(const Table &t)
{
    QStringList out;
    for (const Record &r : t)
        out << r.value(u"NAME"_s).toString();
    return out;
}

} // namespace

TEST(Table, ColumnsAreFoundInAnyCaseAndALaterNameWins)
{
    test::TempShop shop;
    Database &db = shop.db();
    fillNumbers(db);
    // As PostgreSQL hands names back: lower case; an alias after * overrides.
    const Table t = db.table(
        u"SELECT ID AS id, NAME AS name, NOTE AS note, 'alias' AS NAME FROM T ORDER BY ID"_s);
    ASSERT_EQ(t.rowCount(), 5);
    EXPECT_EQ(t.columnCount(), 4);
    // (The server folds the unquoted alias too.)
    EXPECT_EQ(t.columnNames(), (QStringList{u"id"_s, u"name"_s, u"note"_s,
                                            db.isPostgres() ? u"name"_s : u"NAME"_s}));
    EXPECT_EQ(t.columnIndex(u"ID"), 0);
    EXPECT_EQ(t.columnIndex(u"Name"), 3);
    EXPECT_EQ(t.columnIndex(u"NONE"), -1);
    EXPECT_EQ(t.value(0, u"Id"_s).toInt(), 1);
    EXPECT_EQ(t.value(0, u"name"_s).toString(), u"alias"_s);
    EXPECT_EQ(t.value(0, 1).toString(), u"n1"_s);

    // Unknown column or row: invalid; a NULL: a null value.
    EXPECT_FALSE(t.value(0, u"MISSING"_s).isValid());
    EXPECT_FALSE(t.value(5, 0).isValid());
    EXPECT_FALSE(t.value(0, 4).isValid());
    EXPECT_TRUE(t.value(1, u"NOTE"_s).isValid());
    EXPECT_TRUE(t.value(1, u"NOTE"_s).isNull());

    const Record second = t.record(1);
    EXPECT_EQ(second.count(), 4);
    EXPECT_EQ(second.value(u"ID"_s).toInt(), 2);
    EXPECT_TRUE(second.contains(u"note"));
    EXPECT_FALSE(second.contains(u"other"));
    EXPECT_EQ(second.name(2), u"note"_s);
    EXPECT_TRUE(t.record(5).isEmpty());
}

TEST(Table, SingleRowReadsGiveARecordOrAnEmptyOne)
{
    test::TempShop shop;
    Database &db = shop.db();
    fillNumbers(db);
    const Record r = db.row(u"SELECT ID, NAME FROM T WHERE ID = ?"_s, {3});
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.value(u"name"_s).toString(), u"n3"_s);
    EXPECT_EQ(r.value(0).toInt(), 3);
    EXPECT_FALSE(r.value(u"NOTE"_s).isValid());

    const Record none = db.row(u"SELECT ID, NAME FROM T WHERE ID = ?"_s, {99});
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.value(u"ID"_s).isValid());
    EXPECT_FALSE(none.contains(u"ID"));
}

TEST(Table, RowsBuiltByHandAndJoined)
{
    Table t({u"A"_s, u"B"_s});
    EXPECT_TRUE(t.isEmpty());
    t.appendRow({1, u"one"_s});
    t.appendRow({2});                         // B missing: NULL
    t.appendRow({3, u"three"_s, u"extra"_s}); // extra value dropped
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_TRUE(t.value(1, u"B"_s).isNull());
    EXPECT_EQ(t.value(2, u"b"_s).toString(), u"three"_s);

    Table more(t.columns());
    more.appendRow({4, u"four"_s});
    Table copy = t; // shares until changed
    copy.append(more);
    EXPECT_EQ(copy.rowCount(), 4);
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(copy.value(3, u"A"_s).toInt(), 4);

    const Table none;
    EXPECT_EQ(none.columnCount(), 0);
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(none.begin(), none.end());
}

TEST(TableCursor, HandsOutRowsInBatchesAndEndsItsStatementAtTheEnd)
{
    test::TempShop shop;
    Database &db = shop.db();
    fillNumbers(db);
    TableCursor c = db.cursor(u"SELECT ID, NAME FROM T ORDER BY ID"_s);
    const QStringList spelled =
        db.isPostgres() ? QStringList{u"id"_s, u"name"_s} : QStringList{u"ID"_s, u"NAME"_s};
    EXPECT_EQ(c.columns()->names(), spelled);
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(db.openCursorCount(), 1);

    EXPECT_EQ(names(c.fetch(2)), (QStringList{u"n1"_s, u"n2"_s}));
    EXPECT_FALSE(c.atEnd());
    // Moving the cursor keeps it registered for the settling before writes.
    TableCursor moved = std::move(c);
    EXPECT_TRUE(c.atEnd());
    EXPECT_EQ(db.openCursorCount(), 1);
    EXPECT_EQ(names(moved.fetch(2)), (QStringList{u"n3"_s, u"n4"_s}));
    EXPECT_EQ(names(moved.fetch(2)), QStringList{u"n5"_s});
    // The end is only known once a read finds nothing more.
    EXPECT_FALSE(moved.isOpen());
    EXPECT_TRUE(moved.atEnd());
    EXPECT_EQ(db.openCursorCount(), 0);
    EXPECT_TRUE(moved.fetch(2).isEmpty());

    // A statement without rows registers nothing.
    TableCursor write = db.cursor(u"UPDATE T SET NOTE = 'y' WHERE ID = 1"_s);
    EXPECT_TRUE(write.atEnd());
    EXPECT_EQ(db.openCursorCount(), 0);
}

TEST(TableCursor, ACompleteTableIsHandedOverWhole)
{
    Table t({u"NAME"_s});
    for (int i = 0; i < 600; ++i)
        t.appendRow({u"r%1"_s.arg(i)});
    TableCursor c(t);
    EXPECT_FALSE(c.atEnd());
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(c.fetch(10).rowCount(), 600);
    EXPECT_TRUE(c.atEnd());
    EXPECT_EQ(c.fetch(10).rowCount(), 0);
    EXPECT_EQ(c.columns()->names(), QStringList{u"NAME"_s});
}

// A cursor left open in the middle of its rows holds a read snapshot. Once
// another program has written, the connection could not start a write of
// its own ("database is locked") unless the cursor is settled first.
TEST(TableCursor, WritesSettleOpenCursorsSoAnotherProgramsWriteDoesNotLockUsOut)
{
    const struct
    {
        const char *name;
        std::function<void(Database &)> write;
    } writes[] = {
        {"transaction",
         [](Database &db) {
             Transaction tx(db);
             db.exec(u"UPDATE T SET NOTE = 'tx' WHERE ID = 1"_s);
             tx.commit();
         }},
        {"change", [](Database &db) { db.change(u"UPDATE T SET NOTE = 'c' WHERE ID = 1"_s); }},
        {"insert", [](Database &db) { db.insert(u"INSERT INTO T (NAME) VALUES ('ours')"_s); }},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.name);
        test::TempShop shop;
        Database &db = shop.db();
        fillNumbers(db);
        TableCursor list = db.cursor(u"SELECT ID, NAME FROM T ORDER BY ID"_s);
        ASSERT_EQ(list.fetch(2).rowCount(), 2);

        Database other;
        ASSERT_TRUE(other.open(db.location()));
        other.insert(u"INSERT INTO T (NAME) VALUES ('theirs')"_s);

        EXPECT_NO_THROW(w.write(db));
        EXPECT_EQ(db.openCursorCount(), 0);
        EXPECT_FALSE(list.isOpen());
        // The rest of the list as it was when it was opened.
        EXPECT_EQ(names(list.fetch(2)), (QStringList{u"n3"_s, u"n4"_s, u"n5"_s}));
        EXPECT_TRUE(list.atEnd());
    }
}

// Opening a record while a long list is still being read: the list must go
// on to its last row on either engine.
TEST(TableCursor, AnotherReadKeepsTheRowsNotHandedOutYet)
{
    test::TempShop shop;
    Database &db = shop.db();
    fillNumbers(db);
    TableCursor list = db.cursor(u"SELECT NAME FROM T ORDER BY ID"_s);
    ASSERT_EQ(names(list.fetch(2)), (QStringList{u"n1"_s, u"n2"_s}));

    EXPECT_EQ(db.row(u"SELECT NAME FROM T WHERE ID = ?"_s, {4}).value(u"NAME"_s).toString(),
              u"n4"_s);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM T"_s).toInt(), 5);
    TableCursor other = db.cursor(u"SELECT NAME FROM T WHERE ID > 3 ORDER BY ID"_s);
    EXPECT_EQ(names(other.fetchAll()), (QStringList{u"n4"_s, u"n5"_s}));

    EXPECT_EQ(names(list.fetchAll()), (QStringList{u"n3"_s, u"n4"_s, u"n5"_s}));
    EXPECT_TRUE(list.atEnd());
}

TEST(TableCursor, ClosingTheDatabaseKeepsTheRowsNotHandedOutYet)
{
    test::TempShop shop;
    Database &db = shop.db();
    fillNumbers(db);
    TableCursor c = db.cursor(u"SELECT NAME FROM T ORDER BY ID"_s);
    ASSERT_EQ(c.fetch(1).rowCount(), 1);
    db.close();
    EXPECT_EQ(names(c.fetchAll()), (QStringList{u"n2"_s, u"n3"_s, u"n4"_s, u"n5"_s}));
}
