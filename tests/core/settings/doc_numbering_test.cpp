/*
 * Tests NextDocNo, which makes the next document number from a rule (prefix, date pattern, serial
 * width, daily restart) and the numbers already stored in XS_DAN for sales or in JXC_DAN for stock
 * documents, told apart by DLB. Each case uses a fresh TempShop on a fixed clock, stores earlier
 * documents with the helpers below, and then asks for a number inside a transaction. The cases
 * cover the next serial, the daily restart, the widening of a full serial, a stored number that
 * would be repeated, separate counters per stock kind, a tail that is not a number, and the
 * requirement to run inside a transaction.
 */
#include "core/db/database.h"
#include "core/settings/doc_numbering.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;

namespace {

// Stores a sales slip with only its number, date and status '1001' filled in.
void addSlip(Database &db, const QString &dno, const QString &date)
{
    db.insert(QStringLiteral("INSERT INTO XS_DAN (DNO, RU_DATE, DSTATUS) VALUES (?, ?, '1001')"),
              {dno, date});
}

// The tests below use DLB 1 for stock-in and DLB 2 for stock-out documents.
void addStockDoc(Database &db, int dlb, const QString &dno, const QString &date)
{
    db.insert(QStringLiteral(
                  "INSERT INTO JXC_DAN (DLB, RU_DNO, RU_DATE, DSTATUS) VALUES (?, ?, ?, '1001')"),
              {dlb, dno, date});
}

// NextDocNo runs inside the transaction that stores the document.
Result<QString> numberFor(Database &db, const DocNoRule &rule, DocKind kind, const QDateTime &now)
{
    // The transaction is never committed: only the number is wanted, and nothing is stored with
    // it.
    Transaction tx(db);
    return NextDocNo(db, rule, kind, now);
}

// A fixed clock makes the date part of every expected number constant. kToday lies before kNow on
// the same day, and kYesterday lies on the day before.
const QDateTime kNow(QDate(2026, 12, 11), QTime(9, 30, 5));
const QString kToday = QStringLiteral("2026-12-11 08:00:00");
const QString kYesterday = QStringLiteral("2026-12-10 18:00:00");

} // namespace

// Each case starts from an empty shop, stores the earlier numbers with their dates, and compares
// the next number for a sales slip.
TEST(DocNumbering, SerialRules)
{
    struct Case
    {
        const char *what;
        DocNoRule rule;
        QStringList earlier; // numbers stored before, oldest first
        QStringList dates;
        QString expected;
    };
    // The fields are prefix, date pattern, serial width and daily restart. The two rules differ
    // only in whether the serial starts again each day.
    const DocNoRule daily{QStringLiteral("XS"), QStringLiteral("YYYYMMDD"), 4, true};
    const DocNoRule running{QStringLiteral("XS"), QStringLiteral("YYYYMMDD"), 4, false};
    // When a serial of four nines is full, the next number gets a fifth digit (10000), and later
    // numbers continue from that (10001) instead of wrapping back.
    const Case cases[] = {
        {"first slip of the day", daily, {}, {}, QStringLiteral("XS202612110001")},
        {"next slip",
         daily,
         {QStringLiteral("XS202612110001")},
         {kToday},
         QStringLiteral("XS202612110002")},
        {"daily restart after yesterday",
         daily,
         {QStringLiteral("XS202612100042")},
         {kYesterday},
         QStringLiteral("XS202612110001")},
        {"running serial continues",
         running,
         {QStringLiteral("XS202612100042")},
         {kYesterday},
         QStringLiteral("XS202612110043")},
        {"missing width gives one digit",
         {QString(), QString(), 1, false},
         {},
         {},
         QStringLiteral("1")},
        {"width grown from 3 to 4",
         running,
         {QStringLiteral("XS20261211007")},
         {kToday},
         QStringLiteral("XS202612111008")},
        {"serial outgrows width: widened, not repeated",
         daily,
         {QStringLiteral("XS202612119999")},
         {kToday},
         QStringLiteral("XS2026121110000")},
        {"widened serial continues",
         daily,
         {QStringLiteral("XS202612119999"), QStringLiteral("XS2026121110000")},
         {kToday, kToday},
         QStringLiteral("XS2026121110001")},
    };
    for (const Case &c : cases) {
        test::TempShop shop(kNow);
        for (int i = 0; i < c.earlier.size(); ++i)
            addSlip(shop.db(), c.earlier.at(i), c.dates.at(i));
        const auto r = numberFor(shop.db(), c.rule, DocKind::Sales, kNow);
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.message.toStdString();
        EXPECT_EQ(*r, c.expected) << c.what;
    }
}

// The newest slip, XS005, would lead to XS006, but an older slip already holds that number, so the
// expected result skips to XS007.
TEST(DocNumbering, NeverHandsOutAStoredNumber)
{
    test::TempShop shop(kNow);
    const DocNoRule rule{QStringLiteral("XS"), QString(), 3, false};
    // An older slip already carries the number the newest one would lead to.
    addSlip(shop.db(), QStringLiteral("XS006"), kYesterday);
    addSlip(shop.db(), QStringLiteral("XS005"), kToday);
    const auto r = numberFor(shop.db(), rule, DocKind::Sales, kNow);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, QStringLiteral("XS007"));
}

// Each kind counts only its own documents: RK004 leads to RK005, CK009 leads to CK010, and stock
// checks have none yet, so they start at PD001.
TEST(DocNumbering, StockKindsAreCountedApart)
{
    test::TempShop shop(kNow);
    const DocNoRule rule{QStringLiteral("RK"), QString(), 3, false};
    addStockDoc(shop.db(), 1, QStringLiteral("RK004"), kToday);
    addStockDoc(shop.db(), 2, QStringLiteral("CK009"), kToday);
    EXPECT_EQ(*numberFor(shop.db(), rule, DocKind::StockIn, kNow), QStringLiteral("RK005"));
    const DocNoRule out{QStringLiteral("CK"), QString(), 3, false};
    EXPECT_EQ(*numberFor(shop.db(), out, DocKind::StockOut, kNow), QStringLiteral("CK010"));
    const DocNoRule check{QStringLiteral("PD"), QString(), 3, false};
    EXPECT_EQ(*numberFor(shop.db(), check, DocKind::StockCheck, kNow), QStringLiteral("PD001"));
}

// A stored number whose tail is not a number is refused, and the message names that number so it
// can be found.
TEST(DocNumbering, RefusesWhenTheTailIsNotANumber)
{
    test::TempShop shop(kNow);
    addSlip(shop.db(), QStringLiteral("XS-ABC"), kToday);
    const DocNoRule rule{QStringLiteral("XS"), QString(), 3, false};
    const auto r = numberFor(shop.db(), rule, DocKind::Sales, kNow);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message.contains(QStringLiteral("XS-ABC")));
}

// Three numbers asked for in one transaction differ only because each one is stored before the
// next is requested. This is checked for both tables.
TEST(DocNumbering, NumbersOfOneTransactionAreDistinct)
{
    for (const DocKind kind : {DocKind::Sales, DocKind::StockIn}) {
        test::TempShop shop(kNow);
        Database &db = shop.db();
        const DocNoRule rule{QStringLiteral("N"), QStringLiteral("YYYYMMDD"), 3, true};
        QStringList numbers;
        {
            Transaction tx(db);
            for (int i = 0; i < 3; ++i) {
                const auto r = NextDocNo(db, rule, kind, kNow);
                ASSERT_TRUE(r.ok()) << r.message.toStdString();
                numbers << *r;
                // Stored before the next number is asked for, as every writer does.
                if (kind == DocKind::Sales)
                    addSlip(db, *r, kToday);
                else
                    addStockDoc(db, 1, *r, kToday);
            }
            tx.commit();
        }
        EXPECT_EQ(numbers,
                  (QStringList{QStringLiteral("N20261211001"), QStringLiteral("N20261211002"),
                               QStringLiteral("N20261211003")}));
    }
}

// Without a transaction, a release build returns an error mentioning a transaction (事务), while a
// debug build stops on an assertion. The "threadsafe" death test style runs the dying call in a
// fresh run of the test program.
TEST(DocNumberingDeathTest, AssertsThatItRunsInsideATransaction)
{
    test::TempShop shop(kNow);
    const DocNoRule rule{QStringLiteral("XS"), QString(), 3, false};
#ifdef QT_NO_DEBUG
    const auto r = NextDocNo(shop.db(), rule, DocKind::Sales, kNow);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message.contains(QStringLiteral("事务"))) << r.message.toStdString();
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(NextDocNo(shop.db(), rule, DocKind::Sales, kNow),
                 "runs inside the transaction that stores the document");
#endif
    // Inside one it answers.
    EXPECT_TRUE(numberFor(shop.db(), rule, DocKind::Sales, kNow).ok());
}
