/*
 * Builds the demo salon and the generated large shop into throwaway test shops, then checks their
 * rows with SQL counts. Each test creates a test::TempShop, fills its database with
 * demo::BuildDemoShop, demo::CreateDemoShop or demo::BuildLargeShop, and asserts on one-number
 * queries run through count. ExpectConsistentShop holds the cross-table rules that every generated
 * shop must meet. wholePart and joined hide the SQL that Postgres and the other engine spell
 * differently. The large-shop tests share smallPlan, so they cover sizes, history totals, document
 * numbering and seed repeatability at a cost a test run can afford.
 */
#include "core/accounts/ledger_check.h"
#include "core/base/date_time.h"
#include "core/db/database.h"
#include "core/settings/doc_numbering.h"
#include "core/shell/login_service.h"
#include "demo/demo_shop.h"
#include "demo/large_shop.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;

namespace {
// Each check is written as a query that returns a single number, so a failure reports the count
// and the message attached to the expectation rather than the offending rows.
int count(Database &db, const QString &sql)
{
    return db.scalar(sql).toInt();
}

// The two expressions of these checks that the engines spell differently:
// the whole part of a number, and a column's values joined in row order.
QString wholePart(const Database &db, const QString &expr)
{
    // For example, wholePart(db, "l.SCK / c.CKJF") gives "TRUNC(l.SCK / c.CKJF)" on Postgres and
    // "CAST(l.SCK / c.CKJF AS INTEGER)" otherwise. Both drop the fraction, so a quotient of 2.5
    // becomes 2.
    return (db.isPostgres() ? QStringLiteral("TRUNC(%1)") : QStringLiteral("CAST(%1 AS INTEGER)"))
        .arg(expr);
}

QString joined(const Database &db, const QString &expr)
{
    // The expression must produce text, which is why callers pass columns joined with ||. The
    // Postgres form orders by ID, so two shops with the same rows give the same string.
    return (db.isPostgres() ? QStringLiteral("string_agg(%1, ',' ORDER BY ID)")
                            : QStringLiteral("group_concat(%1, ',')"))
        .arg(expr);
}

// What every generated shop must satisfy: its rows hang together the way the
// program's own operations would leave them.
void ExpectConsistentShop(Database &db)
{
    // Pairs a readable description with a query that must count zero rows in a consistent shop.
    struct Orphans
    {
        const char *what;
        QString sql;
    };
    // Lines with CP_LB '1001' must point into BASE_FW and those with '1002' into BASE_CP. A card
    // log number is accepted if it is in BASE_KH, or if it appears as DF_CARDNO on a KST 2 row or
    // as CARDNO on a KST 3 row. The six payment columns must add up to M_YS within half a fen. The
    // slip total must match its lines, each rounded to two decimals, with counted-use service
    // lines (JCXF not '0') contributing nothing. For example, 3 × 33.33 × 0.9 = 89.991 counts as
    // 89.99.
    const Orphans checks[] = {
        {"slip lines without a slip",
         QStringLiteral("SELECT COUNT(*) FROM XS_CPS WHERE DNO NOT IN (SELECT DNO FROM XS_DAN)")},
        {"service lines of unknown services",
         QStringLiteral("SELECT COUNT(*) FROM XS_CPS WHERE CP_LB = '1001' AND BM NOT IN (SELECT BM "
                        "FROM BASE_FW)")},
        {"product lines of unknown products",
         QStringLiteral("SELECT COUNT(*) FROM XS_CPS WHERE CP_LB = '1002' AND BM NOT IN (SELECT BM "
                        "FROM BASE_CP)")},
        {"members of unknown card types",
         QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE KST <> '0' AND HYCARD NOT IN (SELECT "
                        "BM FROM BASE_CARD)")},
        {"services in unknown categories",
         QStringLiteral("SELECT COUNT(*) FROM BASE_FW WHERE FLB NOT IN (SELECT BM FROM BASE_LB "
                        "WHERE FTYPE = 2)")},
        // A replaced or cancelled card's number lives on in its history only.
        {"card log rows of unknown cards",
         QStringLiteral(
             "SELECT COUNT(*) FROM KHCARD_LOG WHERE CARDNO NOT IN (SELECT CARDNO FROM BASE_KH) "
             "AND CARDNO NOT IN (SELECT DF_CARDNO FROM KHCARD_LOG WHERE KST = 2) "
             "AND CARDNO NOT IN (SELECT CARDNO FROM KHCARD_LOG WHERE KST = 3)")},
        {"settled slips whose payments do not add up",
         QStringLiteral("SELECT COUNT(*) FROM XS_DAN WHERE DSTATUS = '1002' AND "
                        "ABS(M_XJ + M_HY + M_XY + M_DJ + M_DX + M_MD - M_YS) > 0.005")},
        // Each line is brought to the fen before the slip adds them up.
        {"slips whose total differs from their lines",
         QStringLiteral("SELECT COUNT(*) FROM XS_DAN d WHERE ABS(d.M_HJ - (SELECT COALESCE(SUM("
                        "CASE WHEN c.CP_LB = '1001' AND c.JCXF <> '0' THEN 0 ELSE ROUND(CAST("
                        "c.CP_COU * c.CP_JG * c.CP_YH AS NUMERIC), 2) END), 0) "
                        "FROM XS_CPS c WHERE c.DNO = d.DNO)) > 0.01")},
        {"members with a negative balance",
         QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE KYE < 0")},
        {"members with negative points",
         QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE KJF < 0")},
        {"points ledger rows of unknown cards",
         QStringLiteral(
             "SELECT COUNT(*) FROM JF_LOG WHERE KH_CARDNO NOT IN (SELECT CARDNO FROM BASE_KH)")},
        {"gift exchanges of unknown gifts",
         QStringLiteral("SELECT COUNT(*) FROM JF_LOG WHERE LPCOU <> 0 AND LPID NOT IN "
                        "(SELECT ID FROM BASE_LP)")},
        {"gifts with negative stock", QStringLiteral("SELECT COUNT(*) FROM BASE_LP WHERE COU < 0")},
    };
    // EXPECT rather than ASSERT, so every rule is checked and each broken one is reported by its
    // description.
    for (const Orphans &c : checks)
        EXPECT_EQ(count(db, c.sql), 0) << c.what;
}
} // namespace

// The demo shop is what screenshots, demos and training run on.
TEST(DemoShop, BuildsAConsistentSalon)
{
    // A fresh, empty shop for this test alone. BuildDemoShop is given this shop's clock time,
    // while the date filters further down are fixed strings.
    test::TempShop shop;
    Database &db = shop.db();
    const Result<void> st = demo::BuildDemoShop(db, shop.clock().now());
    // Stops here so the counts below never run against a half-built shop.
    ASSERT_TRUE(st.ok()) << st.message.toStdString();

    // Only lower bounds here: the catalogue and member sizes may grow without breaking the test.
    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_FW")), 5);
    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_KH")), 5);
    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM XS_DAN WHERE DSTATUS = '1002'")), 0);
    // Points: gifts taken (one given back), cash paid out.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM JF_LOG WHERE LPCOU = 1")), 3);
    // Rows with neither a gift count nor a gift ID are the cash payouts mentioned above.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM JF_LOG WHERE LPCOU = 0 AND LPID = 0")),
              2);
    // The expected stock total is written as the difference 55 - 3, that is 52.
    EXPECT_EQ(count(db, QStringLiteral("SELECT SUM(COU) FROM BASE_LP")), 55 - 3);
    ExpectConsistentShop(db);
    // Cards printed ahead in one batch: anonymous, in use, no card log yet.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE CARDNO LIKE 'VIP%' "
                                       "AND KST = '1' AND KYE = 500")),
              10);
    // The batch cards have no log rows at all, which ExpectConsistentShop's card-log rule allows
    // because that rule only inspects log rows.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE CARDNO LIKE 'VIP%'")),
              0);

    // The deposits of the last days, with their sellers.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE KST = 4 AND "
                                       "MDATE >= '2026-12-08' AND SALE_MAN <> ''")),
              4);

    // The card history of the front desk: transfers (both rows), a loss, a
    // replacement and its activation, a renewal and a type change, each
    // leaving every member's balance what its history adds up to.
    struct Logged
    {
        // A KST value as written to KHCARD_LOG.
        int code;
        // The exact number of log rows with that code on or after the cutoff.
        int rows;
    };
    // Codes expected twice write two rows per operation. The streamed "code" tells which entry
    // failed, because the loop shares one expectation.
    for (const Logged &l :
         {Logged{8, 2}, Logged{9, 2}, Logged{2, 1}, Logged{7, 1}, Logged{11, 1}, Logged{10, 1}})
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE KST = %1 AND "
                                           "MDATE >= '2026-12-07'")
                                .arg(l.code)),
                  l.rows)
            << "code " << l.code;
    // At least two KST 6 log rows and at least one member with KST '2'. The large-shop checks
    // require these two counts to match.
    EXPECT_GE(count(db, QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE KST = 6")), 2);
    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE KST = '2'")), 0);
    // value(0) is used instead of [0] because the failure message is built even when the vector is
    // empty. QVector::value then returns a default-constructed entry, and expectedPoints falls
    // back to -1.
    const QVector<LedgerCheck> disagreeing = FindLedgerDisagreements(db);
    EXPECT_TRUE(disagreeing.isEmpty())
        << disagreeing.size() << " members, first " << disagreeing.value(0).cardNo.toStdString()
        << " points " << disagreeing.value(0).points << " logged "
        << disagreeing.value(0).expectedPoints.value_or(-1) << " balance "
        << disagreeing.value(0).balance.toString().toStdString() << " uses "
        << disagreeing.value(0).uses;

    // The second account logs in with the documented password.
    LoginService login(db);
    // The cashier login and password come from the demo code itself, so the documented credentials
    // and the stored hash cannot drift apart unnoticed.
    EXPECT_TRUE(login.verifyPassword(demo::DemoCashierLogin(), demo::DemoCashierPassword()));
}

TEST(DemoShop, RefusesAFolderThatAlreadyHoldsAShop)
{
    // CreateDemoShop is exercised only with a file-based shop.
    if (test::TempShop::onServer())
        GTEST_SKIP() << "the demo tool writes a SQLite file into the shop folder; the folder "
                        "of a shop on the server holds none to refuse";
    test::TempShop shop;
    // A separate Database that the test never opens. CreateDemoShop is pointed at the folder the
    // TempShop already occupies.
    Database other;
    const Result<void> st = demo::CreateDemoShop(shop.folder(), other, shop.clock().now());
    // Refusal must also leave the existing shop untouched: still no members.
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(count(shop.db(), QStringLiteral("SELECT COUNT(*) FROM BASE_KH")), 0);
}

namespace {

// The big shop at a size a test can afford: same generator, same rules.
demo::LargeShopPlan smallPlan()
{
    // The seed keeps its default, so every call yields the same plan and the seed test can change
    // just that one field.
    demo::LargeShopPlan plan;
    plan.members = 400;
    plan.slips = 3000;
    plan.lines = 9000;
    plan.services = 60;
    plan.products = 80;
    plan.employees = 20;
    // Three years matches the date-range rule in MembersHoldWhatTheirHistoryAddsUpTo.
    plan.years = 3;
    return plan;
}

} // namespace

TEST(LargeShop, BuildsWhatItsPlanAsksFor)
{
    // Nothing to trade but a larger catalogue and staff than smallPlan: shows that zero counts are
    // honoured and the other sizes are built independently.
    demo::LargeShopPlan catalogueOnly = smallPlan();
    catalogueOnly.members = 0;
    catalogueOnly.slips = 0;
    catalogueOnly.lines = 0;
    catalogueOnly.services = 250;
    catalogueOnly.employees = 120;
    struct Case
    {
        const char *name;
        demo::LargeShopPlan plan;
    } cases[] = {{"trading shop", smallPlan()}, {"catalogue and staff only", catalogueOnly}};
    for (const Case &c : cases) {
        // Tags every failure inside the loop with the case name.
        SCOPED_TRACE(c.name);
        // A new shop per case, so the table counts of the two plans never add up.
        test::TempShop shop;
        Database &db = shop.db();
        const Result<void> st = demo::BuildLargeShop(db, shop.clock().now(), c.plan);
        ASSERT_TRUE(st.ok()) << st.message.toStdString();
        // Each table must hold exactly the number the plan asked for, including zero.
        const struct
        {
            const char *table;
            int expected;
        } sizes[] = {
            {"BASE_KH", c.plan.members},  {"XS_DAN", c.plan.slips},
            {"XS_CPS", c.plan.lines},     {"BASE_FW", c.plan.services},
            {"BASE_CP", c.plan.products}, {"BASE_YG", c.plan.employees},
        };
        for (const auto &s : sizes)
            EXPECT_EQ(
                count(db,
                      QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(s.table))),
                s.expected)
                << s.table;
        // The cross-table rules must also hold when the member and slip tables are empty.
        ExpectConsistentShop(db);
        LoginService login(db);
        EXPECT_TRUE(login.verifyPassword(demo::DemoCashierLogin(), demo::DemoCashierPassword()));
    }
}

// Balances, points and counted uses must be what the card log and the slips
// add up to, or the reports and the cashier disagree on the big shop.
TEST(LargeShop, MembersHoldWhatTheirHistoryAddsUpTo)
{
    test::TempShop shop;
    Database &db = shop.db();
    // The checks below are meaningless on a partial build, so a failed build ends the test.
    ASSERT_TRUE(demo::BuildLargeShop(db, shop.clock().now(), smallPlan()).ok());

    // Every kind of history is there to be checked.
    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE KST = 4")), 0);
    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE KST = 11")), 0);
    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM XS_CPS WHERE JCXF = '1'")), 0);
    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM XS_DAN WHERE M_HY > 0")), 0);
    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_CARD WHERE LB = '1002'")), 0);
    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE KST = '0'")), 0);

    // The positive counts above make sure each kind of history exists, so none of these rules
    // passes merely because its rows are absent.
    struct Check
    {
        const char *what;
        QString sql;
    };
    // A balance must equal the KCK credits in the card log minus the M_HY card payments on the
    // member's slips, within half a fen; k.CARDNO <> '' keeps anonymous slips out. Points must
    // equal the card type's ZSJF, plus the whole part of SCK / CKJF for each KST 4 row, plus the
    // slips' X_JF. For example, SCK 250 with CKJF 100 adds 2 points.
    const Check checks[] = {
        {"balance other than credits minus card payments",
         QStringLiteral(
             "SELECT COUNT(*) FROM BASE_KH k WHERE ABS(k.KYE - (COALESCE((SELECT SUM(KCK) FROM "
             "KHCARD_LOG l WHERE l.CARDNO = k.CARDNO), 0) - COALESCE((SELECT SUM(M_HY) FROM XS_DAN "
             "d WHERE d.CARDNO = k.CARDNO AND k.CARDNO <> ''), 0))) > 0.005")},
        {"points other than issue points, deposit points and slip points",
         QStringLiteral(
             "SELECT COUNT(*) FROM BASE_KH k JOIN BASE_CARD c ON c.BM = k.HYCARD WHERE k.KJF <> "
             "c.ZSJF + COALESCE((SELECT SUM(%1) FROM KHCARD_LOG l "
             "WHERE l.CARDNO = k.CARDNO AND l.KST = 4), 0) + COALESCE((SELECT SUM(X_JF) FROM "
             "XS_DAN d WHERE d.CARDNO = k.CARDNO), 0)")
             .arg(wholePart(db, QStringLiteral("l.SCK / c.CKJF")))},
        {"remaining uses other than the counted items",
         QStringLiteral("SELECT COUNT(*) FROM BASE_KH k WHERE k.KYC <> COALESCE((SELECT SUM(YC) "
                        "FROM BASE_KH_JC j WHERE j.BM = k.BM), 0)")},
        {"counted items other than uses bought minus uses spent",
         QStringLiteral(
             "SELECT COUNT(*) FROM BASE_KH k WHERE k.KYC <> COALESCE((SELECT SUM(KCC) FROM "
             "KHCARD_LOG l WHERE l.CARDNO = k.CARDNO), 0) - COALESCE((SELECT SUM(c.CP_COU) FROM "
             "XS_CPS c JOIN XS_DAN d ON d.DNO = c.DNO WHERE d.CARDNO = k.CARDNO AND k.CARDNO <> "
             "'' AND c.JCXF = '1'), 0)")},
        {"lost cards without their log row, or the other way round",
         QStringLiteral("SELECT (SELECT COUNT(*) FROM BASE_KH WHERE KST = '2') - (SELECT COUNT(*) "
                        "FROM KHCARD_LOG WHERE KST = 6)")},
        {"member slips before the member registered",
         QStringLiteral("SELECT COUNT(*) FROM XS_DAN d JOIN BASE_KH k ON k.CARDNO = d.CARDNO "
                        "WHERE d.CARDNO <> '' AND d.RU_DATE < SUBSTR(k.MDATE, 1, 10)")},
        {"card log out of time order",
         QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG a JOIN KHCARD_LOG b ON b.ID = a.ID + 1 "
                        "WHERE b.MDATE < a.MDATE")},
        {"lines credited to someone not employed that day",
         QStringLiteral("SELECT COUNT(*) FROM XS_CPS c LEFT JOIN BASE_YG y ON y.BM = c.TC_MAN1 "
                        "WHERE y.ID IS NULL OR c.RU_DATE < y.YRDATE OR (y.YLDATE IS NOT NULL AND "
                        "c.RU_DATE >= y.YLDATE)")},
        {"lines dated apart from their slip",
         QStringLiteral("SELECT COUNT(*) FROM XS_CPS c JOIN XS_DAN d ON d.DNO = c.DNO WHERE "
                        "SUBSTR(c.RU_DATE, 1, 10) <> d.RU_DATE")},
        {"slips outside one to five lines",
         QStringLiteral("SELECT COUNT(*) FROM (SELECT COUNT(*) n FROM XS_CPS GROUP BY DNO) AS "
                        "slip WHERE n < 1 OR n > 5")},
        {"duplicate slip numbers",
         QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT DNO) FROM XS_DAN")},
        {"slips outside the three years up to yesterday",
         QStringLiteral("SELECT COUNT(*) FROM XS_DAN WHERE RU_DATE < '2023-12-11' OR RU_DATE >= "
                        "'2026-12-11'")},
        {"points that are not whole",
         QStringLiteral("SELECT COUNT(*) FROM XS_DAN WHERE X_JF <> ROUND(X_JF)")},
    };
    // The lost-card query returns a signed difference, so a surplus on either side fails. Log
    // order compares each row with the row whose ID is one higher. The LEFT JOIN makes a line
    // credited to an unknown TC_MAN1 count as a failure, and COUNT minus COUNT DISTINCT gives the
    // number of duplicated slip numbers.
    for (const Check &c : checks)
        EXPECT_EQ(count(db, c.sql), 0) << c.what;

    // Every amount is whole fen.
    const char *const money[][2] = {
        {"XS_DAN", "M_HJ"},   {"XS_DAN", "M_YS"},    {"XS_DAN", "M_XJ"},    {"XS_DAN", "M_HY"},
        {"XS_DAN", "M_XY"},   {"XS_DAN", "M_FWS"},   {"XS_CPS", "CP_JG"},   {"BASE_KH", "KYE"},
        {"BASE_KH", "XFSUM"}, {"KHCARD_LOG", "KCK"}, {"KHCARD_LOG", "KYE"}, {"BASE_FW", "FCB"},
        {"BASE_CP", "FJG"},   {"BASE_CP", "FCB"},    {"BASE_YG", "YJBGZ"},
    };
    for (const auto &m : money) {
        // Scaling to fen exposes any fraction below a fen. For example, 12.345 becomes 1234.5,
        // which is 0.5 away from its rounding and is counted, while 12.34 becomes 1234 and passes;
        // the 1e-6 tolerance absorbs floating-point noise.
        const QString sql =
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ABS(%2 * 100 - ROUND(%2 * 100)) > 1e-6")
                .arg(QString::fromLatin1(m[0]), QString::fromLatin1(m[1]));
        EXPECT_EQ(count(db, sql), 0) << m[0] << "." << m[1];
    }
}

TEST(LargeShop, NewSlipsAreNumberedOnFromTheGeneratedOnes)
{
    test::TempShop shop;
    Database &db = shop.db();
    ASSERT_TRUE(demo::BuildLargeShop(db, shop.clock().now(), smallPlan()).ok());
    // The slip with the highest ID is the last one generated, and its number is the one that
    // numbering must continue from.
    const Record last = db.row(QStringLiteral("SELECT DNO, RU_DATE FROM XS_DAN ORDER BY ID DESC"));
    // One minute after that slip, so the request falls after the generated history.
    const QDateTime later = DateTimeText::fromDb(last.value(QStringLiteral("RU_DATE"))).addSecs(60);
    Transaction tx(db);
    // Asks for the next sales number under the demo sales rule, inside the open transaction.
    const Result<QString> next = NextDocNo(db, demo::DemoSalesRule(), DocKind::Sales, later);
    ASSERT_TRUE(next.ok()) << next.message.toStdString();
    const QString dno = last.value(QStringLiteral("DNO")).toString();
    // The first ten characters must match, and the rest must be the next integer; for example, a
    // suffix of 0041 must be followed by 0042.
    EXPECT_EQ(next->left(10), dno.left(10));
    EXPECT_EQ(next->mid(10).toInt(), dno.mid(10).toInt() + 1);
}

// The benchmarks compare runs on shops built at different times: the same
// seed must give the same shop, another seed another one.
TEST(LargeShop, TheSeedDecidesTheShop)
{
    demo::LargeShopPlan other = smallPlan();
    // Only the seed differs, so any difference in the third shop comes from the seed alone.
    other.seed += 1;
    test::TempShop first, second, third;
    // Joins every member's identity and money columns, the slip totals and highest slip number,
    // and every line's service, seller and discount into one string. It is spelled for
    // first.db()'s engine and reused on the other two shops.
    const QString fingerprint =
        QStringLiteral("SELECT (SELECT %1 FROM BASE_KH) || "
                       "(SELECT SUM(M_HJ) || '/' || SUM(X_JF) || '/' || MAX(DNO) FROM XS_DAN) || "
                       "(SELECT %2 FROM XS_CPS)")
            .arg(joined(first.db(), QStringLiteral("CARDNO || NAME || TEL || KYE || KJF")),
                 joined(first.db(), QStringLiteral("BM || TC_MAN1 || CP_YH")));
    ASSERT_TRUE(demo::BuildLargeShop(first.db(), first.clock().now(), smallPlan()).ok());
    ASSERT_TRUE(demo::BuildLargeShop(second.db(), second.clock().now(), smallPlan()).ok());
    ASSERT_TRUE(demo::BuildLargeShop(third.db(), third.clock().now(), other).ok());
    const QString a = first.db().scalar(fingerprint).toString();
    // A non-empty fingerprint keeps the equality below from passing on two empty results.
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, second.db().scalar(fingerprint).toString());
    // A different seed must change at least one generated value somewhere in the fingerprint.
    EXPECT_NE(a, third.db().scalar(fingerprint).toString());
}
