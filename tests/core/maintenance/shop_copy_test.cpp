#include "core/base/password_hash.h"
#include "core/db/database.h"
#include "core/maintenance/shop_copy.h"
#include "core/shopdb/schema.h"
#include "demo/demo_shop.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kNothingCopied = u"已撤销，没有复制任何数据。"_s;

// Every value of every table, typed ("i:" whole number, "d:" double to its
// last digit, "s:" text, "N" NULL), keyed by the table's upper-case name:
// two databases with the same dump hold the same rows value for value.
using Dump = QMap<QString, QStringList>;

QString typed(const QVariant &v)
{
    if (v.isNull())
        return u"N"_s;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return u"i:"_s + v.toString();
    case QMetaType::Double:
        return u"d:"_s + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QString:
        return u"s:"_s + v.toString();
    default:
        return u"?%1:%2"_s.arg(QString::fromLatin1(v.typeName()), v.toString());
    }
}

Dump dump(Database &db)
{
    Dump out;
    for (const QString &table : db.tableNames()) {
        if (table.compare(u"VELORA_SCHEMA"_s, Qt::CaseInsensitive) == 0)
            continue;
        const Table rows = db.table(u"SELECT * FROM %1"_s.arg(table));
        QStringList lines;
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rows.columnCount(); ++c)
                cells << rows.columnName(c).toLower() + u'=' + typed(rows.value(r, c));
            lines << cells.join(u" | "_s);
        }
        lines.sort();
        out.insert(table.toUpper(), lines);
    }
    return out;
}

void expectSameDump(const Dump &expected, const Dump &actual)
{
    ASSERT_EQ(expected.keys(), actual.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QStringList &other = actual.value(it.key());
        ASSERT_EQ(it.value().size(), other.size()) << it.key().toStdString();
        for (int i = 0; i < it.value().size(); ++i)
            EXPECT_EQ(it.value().at(i), other.at(i)) << it.key().toStdString();
    }
}

QDateTime now()
{
    return QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5));
}

// A new shop in a SQLite file of its own, whatever engine the run's shops use.
void newSqliteShop(Database &db, const QString &file)
{
    PasswordHash::setIterationsForTests(1000);
    QString error;
    ASSERT_TRUE(db.open(file, &error)) << error.toStdString();
    const Result<void> st = PrepareDatabase(db);
    ASSERT_TRUE(st.ok()) << st.message.toStdString();
}

// The demo salon plus rows with what a copy gets wrong first: NULLs, Chinese
// text, money that has no exact binary value, dates, the roster's digit
// column names and a changed shop row.
void fillShop(Database &db)
{
    const Result<void> demo = demo::BuildDemoShop(db, now());
    ASSERT_TRUE(demo.ok()) << demo.message.toStdString();
    Transaction tx(db);
    const QVariantList members[] = {
        {u"K9001"_s, u"张小燕"_s, 0.1, u"1990-02-28"_s, u"北京市朝阳区望京街1号"_s},
        {u"K9002"_s, u"李四"_s, 0.29, QVariant(), QVariant()},
        {u"K9003"_s, QVariant(), 524288.07, u"2000-12-31"_s, u""_s},
    };
    for (const QVariantList &m : members)
        db.insert(u"INSERT INTO BASE_KH (BM, NAME, KYE, BDAY, ADDR, MDATE, KJF) "
                  "VALUES (?, ?, ?, ?, ?, '2026-12-10 18:45:00', NULL)"_s,
                  m);
    db.insert(u"INSERT INTO YG_KQ_PB (YBM, MON, \"1\", \"2\", \"31\") "
              "VALUES ('Y001', '2026-12', '1002', '休息', NULL)"_s);
    db.insert(u"INSERT INTO BASE_TEL (NAME, TEL) VALUES ('王师傅', NULL)"_s);
    db.change(u"UPDATE BASE_SHOP SET name = '丽人美发（望京店）', dtel = NULL"_s);
    tx.commit();
}

double balance(Database &db, const QString &member)
{
    return db.scalar(u"SELECT KYE FROM BASE_KH WHERE BM = ?"_s, {member}).toDouble();
}

} // namespace

// SQLite → the run's engine (PostgreSQL in the _pg run) → a new SQLite file:
// every value of every table comes back as it was, and each side holds the
// same rows as the source.
TEST(ShopCopy, CopiesEveryValueThereAndBack)
{
    QTemporaryDir dir;
    Database source;
    newSqliteShop(source, dir.filePath(u"source.db"_s));
    fillShop(source);
    const Dump original = dump(source);

    test::TempShop middle;
    QList<ShopCopyProgress> seen;
    ShopCopy there(source, middle.db());
    there.setProgress([&](const ShopCopyProgress &p) { seen << p; });
    const Result<ShopCopyTotals> first = there.run();
    ASSERT_TRUE(first.ok()) << first.message.toStdString();
    EXPECT_EQ(first.message, QString());
    expectSameDump(original, dump(middle.db()));

    qint64 rows = 0;
    for (const QStringList &table : original)
        rows += table.size();
    EXPECT_EQ(first->tables, original.size());
    EXPECT_EQ(first->rows, rows);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.constLast().done, rows);
    EXPECT_EQ(seen.constLast().total, rows);
    QStringList tablesSeen;
    for (const ShopCopyProgress &p : seen) {
        EXPECT_LE(p.tableDone, p.tableTotal);
        if (!tablesSeen.contains(p.table))
            tablesSeen << p.table;
    }
    EXPECT_EQ(tablesSeen, original.keys());

    // New rows on the copy are numbered after the copied ones.
    const qint64 highest = middle.db().scalar(u"SELECT MAX(ID) FROM BASE_KH"_s).toLongLong();
    const qint64 added =
        middle.db().insert(u"INSERT INTO BASE_KH (BM, NAME) VALUES ('K9100', '新会员')"_s);
    EXPECT_EQ(added, highest + 1);
    middle.db().change(u"DELETE FROM BASE_KH WHERE ID = ?"_s, {added});

    const QString back = dir.filePath(u"back.db"_s);
    const Result<ShopCopyTotals> second =
        CopyShopDatabase(middle.db().location(), DatabaseLocation::sqlite(back));
    ASSERT_TRUE(second.ok()) << second.message.toStdString();
    Database copy;
    ASSERT_TRUE(copy.open(back));
    expectSameDump(original, dump(copy));
    // Money to the last bit, not merely to the fen.
    EXPECT_EQ(balance(copy, u"K9001"_s), 0.1);
    EXPECT_EQ(balance(copy, u"K9002"_s), 0.29);
    EXPECT_EQ(balance(copy, u"K9003"_s), 524288.07);
}

// A target holding anything a new shop does not is refused, naming the
// table, and keeps every row as it was.
TEST(ShopCopy, RefusesATargetThatIsNotEmpty)
{
    QTemporaryDir dir;
    Database source;
    newSqliteShop(source, dir.filePath(u"source.db"_s));
    fillShop(source);

    struct Case
    {
        const char *what;
        QString table;
        QString sql;
    };
    const Case cases[] = {
        {"a member", u"BASE_KH"_s, u"INSERT INTO BASE_KH (BM, NAME) VALUES ('K1', '顾客')"_s},
        {"a changed setting", u"BASE_SET"_s,
         u"UPDATE BASE_SET SET SVAL = '80' WHERE ITEMS = 'PaperWidth'"_s},
        {"admin's own password", u"BASE_USER"_s,
         u"UPDATE BASE_USER SET PWD = '%1' WHERE NAME = 'admin'"_s.arg(
             PasswordHash::make(u"秘密123"_s))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::TempShop target;
        target.db().exec(c.sql);
        const Dump before = dump(target.db());
        const qint64 rows =
            target.db().scalar(u"SELECT COUNT(*) FROM %1"_s.arg(c.table)).toLongLong();

        const Result<ShopCopyTotals> st = ShopCopy(source, target.db()).run();
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.message, u"目标数据库不是空的：表 %1 里有新店铺没有的数据（共 %2 行）。"
                              "为免覆盖，没有复制任何数据，目标数据库没有改动。"_s.arg(c.table)
                                  .arg(rows));
        expectSameDump(before, dump(target.db()));
    }

    // A new shop is taken even when some of its starting rows were removed.
    test::TempShop target;
    target.db().exec(u"DELETE FROM BASE_SET WHERE ITEMS = 'SYPT'"_s);
    const Result<ShopCopyTotals> st = ShopCopy(source, target.db()).run();
    EXPECT_TRUE(st.ok()) << st.message.toStdString();
}

// A write that fails half-way (here a trigger standing in for a full disk)
// leaves the target as the new shop it was.
TEST(ShopCopy, AFailedWriteLeavesTheTargetAsItWas)
{
    QTemporaryDir dir;
    Database source;
    newSqliteShop(source, dir.filePath(u"source.db"_s));
    fillShop(source);
    const QString lastSlip = source.scalar(u"SELECT MAX(DNO) FROM XS_DAN"_s).toString();
    ASSERT_FALSE(lastSlip.isEmpty());

    Database target;
    newSqliteShop(target, dir.filePath(u"target.db"_s));
    target.exec(u"CREATE TRIGGER full_disk BEFORE INSERT ON XS_DAN WHEN NEW.DNO = '%1' "
                "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"_s.arg(lastSlip));
    const Dump before = dump(target);

    const Result<ShopCopyTotals> st = ShopCopy(source, target).run();
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.message.startsWith(u"复制表 XS_DAN（ID "_s)) << st.message.toStdString();
    EXPECT_TRUE(st.message.contains(u"时写入目标数据库失败：database or disk is full"_s))
        << st.message.toStdString();
    EXPECT_TRUE(st.message.endsWith(kNothingCopied)) << st.message.toStdString();
    expectSameDump(before, dump(target));
}

// Rows the target loses on the way (a trigger here) are caught by the row
// counts before the commit.
TEST(ShopCopy, DifferentRowCountsRollBack)
{
    QTemporaryDir dir;
    Database source;
    newSqliteShop(source, dir.filePath(u"source.db"_s));
    fillShop(source);
    const qint64 phones = source.scalar(u"SELECT COUNT(*) FROM BASE_TEL"_s).toLongLong();

    Database target;
    newSqliteShop(target, dir.filePath(u"target.db"_s));
    target.exec(u"CREATE TRIGGER lose_phone AFTER INSERT ON BASE_TEL WHEN NEW.NAME = '王师傅' "
                "BEGIN DELETE FROM BASE_TEL WHERE ID = NEW.ID; END"_s);
    const Dump before = dump(target);

    const Result<ShopCopyTotals> st = ShopCopy(source, target).run();
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.message, u"表 BASE_TEL 的行数不一致：源数据库 %1 行，读出 %1 行，目标数据库 %2 "
                          "行。"_s.arg(phones)
                                  .arg(phones - 1) +
                              kNothingCopied);
    expectSameDump(before, dump(target));
}

// Values a SQLite shop may hold against its column's type, copied to a
// server: converted where the meaning is plain, else refused naming table,
// row and column, with nothing written.
TEST(ShopCopy, ConvertsValuesToTheServersColumnTypes)
{
    if (!test::TempShop::onServer())
        GTEST_SKIP() << "needs the PostgreSQL test cluster (VELORA_TEST_PG_HOST)";
    struct Case
    {
        const char *what;
        QString column;
        QString literal; // as SQLite stores it
        QVariant expected;
        QString problem; // the refusal's reason, or empty
    };
    const Case cases[] = {
        {"blank in a whole number", u"FDZ"_s, u"''"_s, QVariant(), {}},
        {"spaced digits", u"FDZ"_s, u"' 12 '"_s, 12, {}},
        {"text", u"FDZ"_s, u"'abc'"_s, {}, u"的值“abc”不是整数"_s},
        {"a fraction", u"FDZ"_s, u"1.5"_s, {}, u"的值“1.5”不是整数"_s},
        {"past the server's integer",
         u"FDZ"_s,
         u"3000000000"_s,
         {},
         u"的值“3000000000”超出目标列的整数范围"_s},
        {"blank money", u"FJG"_s, u"''"_s, QVariant(), {}},
        {"money with a sign", u"FJG"_s, u"'¥5'"_s, {}, u"的值“¥5”不是数字"_s},
        {"bytes as money", u"FJG"_s, u"X'00FF'"_s, {}, u"的值“2 字节”是二进制数据"_s},
        {"UTF-8 bytes as text", u"NAME"_s, u"X'E4B8AD'"_s, u"中"_s, {}},
        {"a NUL in text", u"NAME"_s, u"'a' || char(0) || 'b'"_s, {}, u"的值“a\\0b”含有空字符"_s},
    };
    QTemporaryDir dir;
    Database source;
    newSqliteShop(source, dir.filePath(u"source.db"_s));
    source.exec(u"INSERT INTO BASE_KH (BM, NAME) VALUES ('K1', '顾客')"_s);
    // One service per case, a late ID for each that is refused: the rows
    // before it are written (and rolled back) first.
    int id = 0;
    for (const Case &c : cases) {
        ++id;
        source.exec(u"INSERT INTO BASE_FW (ID, BM, NAME, FDZ, FJG) VALUES (?, ?, '剪发', 0, 30)"_s,
                    {c.problem.isEmpty() ? id : 100 + id, u"F%1"_s.arg(id)});
    }
    test::TempShop target;
    const Dump before = dump(target.db());

    id = 0;
    for (const Case &c : cases) {
        ++id;
        if (c.problem.isEmpty())
            continue;
        SCOPED_TRACE(c.what);
        const QString set = u"UPDATE BASE_FW SET %1 = %2 WHERE ID = %3"_s;
        source.exec(set.arg(c.column, c.literal).arg(100 + id));
        const Result<ShopCopyTotals> st = ShopCopy(source, target.db()).run();
        source.exec(set.arg(c.column, u"0"_s).arg(100 + id));
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.message,
                  u"表 BASE_FW（ID %1）列 %2 %3，不能存入目标数据库。"_s.arg(100 + id).arg(
                      c.column, c.problem) +
                      kNothingCopied);
        expectSameDump(before, dump(target.db()));
    }

    id = 0;
    for (const Case &c : cases) {
        ++id;
        if (c.problem.isEmpty())
            source.exec(
                u"UPDATE BASE_FW SET %1 = %2 WHERE ID = %3"_s.arg(c.column, c.literal).arg(id));
    }
    const Result<ShopCopyTotals> st = ShopCopy(source, target.db()).run();
    ASSERT_TRUE(st.ok()) << st.message.toStdString();
    id = 0;
    for (const Case &c : cases) {
        ++id;
        if (!c.problem.isEmpty())
            continue;
        SCOPED_TRACE(c.what);
        const QVariant stored =
            target.db().scalar(u"SELECT %1 FROM BASE_FW WHERE ID = ?"_s.arg(c.column), {id});
        EXPECT_EQ(stored.isNull(), c.expected.isNull());
        if (!c.expected.isNull()) {
            EXPECT_EQ(stored.toString(), c.expected.toString());
        }
    }
}

// Both sides must be at this program's version: an older source is not
// upgraded behind the shop's back, and nothing is created for it.
TEST(ShopCopy, RefusesASourceOfAnotherVersion)
{
    QTemporaryDir dir;
    const int latest = LatestSchemaVersion();
    struct Case
    {
        int version;
        QString message;
    };
    const Case cases[] = {
        {latest - 1, u"源数据库的版本(%1)比本程序的(%2)旧：请先用本版本的Velora打开这个店铺一次，"
                     "让它升级，再复制。"_s.arg(latest - 1)
                         .arg(latest)},
        {latest + 1, u"源数据库的版本(%1)比本程序的(%2)新：请用新版本的程序复制。"_s.arg(latest + 1)
                         .arg(latest)},
        {0, u"源数据库不是Velora的店铺数据库（没有数据库版本）。"_s},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        const QString file = dir.filePath(u"source%1.db"_s.arg(++n));
        {
            Database source;
            newSqliteShop(source, file);
            source.setUserVersion(c.version);
        }
        const QString target = dir.filePath(u"target%1.db"_s.arg(n));
        const Result<ShopCopyTotals> st =
            CopyShopDatabase(DatabaseLocation::sqlite(file), DatabaseLocation::sqlite(target));
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.message, c.message);
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

// A shop whose old slips share numbers went without the unique index; its
// copy goes without it as well instead of failing on those slips.
TEST(ShopCopy, KeepsDocumentsThatShareANumber)
{
    QTemporaryDir dir;
    Database source;
    newSqliteShop(source, dir.filePath(u"source.db"_s));
    source.exec(u"DROP INDEX UX_XS_DAN_DNO"_s);
    source.exec(u"INSERT INTO XS_DAN (DNO, M_YS) VALUES ('XS202612110001', 10)"_s);
    source.exec(u"INSERT INTO XS_DAN (DNO, M_YS) VALUES ('XS202612110001', 20)"_s);

    test::TempShop target;
    const Result<ShopCopyTotals> st = ShopCopy(source, target.db()).run();
    ASSERT_TRUE(st.ok()) << st.message.toStdString();
    EXPECT_EQ(st.message, u"源数据库没有唯一索引 UX_XS_DAN_DNO（它的数据有重复），"
                          "目标数据库同样不建立。"_s);
    EXPECT_EQ(
        target.db().scalar(u"SELECT COUNT(*) FROM XS_DAN WHERE DNO = 'XS202612110001'"_s).toInt(),
        2);
}

TEST(ShopCopy, RefusesToCopyADatabaseOntoItself)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"shop.db"_s);
    {
        Database db;
        newSqliteShop(db, file);
    }
    const Result<ShopCopyTotals> st = CopyShopDatabase(
        DatabaseLocation::sqlite(file), DatabaseLocation::sqlite(dir.path() + u"/./shop.db"_s));
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.message, u"源数据库和目标数据库是同一个数据库，不能复制。"_s);
}
