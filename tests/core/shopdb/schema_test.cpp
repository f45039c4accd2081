/*
 * Checks the shop database's schema, upgrades and seed data against a freshly prepared shop,
 * either a test::TempShop or a file in a temporary directory, on whichever engine the Database
 * reports (SQLite or PostgreSQL). The kTables list gives every expected table with its columns,
 * and spelled() brings names to one spelling per engine so that listed and actual names compare
 * equal. The tests insert rows and read them back to check defaults, unique indexes and query
 * plans. They rebuild older schema versions, either from the first migration alone or by removing
 * what migration 3 adds, and check that upgrading them keeps every row. The rest covers what
 * seeding writes: the dictionary, the menu node tree, the admin account, starting rows and
 * settings. Each test builds its own shop, so no test depends on another's data.
 */
#include "core/accounts/member_search.h"
#include "core/base/password_hash.h"
#include "core/db/database.h"
#include "core/shopdb/member_pinyin.h"
#include "core/shopdb/migrations.h"
#include "core/shopdb/schema.h"
#include "core/shopdb/seed.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Splits a space-separated list into its entries; SkipEmptyParts drops the pieces made by doubled
// or trailing spaces, so "ID  NAME " gives exactly ["ID", "NAME"].
QStringList words(const char16_t *text)
{
    return QString::fromUtf16(text).split(u' ', Qt::SkipEmptyParts);
}

// The server folds the names the schema writes unquoted to lower case; on
// SQLite they keep the spelling of the data model, which is checked as well.
QStringList spelled(const Database &db, QStringList names)
{
    // Both the expected and the actual lists pass through here, so on PostgreSQL mixed-case names
    // such as fcNodeId compare in upper case on both sides, while on SQLite they must match letter
    // for letter.
    if (db.isPostgres()) {
        for (QString &n : names)
            n = n.toUpper();
    }
    // The list is taken by value, so the caller's list is left as it was.
    return names;
}

// The engine's own column names for a table, brought to the same spelling that spelled() gives the
// expected list, so the two can be compared directly.
QStringList columnsOf(Database &db, const QString &table)
{
    return spelled(db, db.columnNames(table));
}

// Reads the single value of a one-row query as an int; values defaults to empty for statements
// without placeholders, and a null result reads as 0.
int count(Database &db, const QString &sql, const QVariantList &values = {})
{
    return db.scalar(sql, values).toInt();
}

// One expected table: its name and all of its columns in a single space-separated string. Column
// order means nothing here, because both sides are sorted before they are compared.
struct ExpectedTable
{
    const char16_t *table;
    const char16_t *columns;
};

// Every table of the shop database with its columns, spelled as the rest of
// the program spells them.
const ExpectedTable kTables[] = {
    {u"BASE_DICT", u"ID DLB BM NAME BZN"},
    {u"BASE_USER", u"ID NAME PWD QX UMEMO UID BM"},
    {u"BASE_DTQX", u"ID fcNodeId fcParentId fcMenuCaption fbVisible fbEnabled"},
    {u"BASE_SET", u"ID ITEMS SVAL"},
    {u"BASE_SHOP", u"name daddr dtel dfax dlxr demail"},
    {u"BASE_YG", u"ID BM NAME YSEX YDATE YIDCARD YTEL YMAIL YQQ KQK YADD YJL YJBGZ YXL "
                 u"YZW YBM YPYTYPE YST YRDATE YHDQDATE YLDATE YMDATE"},
    {u"BASE_LB", u"ID BM NAME FTYPE"},
    {u"BASE_FW", u"ID BM NAME FTM FPY FLB FDW FCB FJG FDZ FJF FZT FSM MDATE TCJE TC_TYPE FSJ"},
    {u"BASE_CP", u"ID BM NAME FTM FPY FLB FDW FGHS FCB FJG FDZ FJF FZT FBZQ FKC FKCSX "
                 u"FKCXX FSM MDATE TCJE TC_TYPE FSJ SDATE RDATE TCFS TC"},
    {u"BASE_CJ", u"ID BM NAME TEL LXMAN EMAIL FAXNO POSTNO ADDR BANKNO CSM MDATE"},
    {u"BASE_CARD", u"ID BM NAME LB VM MZ ZSJF FWZK CPZK FWJF CPJF CKJF KKTCFS KKTC CKTCFS "
                   u"CKTC KCST JCXMC1 JCXMC2 JCXMC3 JCXMC4 JCXM1 JCXM2 JCXM3 JCXM4 XMJG1 "
                   u"XMJG2 XMJG3 XMJG4 USEC SFQK"},
    {u"BASE_CARD_ZK", u"ID KBM XMLB XMBM FWZK FWJF"},
    {u"BASE_CARD_JC", u"ID BM JCXM YC JG"},
    {u"BASE_KH", u"ID BM NAME SEX BDAY QQ TEL MAIL POSTCODE IDCARD ADDR SM MDATE CARDNO "
                 u"CARDPWD HYCARD KST KYE KYC KJF KKDATE VM LDATE XFSUM KJCXM1 KJCXM2 "
                 u"KJCXM3 KJCXM4 KJCXMC1 KJCXMC2 KJCXMC3 KJCXMC4 SALE_MAN SALE_MAN2 "
                 u"SALE_MAN3 SALE_MAN4 TC1 TC2 TC3 TC4 OPT_MAN MOD_MAN Photo PY"},
    {u"BASE_KH_JC", u"ID BM JCXM YC JG JC"},
    {u"BASE_LP", u"ID NAME JG JF COU"},
    {u"BASE_SZ", u"ID BM NAME LB SM"},
    {u"BASE_GZXM", u"ID BM NAME SM"},
    {u"BASE_TEL", u"ID NAME TEL"},
    {u"XS_DAN", u"ID DNO RU_DATE RU_MAN RU_MEMO DSTATUS CARDNO KH_ID KH_NAME KH_SEX "
                u"KH_TEL KH_TYPE KH_QK JS_TYPE M_SDNO C_MK C_WK M_FWS M_CPS M_HJ M_YH "
                u"M_YS M_XJ M_HY M_XY M_DJ M_DX M_JF M_KQ M_MD M_ZL X_JF"},
    {u"XS_CPS", u"ID DNO CP_LB BM CP_DW CP_JG CP_COU CP_YH GHS_BM CP_GHS RU_DATE "
                u"TC_MAN1 TC_MAN2 TC_MAN3 TC_MAN4 TC_KD1 TC_KD2 TC_KD3 TC_KD4 TC1 TC2 "
                u"TC3 TC4 PJ1 PJ2 PJ3 PJ4 HFTX1 HFTX2 JCXF"},
    {u"KHCARD_LOG", u"ID KST CARDNO DF_CARDNO BM KH_BM KHNAME HYCARD CHYCARD KKDATE MDATE "
                    u"KYE KYC KJF KCK SCK KQKM KCC OPT_MAN MOD_MAN SALE_MAN SALE_MAN2 "
                    u"SALE_MAN3 SALE_MAN4 TC1 TC2 TC3 TC4"},
    {u"JF_LOG", u"ID MDATE KH_ID KH_NAME KH_CARDNO KH_JF DJF LPID LPNAME LPCOU FX OPT_MAN"},
    {u"JXC_DAN", u"ID DLB RU_DNO RU_DATE RU_MAN RU_OPT RU_DTYPE RU_CK DSTATUS RU_SH "
                 u"RU_MEMO DY_DNO RK_DNO CK_DNO MDATE"},
    {u"JXC_CPS", u"ID CP_DNO BM CP_LB CP_DW CP_COU CP_JG CP_KCOU GHS_BM SC_DATE MDATE"},
    {u"SZ_DAN", u"ID BM LB SZ_MONEY OPT_MAN SM MDATE"},
    {u"YG_TC_SET", u"ID BM LB YBM FTC FTCFS FDK FDKFS MST MED KTYPE"},
    {u"YG_TC_LJ_SET", u"ID YJ_ST YJ_ED LB TLB"},
    {u"YG_JF", u"ID YG_BM JF_TYPE JF_MONEY SM OPT_MAN MDATE"},
    {u"BASE_GZ", u"ID BM MDATE JB JJ FK XSFW XSCP XSKK XSCK XMTC CPTC SKTC CKTC XMLJTC "
                 u"CPLJTC SKLJTC YJTC TEMP1 TEMP2 TEMP3 TEMP4 TEMP5 TEMP6 TEMP7 TEMP8 "
                 u"OPT_MAN"},
    {u"YG_KQ_SET", u"ID BS NAME STDATE EDDATE FKM"},
    {u"YG_KQ_PB", u"ID YBM MON 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 "
                  u"23 24 25 26 27 28 29 30 31 FDBM"},
    {u"YG_KQ_REPORT", u"ID YBM WDATE BC SXB CDZT QKTYPE FKM FTM"},
    {u"KH_YY", u"ID KHNAME KHSEX KHTEL YYDATE YYXM YG_BM YST YYSM"},
    {u"KH_TF_ZL", u"ID KH_TYPE KH_NAME KH_SEX KH_TEL QQ KH_CARDNO KH_SM TF_DATE YY_DATE "
                  u"SJ_MAN ZL_MAN QT_MAN YQQT DXTM DXTM1 DXTM2 KH_MYD JTJG JG KH_FL KH_FZ "
                  u"FXXG TFJD TFLX TFCP DXCP TQCL TZCL THCL TSM ST"},
    {u"KH_RF_ZL", u"ID KH_TYPE KH_NAME KH_SEX KH_TEL QQ KH_CARDNO KH_SM TF_DATE YY_DATE "
                  u"SJ_MAN ZL_MAN QT_MAN YQQT DXTM DXTM1 DXTM2 KH_MYD JTJG JG KH_FS KH_BF "
                  u"FXSD FXSDA RFLX RFCP RFQT FGCL FZCL FWCL RSM ST"},
};

} // namespace

// Compares each listed table's columns as sorted lists, then the whole set of tables, so a
// missing, extra or misspelled column or table fails, and the failure names the table.
TEST(Schema, EveryTableHasExactlyItsColumns)
{
    test::TempShop shop;
    Database &db = shop.db();

    QStringList expectedTables;
    for (const ExpectedTable &t : kTables) {
        const QString table = QString::fromUtf16(t.table);
        expectedTables.append(table);
        // The expected list is spelled for the engine just as columnsOf spells the actual one, so
        // a difference in case between the engines cannot fail the comparison.
        QStringList expected = spelled(db, words(t.columns));
        QStringList actual = columnsOf(db, table);
        // Sorting both lists checks which columns exist and ignores the order in which the schema
        // declares them.
        expected.sort();
        actual.sort();
        EXPECT_EQ(actual, expected) << table.toStdString();
    }

    // No other table: in particular the import and cashier scratch tables are
    // created by their operations, which fail if the table already exists.
    // (The server keeps the schema version in a table of its own.)
    QStringList actualTables = spelled(db, db.tableNames());
    // removeAll changes nothing when the table is absent, so the same comparison works on both
    // engines.
    actualTables.removeAll(u"VELORA_SCHEMA"_s);
    // The loop collected the table names unspelled, so they are spelled here to match
    // actualTables.
    expectedTables = spelled(db, expectedTables);
    expectedTables.sort();
    actualTables.sort();
    EXPECT_EQ(actualTables, expectedTables);
}

// For every listed table that has an ID column, checks that the key is generated by the database
// as an integer. On PostgreSQL this reads information_schema; on SQLite it searches the stored
// CREATE statement.
TEST(Schema, RowKeysAreAutoincrementIntegers)
{
    test::TempShop shop;
    Database &db = shop.db();
    for (const ExpectedTable &t : kTables) {
        const QString table = QString::fromUtf16(t.table);
        // Tables without an ID column, such as BASE_SHOP, are skipped.
        if (!words(t.columns).contains(u"ID"_s))
            continue;
        if (db.isPostgres()) {
            // Both the table name and 'id' are compared in lower case, because the server stores
            // unquoted names folded that way.
            const Record id =
                db.row(u"SELECT data_type, is_identity FROM information_schema.columns "
                       "WHERE table_schema = current_schema() AND table_name = lower(?) "
                       "AND column_name = 'id'"_s,
                       {table});
            EXPECT_EQ(id.value(u"data_type"_s).toString(), u"integer"_s) << table.toStdString();
            EXPECT_EQ(id.value(u"is_identity"_s).toString(), u"YES"_s) << table.toStdString();
            // Leaves the loop step early because sqlite_master does not exist on the server.
            continue;
        }
        const QString ddl =
            db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {table})
                .toString();
        // This is a plain text search of the stored DDL, so it needs exactly this spelling and
        // spacing in the schema's CREATE statement.
        EXPECT_TRUE(ddl.contains(QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT")))
            << table.toStdString();
    }
}

// For four tables, a row inserted with only its key column must get the date column filled with
// local time as "yyyy-MM-dd HH:mm:ss" text. A date that the insert gives explicitly must be stored
// unchanged.
TEST(Schema, InsertTimeFillsEntryDates)
{
    test::TempShop shop;
    Database &db = shop.db();
    struct Case
    {
        const char16_t *table;
        const char16_t *keyColumn;
        const char16_t *dateColumn;
    };
    const Case cases[] = {
        {u"XS_CPS", u"DNO", u"RU_DATE"},
        {u"KHCARD_LOG", u"CARDNO", u"MDATE"},
        {u"JXC_DAN", u"RU_DNO", u"MDATE"},
        {u"JXC_CPS", u"CP_DNO", u"MDATE"},
    };
    // The pattern is anchored, so fractional seconds, a 'T' separator or a zone suffix all fail
    // it.
    const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    for (const Case &c : cases) {
        const QString table = QString::fromUtf16(c.table);
        const QString key = QString::fromUtf16(c.keyColumn);
        const QString date = QString::fromUtf16(c.dateColumn);
        // The stored time has whole seconds only, so the window opens a second early: an insert at
        // 10:00:00.9 stores 10:00:00, which is still no earlier than the bound.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        // Table and column names are spliced in with arg() because placeholders bind only values;
        // the key value "X1" itself is bound.
        const qint64 id =
            db.insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, key), {u"X1"_s});
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        const QString stored =
            db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(date, table), {id})
                .toString();
        EXPECT_TRUE(iso.match(stored).hasMatch())
            << table.toStdString() << " " << stored.toStdString();
        const QDateTime at = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A default filled in UTC instead of local time lands hours outside this window of about
        // three seconds, unless the machine's zone is UTC.
        EXPECT_TRUE(at >= before.addSecs(-1) && at <= after)
            << table.toStdString() << " local time expected, got " << stored.toStdString();

        // A value the writer gives is kept.
        const qint64 given =
            db.insert(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, key, date),
                      {u"X2"_s, u"2020-01-02 03:04:05"_s});
        EXPECT_EQ(
            db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(date, table), {given})
                .toString(),
            u"2020-01-02 03:04:05"_s);
    }
}

// Inserts a member, a product and a sales slip giving only their codes, then checks that their
// counters and balances default to zero.
TEST(Schema, CountersAndBalancesStartAtZero)
{
    test::TempShop shop;
    Database &db = shop.db();
    const qint64 member = db.insert(QStringLiteral("INSERT INTO BASE_KH (BM, NAME) VALUES (?, ?)"),
                                    {u"K1"_s, u"张三"_s});
    const Record kh =
        db.row(QStringLiteral("SELECT KYE + KYC + KJF + XFSUM AS S, KYE FROM BASE_KH WHERE ID = ?"),
               {member});
    EXPECT_EQ(kh.value(QStringLiteral("S")).toDouble(), 0.0);
    EXPECT_FALSE(kh.value(QStringLiteral("KYE")).isNull());

    const qint64 product = db.insert(QStringLiteral("INSERT INTO BASE_CP (BM, NAME) VALUES (?, ?)"),
                                     {u"P1"_s, u"洗发水"_s});
    // FKC + 1 gives 1 only when FKC is 0. A NULL FKC makes the sum NULL, which toInt reads as 0,
    // so a missing default fails here.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT FKC + 1 FROM BASE_CP WHERE ID = ?"), {product}).toInt(),
        1);

    const qint64 slip =
        db.insert(QStringLiteral("INSERT INTO XS_DAN (DNO) VALUES (?)"), {u"XS1"_s});
    // Adds eight amount and points columns of the new slip; any non-zero default makes the total
    // differ from 0.0.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT M_XJ + M_HY + M_XY + M_DJ + M_DX + M_MD + M_ZL + X_JF "
                                 "FROM XS_DAN WHERE ID = ?"),
                  {slip})
            .toDouble(),
        0.0);
}

// Each block inserts rows that collide on a unique index and expects DbError. It also inserts rows
// that must pass, which shows which columns the uniqueness covers.
TEST(Schema, UniqueIndexesRefuseDuplicates)
{
    test::TempShop shop;
    Database &db = shop.db();

    // A second account with an existing login name.
    EXPECT_THROW(db.insert(QStringLiteral("INSERT INTO BASE_USER (NAME, PWD) VALUES (?, ?)"),
                           {u"admin"_s, u"x"_s}),
                 DbError);

    // Card numbers are unique; customers without a card (empty or no number) are not.
    const QString kh = QStringLiteral("INSERT INTO BASE_KH (BM, CARDNO) VALUES (?, ?)");
    db.insert(kh, {u"K1"_s, u"8001"_s});
    EXPECT_THROW(db.insert(kh, {u"K2"_s, u"8001"_s}), DbError);
    // Two empty card numbers and two NULL ones must all be accepted: the uniqueness has to leave
    // out the empty string as well, not only NULL.
    EXPECT_NO_THROW(db.insert(kh, {u"K3"_s, u""_s}));
    EXPECT_NO_THROW(db.insert(kh, {u"K4"_s, u""_s}));
    EXPECT_NO_THROW(db.insert(kh, {u"K5"_s, QVariant()}));
    EXPECT_NO_THROW(db.insert(kh, {u"K6"_s, QVariant()}));
    // K1 is already the BM of the first member, so a fresh card number does not help: BM is unique
    // on its own.
    EXPECT_THROW(db.insert(kh, {u"K1"_s, u"8002"_s}), DbError); // member code

    // A dictionary code is unique within its category only.
    const QString dict = QStringLiteral("INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (?, ?, ?)");
    // Category 3 already holds code 1001 from the seed. Code 9999 is new in that category, and
    // 1001 is accepted in category 98, which has no seeded rows, so uniqueness is per (DLB, BM).
    EXPECT_THROW(db.insert(dict, {3, u"1001"_s, u"次"_s}), DbError);
    EXPECT_NO_THROW(db.insert(dict, {3, u"9999"_s, u"桶"_s}));
    EXPECT_NO_THROW(db.insert(dict, {98, u"1001"_s, u"other"_s}));

    // SYPT is a seeded setting, so a second row for that item collides.
    EXPECT_THROW(db.insert(QStringLiteral("INSERT INTO BASE_SET (ITEMS, SVAL) VALUES (?, ?)"),
                           {u"SYPT"_s, u"1"_s}),
                 DbError);
    // N1_1 is a seeded node key; a second row with it fails even under another parent, so fcNodeId
    // is unique across the whole tree.
    EXPECT_THROW(
        db.insert(QStringLiteral("INSERT INTO BASE_DTQX (fcNodeId, fcParentId) VALUES (?, ?)"),
                  {u"N1_1"_s, 2}),
        DbError);

    // Business codes of the master tables.
    const char16_t *masters[] = {u"BASE_LB", u"BASE_FW",   u"BASE_CP", u"BASE_CJ",
                                 u"BASE_YG", u"BASE_CARD", u"BASE_SZ"};
    // Per master table: the first Z1 passes, a second Z1 with another NAME fails, and Z2 with the
    // repeated NAME 'b' passes. Uniqueness is on BM alone.
    for (const char16_t *m : masters) {
        const QString table = QString::fromUtf16(m);
        const QString sql = QStringLiteral("INSERT INTO %1 (BM, NAME) VALUES (?, ?)").arg(table);
        EXPECT_NO_THROW(db.insert(sql, {u"Z1"_s, u"a"_s})) << table.toStdString();
        EXPECT_THROW(db.insert(sql, {u"Z1"_s, u"b"_s}), DbError) << table.toStdString();
        EXPECT_NO_THROW(db.insert(sql, {u"Z2"_s, u"b"_s})) << table.toStdString();
    }
    // Catalog category codes are unique across products and services.
    EXPECT_THROW(db.insert(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES (?, ?, ?)"),
                           {u"1001"_s, u"x"_s, 1}),
                 DbError);

    // One slip per number; a stock number once per kind of stock document.
    const QString slip = QStringLiteral("INSERT INTO XS_DAN (DNO) VALUES (?)");
    EXPECT_NO_THROW(db.insert(slip, {u"XS001"_s}));
    EXPECT_THROW(db.insert(slip, {u"XS001"_s}), DbError);
    EXPECT_NO_THROW(db.insert(slip, {u"XS002"_s}));
    // An UPDATE onto an existing number must fail just as a duplicate insert does.
    EXPECT_THROW(db.change(QStringLiteral("UPDATE XS_DAN SET DNO = ? WHERE DNO = ?"),
                           {u"XS001"_s, u"XS002"_s}),
                 DbError);
    const QString stock = QStringLiteral("INSERT INTO JXC_DAN (DLB, RU_DNO) VALUES (?, ?)");
    // A stock number is unique within its DLB: RK001 under DLB 1 a second time fails, while RK001
    // under DLB 2 passes.
    EXPECT_NO_THROW(db.insert(stock, {1, u"RK001"_s}));
    EXPECT_THROW(db.insert(stock, {1, u"RK001"_s}), DbError);
    EXPECT_NO_THROW(db.insert(stock, {2, u"RK001"_s}));
}

namespace {

// A shop file as the first released version left it: the tables, no
// document-number uniqueness yet.
void makeVersionOneShop(Database &db)
{
    // Runs only the statements of the first migration and records version 1, in one transaction
    // that is committed at the end, so that the file looks to the upgrade under test like a
    // version-1 shop.
    Transaction tx(db);
    for (const QString &statement : SchemaMigrations().at(0))
        db.exec(statement);
    db.setUserVersion(1);
    tx.commit();
}

bool hasIndex(Database &db, const QString &name)
{
    // Looks only in sqlite_master. When no index has that name the query returns no row, and the
    // result is then not a valid value.
    return db.scalar(u"SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"_s, {name})
        .isValid();
}

// A statement with its values written into it, for the server's EXPLAIN.
QString inlined(const QString &sql, const QVariantList &values)
{
    // Writes each '?' as the next value in turn: ints and long longs bare, anything else quoted
    // with inner quotes doubled. For example "NAME LIKE ?" with O'Neil% becomes NAME LIKE
    // 'O''Neil%'.
    QString out;
    qsizetype next = 0;
    for (const QChar c : sql) {
        if (c != u'?') {
            out += c;
            continue;
        }
        // QList::value past the end gives a default QVariant, which is written as an empty quoted
        // string ''.
        const QVariant v = values.value(next++);
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            out += v.toString();
        else
            out += u'\'' + v.toString().replace(u"'"_s, u"''"_s) + u'\'';
    }
    return out;
}

} // namespace

// The lookups every front-desk operation starts with, and the history of one
// member, must not scan a table of every member or every slip. Where the
// statement is the program's own, the plan must name the index made for it.
TEST(Schema, MemberAndSlipLookupsUseAnIndex)
{
    // For each lookup, gets the engine's plan and requires a step that uses an index, no step that
    // reads the whole table, and, where an index is named, that name somewhere in the plan.
    test::TempShop shop;
    Database &db = shop.db();
    using Key = MemberSearch::PrefixKey;
    const QDate day(2026, 3, 1);
    struct Lookup
    {
        const char *what;
        MemberQuery query;
        QString index; // empty: any index
    };
    // The first four statements are written here. The last four are built by MemberSearch, so
    // their plans are those of the statements the program runs.
    const Lookup lookups[] = {
        {"card number", {u"SELECT * FROM BASE_KH WHERE CARDNO = ?"_s, {u"x"_s}}, {}},
        {"phone", {u"SELECT * FROM BASE_KH WHERE TEL = ?"_s, {u"x"_s}}, {}},
        {"member code", {u"SELECT * FROM BASE_KH WHERE BM = ?"_s, {u"x"_s}}, {}},
        {"slip number", {u"SELECT * FROM XS_DAN WHERE DNO = ?"_s, {u"x"_s}}, {}},
        {"start of a name", MemberSearch::prefixQuery(db.engine(), Key::Name, u"张"_s),
         u"IX_BASE_KH_NAME_PREFIX"_s},
        {"start of the initials", MemberSearch::prefixQuery(db.engine(), Key::Pinyin, u"zs"_s),
         u"IX_BASE_KH_PY"_s},
        {"slips of a member", MemberSearch::slipsQuery(u"1"_s), u"IX_XS_DAN_KH_ID"_s},
        {"card log of a member", MemberSearch::cardLogQuery(u"1"_s, day, day),
         u"IX_KHCARD_LOG_KH_BM"_s},
    };
    // The server would scan tables this small anyway: asked not to, it shows
    // whether an index could serve the lookup.
    if (db.isPostgres())
        db.exec(u"SET enable_seqscan = off"_s);
    // On PostgreSQL an index shows as "Index Scan", "Index Only Scan" or "Bitmap Index Scan". On
    // SQLite it shows as "USING INDEX" or "USING COVERING INDEX", or as a rowid lookup, "USING
    // INTEGER PRIMARY KEY".
    const QRegularExpression usesIndex(
        db.isPostgres() ? u"(Index|Index Only|Bitmap Index) Scan"_s
                        : u"USING (COVERING )?INDEX|USING INTEGER PRIMARY KEY"_s);
    for (const Lookup &l : lookups) {
        SCOPED_TRACE(l.what);
        QStringList plan;
        if (db.isPostgres()) {
            // The server's EXPLAIN gets the statement with its values already written in, so it
            // has no placeholders. Each result row is one line of the plan, trimmed of its
            // indentation.
            for (Query q = db.exec(u"EXPLAIN "_s + inlined(l.query.sql, l.query.values)); q.next();)
                plan << q.value(0).toString().trimmed();
        } else {
            // SQLite's EXPLAIN QUERY PLAN takes the bound values, and column 3 of its result holds
            // each step's text, for example "SEARCH BASE_KH USING INDEX ...".
            for (Query q = db.exec(u"EXPLAIN QUERY PLAN "_s + l.query.sql, l.query.values);
                 q.next();)
                plan << q.value(3).toString();
        }
        // The steps are joined into one string, so a failure message shows the whole plan.
        const QString shown = plan.join(u" | "_s);
        EXPECT_TRUE(shown.contains(usesIndex)) << shown.toStdString();
        for (const QString &step : std::as_const(plan)) {
            // A step starting with "SCAN " on SQLite, or containing "Seq Scan" on PostgreSQL,
            // reads a whole table; such a step fails the lookup even when another step uses an
            // index.
            EXPECT_FALSE(step.startsWith(u"SCAN "_s) || step.contains(u"Seq Scan"_s))
                << shown.toStdString();
        }
        if (!l.index.isEmpty()) {
            // Matched without regard to case, because the server reports unquoted index names in
            // lower case.
            EXPECT_TRUE(shown.contains(l.index, Qt::CaseInsensitive)) << shown.toStdString();
        }
    }
    // Returns the session to the planner's default choices.
    if (db.isPostgres())
        db.exec(u"RESET enable_seqscan"_s);
}

// A shop from before the pinyin column gets it filled for every member it
// holds, in the transaction of the upgrade, on either engine.
TEST(Schema, UpgradingFillsThePinyinOfEveryMember)
{
    // Rebuilds a shop as it stood before the PY column, fills it with members, runs the
    // migrations, and checks every member's PY and a pinyin search.
    test::TempShop shop;
    Database &db = shop.db();
    // The shop as migration 2 left it: what migration 3 adds taken away.
    for (const char *index :
         {"IX_BASE_KH_NAME_PREFIX", "IX_BASE_KH_PY", "IX_XS_DAN_KH_ID", "IX_KHCARD_LOG_KH_BM"})
        db.exec(u"DROP INDEX "_s + QString::fromLatin1(index));
    // PY is dropped only after IX_BASE_KH_PY is gone, because SQLite refuses to drop a column that
    // an index uses.
    db.exec(u"ALTER TABLE BASE_KH DROP COLUMN PY"_s);
    // Setting the version back to 2 makes MigrateSchema run migration 3 again on this shop.
    db.setUserVersion(2);
    ASSERT_FALSE(columnsOf(db, u"BASE_KH"_s).contains(u"PY"_s));

    // More members than one statement of the step writes.
    const QVariant names[] = {u"张三"_s, u"Amy 王"_s, u"曾小贤"_s, QVariant(), u""_s, u"３Ｄ"_s};
    // The 700 members cycle through six names, including NULL, empty, mixed Latin and Chinese, and
    // full-width characters. Indices 0 to 3 of the list come up 117 times each, and indices 4 and
    // 5 come up 116 times each.
    const int members = 700;
    // All 700 inserts run in one transaction.
    db.transact([&] {
        for (int i = 0; i < members; ++i)
            db.insert(u"INSERT INTO BASE_KH (BM, NAME) VALUES (?, ?)"_s,
                      {QString::number(i), names[i % std::size(names)]});
    });

    // The migration runs inside the test's own transaction.
    db.transact([&] { MigrateSchema(db); });
    EXPECT_EQ(db.userVersion(), LatestSchemaVersion());
    int checked = 0;
    for (Query q = db.exec(u"SELECT NAME, PY FROM BASE_KH ORDER BY ID"_s); q.next(); ++checked) {
        // Each stored PY must equal what MemberPinyin gives for the member's NAME, which reads as
        // an empty string when it is NULL. ASSERT stops at the first mismatch, so a wrong step
        // does not print 700 failures.
        ASSERT_EQ(q.value(1).toString(), MemberPinyin(q.value(0).toString()))
            << "member " << checked << " " << q.value(0).toString().toStdString();
    }
    // Counting the rows also shows that the upgrade neither lost nor added a member.
    EXPECT_EQ(checked, members);
    Result<TableCursor> found = MemberSearch(db).search(MemberSearchKey::Pinyin, u"ZS"_s);
    ASSERT_TRUE(found);
    // Index 0 of the names is taken at i = 0, 6, …, 696, which is 117 members.
    EXPECT_EQ(found.value->fetchAll().rowCount(), 117); // every sixth is 张三
}

// The old program let duplicate numbers through. Upgrading such a shop keeps
// every document as it is and names the duplicates instead of refusing to
// open the shop or renumbering its records.
TEST(Schema, UpgradingAShopWithDuplicateNumbersKeepsThemAndSaysSo)
{
    // Each case builds a version-1 shop, adds the given slips and stock documents, and runs
    // PrepareDatabase. It then checks which unique indexes now exist, what the message names, and
    // that every row is still there.
    struct Case
    {
        const char *what;
        QStringList slips;                     // DNO of XS_DAN, in order
        QVector<std::pair<int, QString>> docs; // DLB, RU_DNO of JXC_DAN
        // Whether UX_XS_DAN_DNO is expected after the upgrade; it is false where the duplicates
        // leave a unique index impossible.
        bool salesIndex;
        bool stockIndex;
        QStringList named; // parts the warning must hold
    };
    // In "duplicate slips", XS001 occurs twice, XS003 three times and the empty number twice, and
    // the message lists them in text order with their counts. In the stock case, RK001 under DLB 1
    // and PD7 under DLB 3 each occur twice, while RK001 under DLB 2 repeats nothing, because
    // numbers may repeat across kinds.
    const Case cases[] = {
        {"clean shop",
         {u"XS001"_s, u"XS002"_s},
         {{1, u"RK001"_s}, {2, u"RK001"_s}},
         true,
         true,
         {}},
        {"duplicate slips",
         {u"XS001"_s, u"XS002"_s, u"XS001"_s, u"XS003"_s, u"XS003"_s, u"XS003"_s, u""_s, u""_s},
         {{1, u"RK001"_s}, {2, u"RK001"_s}},
         false,
         true,
         {u"销售单号重复：“”（2张）、“XS001”（2张）、“XS003”（3张）。"_s, u"UX_XS_DAN_DNO"_s}},
        {"duplicate stock documents",
         {u"XS001"_s},
         {{1, u"RK001"_s}, {1, u"RK001"_s}, {3, u"PD7"_s}, {3, u"PD7"_s}, {2, u"RK001"_s}},
         true,
         false,
         {u"库存单号重复：入库单“RK001”（2张）、盘点单“PD7”（2张）。"_s,
          u"UX_JXC_DAN_DLB_RU_DNO"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        Database db;
        // A plain file rather than TempShop, so no migration beyond the first has run on it.
        ASSERT_TRUE(db.open(dir.filePath(u"old.db"_s)));
        makeVersionOneShop(db);
        for (const QString &dno : c.slips)
            db.insert(u"INSERT INTO XS_DAN (DNO) VALUES (?)"_s, {dno});
        for (const auto &[dlb, dno] : c.docs)
            db.insert(u"INSERT INTO JXC_DAN (DLB, RU_DNO) VALUES (?, ?)"_s, {dlb, dno});

        // Duplicates do not make the preparation fail: it succeeds, and the warning travels in the
        // message of the successful result.
        const Result<void> st = PrepareDatabase(db);
        ASSERT_TRUE(st.ok()) << st.message.toStdString();
        EXPECT_EQ(db.userVersion(), LatestSchemaVersion());
        EXPECT_EQ(hasIndex(db, u"UX_XS_DAN_DNO"_s), c.salesIndex);
        EXPECT_EQ(hasIndex(db, u"UX_JXC_DAN_DLB_RU_DNO"_s), c.stockIndex);
        // The plain index on DNO must exist in every case, so lookups by slip number stay indexed
        // even when the unique index could not be built.
        EXPECT_TRUE(hasIndex(db, u"IX_XS_DAN_DNO"_s));
        // The message is empty exactly when the case expects nothing to be named, which is the
        // clean shop.
        EXPECT_EQ(st.message.isEmpty(), c.named.isEmpty()) << st.message.toStdString();
        for (const QString &part : c.named)
            EXPECT_TRUE(st.message.contains(part)) << st.message.toStdString();
        // XS002 is stored at most once in every case, so it must never appear in the message.
        EXPECT_FALSE(st.message.contains(u"XS002"_s)) << "a number stored once is not named";

        // Every document is still there under its number.
        QStringList slips;
        // Reading in ID order and comparing with the insertion order also shows that no slip was
        // renumbered.
        for (Query q = db.exec(u"SELECT DNO FROM XS_DAN ORDER BY ID"_s); q.next();)
            slips << q.value(0).toString();
        EXPECT_EQ(slips, c.slips);
        EXPECT_EQ(count(db, u"SELECT COUNT(*) FROM JXC_DAN"_s), c.docs.size());

        // A shop that got the index refuses a new duplicate.
        if (c.salesIndex) {
            // The first slip number is already stored, so the new unique index must refuse it.
            EXPECT_THROW(db.insert(u"INSERT INTO XS_DAN (DNO) VALUES (?)"_s, {c.slips.first()}),
                         DbError);
        }
    }
}

// Checks that the (category, code) pairs the program relies on carry these exact names. Every
// listed category must have rows with non-empty names and, apart from categories 10 and 23,
// four-digit codes, and no other category may exist.
TEST(Seed, DictionaryHasTheCodesTheProgramReliesOn)
{
    test::TempShop shop;
    Database &db = shop.db();
    struct Entry
    {
        int dlb;
        const char16_t *bm;
        const char16_t *name;
    };
    const Entry relied[] = {
        {1, u"1001", u"男"},        {1, u"1002", u"女"},        {6, u"1001", u"在职"},
        {6, u"1002", u"离职"},      {10, u"1", u"固定"},        {14, u"1001", u"未审核"},
        {14, u"1002", u"已审核"},   {16, u"1001", u"收入"},     {16, u"1002", u"支出"},
        {17, u"1001", u"储值卡"},   {17, u"1002", u"计次卡"},   {19, u"1001", u"会员"},
        {19, u"1002", u"散客"},     {20, u"1001", u"未结算"},   {20, u"1002", u"已结算"},
        {23, u"0", u"无卡"},        {23, u"1", u"正常"},        {23, u"2", u"挂失"},
        {13, u"1001", u"采购入库"}, {13, u"1002", u"盘盈入库"}, {15, u"1002", u"盘亏出库"},
    };
    // A missing row reads as an empty string, which fails the comparison with the expected name.
    for (const Entry &e : relied) {
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT NAME FROM BASE_DICT WHERE DLB = ? AND BM = ?"),
                            {e.dlb, QString::fromUtf16(e.bm)})
                      .toString(),
                  QString::fromUtf16(e.name))
            << e.dlb << "/" << QString::fromUtf16(e.bm).toStdString();
    }
    // Codes that are tested literally but whose names are the shop's choice.
    EXPECT_EQ(
        count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_DICT WHERE DLB = 13 AND BM = '1004'")),
        1);
    EXPECT_EQ(
        count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_DICT WHERE DLB = 22 AND BM = '1001'")),
        1);

    // Every category has a starting list, and (except 10 and 23) four-digit
    // codes: the next code is taken from the text order of the codes.
    const int categories[] = {1,  2,  3,  4,  5,  6,  7,  10, 12, 13, 14, 15, 16,
                              17, 19, 20, 22, 23, 31, 32, 33, 34, 35, 36, 37, 99};
    // The first digit must be non-zero, and with exactly four digits, text order equals numeric
    // order: as text, '999' would sort after '1001', but '1002' and '1010' sort the same way both
    // ways.
    const QRegularExpression fourDigits(QStringLiteral("^[1-9]\\d{3}$"));
    for (int dlb : categories) {
        const Table rows = db.table(
            QStringLiteral("SELECT BM, NAME FROM BASE_DICT WHERE DLB = ? ORDER BY BM"), {dlb});
        EXPECT_FALSE(rows.isEmpty()) << "category " << dlb;
        for (const Record &r : rows) {
            EXPECT_FALSE(r.value(QStringLiteral("NAME")).toString().isEmpty())
                << "category " << dlb;
            // Categories 10 and 23 use short codes such as "1" and "0".
            if (dlb != 10 && dlb != 23) {
                const QString bm = r.value(QStringLiteral("BM")).toString();
                EXPECT_TRUE(fourDigits.match(bm).hasMatch())
                    << "category " << dlb << " code " << bm.toStdString();
            }
        }
    }
    // This NOT IN list has to stay equal to categories[] above; a category added to the seed needs
    // adding to both.
    EXPECT_EQ(
        count(db, QStringLiteral(
                      "SELECT COUNT(*) FROM BASE_DICT WHERE DLB NOT IN "
                      "(1,2,3,4,5,6,7,10,12,13,14,15,16,17,19,20,22,23,31,32,33,34,35,36,37,99)")),
        0);
}

// Builds a bare file holding only the migrated schema and SeedDictionary's rows, then checks that
// the dictionary has more than 50 rows and that seven other seeded tables are empty.
TEST(Seed, SeedDictionaryWritesOnlyTheDictionary)
{
    QTemporaryDir dir;
    Database db;
    ASSERT_TRUE(db.open(dir.filePath(QStringLiteral("fresh.db"))));
    Transaction tx(db);
    // The schema comes first, so the dictionary table exists before SeedDictionary writes to it.
    MigrateSchema(db);
    SeedDictionary(db);
    tx.commit();
    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_DICT")), 50);
    const char16_t *others[] = {u"BASE_USER", u"BASE_DTQX", u"BASE_LB", u"BASE_SHOP",
                                u"BASE_GZXM", u"YG_KQ_SET", u"BASE_SET"};
    for (const char16_t *t : others)
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf16(t))),
                  0)
            << QString::fromUtf16(t).toStdString();
}

namespace {

// The operations of the menu, by top-level entry, as the main window opens them.
struct MenuGroup
{
    // The top-level entry's caption; the test compares it with the entry's fcMenuCaption.
    const char16_t *caption;
    // The fcNodeId values of the entry's operations, space-separated and compared after sorting,
    // so their order here (N2_40 after N2_4, for example) does not matter.
    const char16_t *keys;
};

// The groups must be in the order that ORDER BY fcNodeId gives the top entries, because the test
// pairs row i with kMenu[i].
const MenuGroup kMenu[] = {
    {u"收银管理", u"N1_1 N1_2 N1_3 N1_5 N1_6 N1_7 N1_8 N1_9 N1_A N1_B N1_C N1_D N1_E N1_F N1_H "
                  u"N1_I N1_J"},
    {u"会员管理", u"N2_1 N2_3 N2_4 N2_40 N2_2 N2_5 N2_6 N2_7 N2_8 N2_9 N2_A N2_B N2_E N2_C N2_F "
                  u"N2_H N2_J N2_K N2_L N2_M N2_N N2_O N2_P N2_Q N2_R N2_S N2_U N2_I N2_T"},
    {u"会员服务", u"N3_1 N3_2 N3_4 N3_5 N3_7 N3_8 N3_9 N3_A"},
    {u"员工考勤", u"N4_1 N4_2 N4_3 N4_4 N4_5 N4_7 N4_8 N4_9"},
    {u"工资管理", u"N5_1 N5_2 N5_3 N5_4 N5_8 N5_5 N5_7 N5_9"},
    {u"产品管理", u"N6_1 N6_2 N6_3 N6_4 N6_6 N6_8 N6_9 N6_A N6_B N6_C N6_D N6_E N6_F"},
    {u"收支管理", u"N7_1 N7_2 N7_4 N7_5 N7_6 N7_7"},
    {u"积分管理", u"N8_1 N8_2 N8_3 N8_4 N8_6 N8_7 N8_8 N8_9"},
    {u"老板决策", u"N9_1 N9_2 N9_3 N9_4 N9_6 N9_7 N9_8 N9_9 N9_A N9_B N9_C"},
    {u"基本资料", u"NB_1 NB_3 NB_4 NB_6 NB_7 NB_8"},
    {u"系统设置", u"NC_1 NC_2 NC_3 NC_4 NC_6 NC_7 NC_8"},
    {u"关于", u"ND_1"},
};

} // namespace

// Walks the tree: one root, twelve visible and enabled top entries under it, each with exactly its
// listed operations, each key present once, and operations without children.
TEST(Seed, NodeTreeHoldsEveryOperationOnceUnderItsEntry)
{
    test::TempShop shop;
    Database &db = shop.db();

    // Exactly one row has parent 0, and its ID must be 1, because the top entries are read as
    // children of parent 1.
    const Record root = db.row(QStringLiteral("SELECT * FROM BASE_DTQX WHERE fcParentId = 0"));
    EXPECT_EQ(root.value(QStringLiteral("ID")).toInt(), 1);
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_DTQX WHERE fcParentId = 0")), 1);

    // The menu reads the entries of parent 1 ordered by key.
    const Table top = db.table(
        QStringLiteral("SELECT ID, fcNodeId, fcMenuCaption, fbVisible, fbEnabled FROM BASE_DTQX "
                       "WHERE fcParentId = 1 ORDER BY fcNodeId ASC"));
    // The query must return one row per group of kMenu, which is twelve.
    ASSERT_EQ(top.rowCount(), int(std::size(kMenu)));

    int operations = 0;
    for (int i = 0; i < top.rowCount(); ++i) {
        const Record entry = top.record(i);
        const QString caption = QString::fromUtf16(kMenu[i].caption);
        EXPECT_EQ(entry.value(QStringLiteral("fcMenuCaption")).toString(), caption);
        EXPECT_EQ(entry.value(QStringLiteral("fbVisible")).toInt(), 1) << caption.toStdString();
        EXPECT_EQ(entry.value(QStringLiteral("fbEnabled")).toInt(), 1) << caption.toStdString();
        // An entry key must not be mistaken for an operation by the dispatcher.
        EXPECT_FALSE(entry.value(QStringLiteral("fcNodeId")).toString().startsWith(u'N'))
            << caption.toStdString();

        QStringList expected = words(kMenu[i].keys);
        QStringList actual;
        // Children are fetched by the entry's own ID, so an operation filed under the wrong entry
        // fails here.
        for (const Record &r :
             db.table(QStringLiteral("SELECT fcNodeId FROM BASE_DTQX WHERE fcParentId = ?"),
                      {entry.value(QStringLiteral("ID"))}))
            actual.append(r.value(QStringLiteral("fcNodeId")).toString());
        expected.sort();
        actual.sort();
        EXPECT_EQ(actual, expected) << caption.toStdString();
        operations += expected.size();

        // Each key must occur once in the whole table, not merely once under its entry.
        for (const QString &key : std::as_const(expected))
            EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_DTQX WHERE fcNodeId = ?"),
                            {key}),
                      1)
                << key.toStdString();
    }
    // The groups hold 17 + 29 + 8 + 8 + 8 + 13 + 6 + 8 + 11 + 6 + 7 + 1 = 122 keys.
    EXPECT_EQ(operations, 122);
    // The root, 12 entries and 122 operations give 135 rows, so no node exists outside this tree.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_DTQX")), 1 + 12 + operations);
    // Operations are leaves.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_DTQX c JOIN BASE_DTQX p "
                                       "ON c.fcParentId = p.ID WHERE p.fcNodeId LIKE 'N%'")),
              0);
}

// Checks captions and visibility for a sample of keys. N2_J and N2_U share a caption, as do N5_4
// and N5_8, and in each pair one node is hidden.
TEST(Seed, NodeCaptionsAndVisibility)
{
    test::TempShop shop;
    Database &db = shop.db();
    struct Case
    {
        const char16_t *key;
        const char16_t *caption;
        int visible;
    };
    const Case cases[] = {
        {u"N1_1", u"前台收银", 1},
        {u"N1_6", u"营业日明细报表(按项目)", 1},
        {u"N1_F", u"员工提成明细表（按员工）", 1},
        {u"N2_40", u"会员转帐", 1},
        {u"N2_C", u"会员卡批量发卡/删卡", 1},
        {u"N2_J", u"会员积分排行榜", 1},
        {u"N2_U", u"会员积分排行榜", 0},
        {u"N4_1", u"班次设置", 1},
        {u"N5_4", u"项目提成", 0},
        {u"N5_8", u"项目提成", 1},
        {u"N9_C", u"营业业绩报表（店面）", 1},
        {u"NB_4", u"供应商信息设置", 1},
        {u"NB_6", u"服务项目设置", 1},
        {u"NB_7", u"销售产品设置", 1},
        {u"NC_2", u"数据字典管理", 1},
        {u"ND_1", u"关于本软件", 1},
    };
    // Each key is looked up on its own, and both the caption and the visibility flag must match.
    for (const Case &c : cases) {
        const Record r = db.row(
            QStringLiteral("SELECT fcMenuCaption, fbVisible FROM BASE_DTQX WHERE fcNodeId = ?"),
            {QString::fromUtf16(c.key)});
        EXPECT_EQ(r.value(QStringLiteral("fcMenuCaption")).toString(),
                  QString::fromUtf16(c.caption))
            << QString::fromUtf16(c.key).toStdString();
        EXPECT_EQ(r.value(QStringLiteral("fbVisible")).toInt(), c.visible)
            << QString::fromUtf16(c.key).toStdString();
    }
    // Everything but the two duplicates is in the menu.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_DTQX WHERE fbVisible = 0")), 2);
}

// The only account is admin. Its stored password is a hash that accepts the initial password and
// rejects a change of case, and QX is an empty string rather than NULL.
TEST(Seed, AdminLogsInWithTheInitialPassword)
{
    test::TempShop shop;
    Database &db = shop.db();
    const Table users = db.table(QStringLiteral("SELECT * FROM BASE_USER"));
    ASSERT_EQ(users.rowCount(), 1);
    const Record admin = users.record(0);
    EXPECT_EQ(admin.value(QStringLiteral("NAME")).toString(), u"admin"_s);
    EXPECT_EQ(InitialAdminPassword(), u"admin"_s);
    const QString stored = admin.value(QStringLiteral("PWD")).toString();
    // The plain initial password must not be what is stored.
    EXPECT_NE(stored, InitialAdminPassword());
    EXPECT_TRUE(PasswordHash::looksHashed(stored));
    EXPECT_TRUE(PasswordHash::verify(u"admin"_s, stored));
    // Verification is case-sensitive: "Admin" must not match.
    EXPECT_FALSE(PasswordHash::verify(u"Admin"_s, stored));
    // A NULL would also read as an empty string, so the empty QX needs both this check and the
    // next.
    EXPECT_FALSE(admin.value(QStringLiteral("QX")).isNull());
    EXPECT_EQ(admin.value(QStringLiteral("QX")).toString(), QString());
}

// Checks the other seeded rows: catalog categories 1001 to 1005 covering both FTYPE 1 and 2, one
// shop row with a name, the payroll slots, the attendance marks, and the default settings.
TEST(Seed, StartingRowsOfTheOtherTables)
{
    test::TempShop shop;
    Database &db = shop.db();

    // Basic catalog categories: both kinds present, codes 1001-1005.
    const Table categories =
        db.table(QStringLiteral("SELECT BM, NAME, FTYPE FROM BASE_LB ORDER BY BM"));
    QStringList codes;
    QSet<int> kinds;
    for (const Record &r : categories) {
        codes.append(r.value(QStringLiteral("BM")).toString());
        kinds.insert(r.value(QStringLiteral("FTYPE")).toInt());
        EXPECT_FALSE(r.value(QStringLiteral("NAME")).toString().isEmpty());
    }
    // ORDER BY BM is text order, which gives these four-digit codes in sequence.
    EXPECT_EQ(codes, words(u"1001 1002 1003 1004 1005"));
    EXPECT_EQ(kinds, (QSet<int>{1, 2}));

    const Table shopRows = db.table(QStringLiteral("SELECT * FROM BASE_SHOP"));
    ASSERT_EQ(shopRows.rowCount(), 1);
    EXPECT_FALSE(shopRows.record(0).value(QStringLiteral("name")).toString().isEmpty());

    // Payroll item slots: IDs 11-18 map to TEMP1..TEMP8 and start unnamed (hidden).
    QStringList ids;
    // The IDs are fixed at 11 to 18, and every name must be empty.
    for (const Record &r : db.table(QStringLiteral("SELECT ID, NAME FROM BASE_GZXM ORDER BY ID"))) {
        ids.append(r.value(QStringLiteral("ID")).toString());
        EXPECT_EQ(r.value(QStringLiteral("NAME")).toString(), QString());
    }
    EXPECT_EQ(ids, words(u"11 12 13 14 15 16 17 18"));

    QStringList marks;
    for (const Record &r : db.table(QStringLiteral("SELECT BS, NAME FROM YG_KQ_SET ORDER BY BS"))) {
        marks.append(r.value(QStringLiteral("BS")).toString());
        EXPECT_FALSE(r.value(QStringLiteral("NAME")).toString().isEmpty());
    }
    // Eleven marks: 1001, then 9001 to 9010, each with a name.
    EXPECT_EQ(marks, words(u"1001 9001 9002 9003 9004 9005 9006 9007 9008 9009 9010"));

    const std::pair<const char16_t *, const char16_t *> settings[] = {
        {u"SYPT", u"0"},          {u"SMSTY1", u"0"},    {u"SMSTY2", u"0"},
        {u"SMSTY3", u"0"},        {u"PT_SY", u"1"},     {u"PaperWidth", u"58"},
        {u"PaperHeight", u"140"}, {u"TopMargin", u"2"}, {u"LeftMargin", u"2"},
    };
    // A missing setting reads as an empty string and fails the comparison.
    for (const auto &[item, value] : settings)
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT SVAL FROM BASE_SET WHERE ITEMS = ?"),
                            {QString::fromUtf16(item)})
                      .toString(),
                  QString::fromUtf16(value))
            << QString::fromUtf16(item).toStdString();
}

// Counts the rows of the eight seeded tables, runs PrepareDatabase and MigrateSchema again, and
// requires the same counts, so that running a second time seeds nothing twice.
TEST(Schema, PreparingAnUpToDateDatabaseChangesNothing)
{
    test::TempShop shop;
    Database &db = shop.db();
    ASSERT_EQ(db.userVersion(), LatestSchemaVersion());

    const char16_t *seeded[] = {u"BASE_DICT", u"BASE_DTQX", u"BASE_LB",   u"BASE_USER",
                                u"BASE_SHOP", u"BASE_GZXM", u"YG_KQ_SET", u"BASE_SET"};
    auto counts = [&] {
        QList<int> list;
        for (const char16_t *t : seeded)
            list.append(
                count(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf16(t))));
        return list;
    };
    const QList<int> before = counts();
    // Every table must start non-empty; otherwise an unchanged count could also mean that seeding
    // never ran.
    for (int n : before)
        EXPECT_GT(n, 0);

    const Result<void> again = PrepareDatabase(db);
    EXPECT_TRUE(again.ok()) << again.message.toStdString();
    // With nothing left to migrate, MigrateSchema must not throw, even when called outside a
    // transaction.
    EXPECT_NO_THROW(MigrateSchema(db));
    EXPECT_EQ(db.userVersion(), LatestSchemaVersion());
    EXPECT_EQ(counts(), before);
}

// The first Database goes out of scope before the file is opened again. The second PrepareDatabase
// must keep the version and add no second admin or shop row.
TEST(Schema, ReopeningTheFileKeepsSchemaAndSeed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.db"));
    {
        Database db;
        ASSERT_TRUE(db.open(file));
        ASSERT_TRUE(PrepareDatabase(db).ok());
    }
    Database db;
    ASSERT_TRUE(db.open(file));
    EXPECT_EQ(db.userVersion(), LatestSchemaVersion());
    ASSERT_TRUE(PrepareDatabase(db).ok());
    // One account and one shop row after two preparations means the seed was written only once.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_USER")), 1);
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_SHOP")), 1);
}
