#include "core/db/database.h"
#include "core/shell/login_service.h"
#include "demo/demo_shop.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;

namespace {
int count(Database &db, const QString &sql)
{
    return db.scalar(sql).toInt();
}
} // namespace

// The demo shop is what screenshots, demos and training run on: its rows must
// hang together the way the program's own operations would leave them.
TEST(DemoShop, BuildsAConsistentSalon)
{
    test::TempShop shop;
    Database &db = shop.db();
    const Result<void> st = demo::BuildDemoShop(db, shop.clock().now());
    ASSERT_TRUE(st.ok()) << st.message.toStdString();

    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_FW")), 5);
    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM BASE_KH")), 5);
    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM XS_DAN WHERE DSTATUS = '1002'")), 0);

    struct Orphans
    {
        const char *what;
        QString sql;
    };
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
        {"card log rows of unknown cards",
         QStringLiteral(
             "SELECT COUNT(*) FROM KHCARD_LOG WHERE CARDNO NOT IN (SELECT CARDNO FROM BASE_KH)")},
        {"settled slips whose payments do not add up",
         QStringLiteral("SELECT COUNT(*) FROM XS_DAN WHERE DSTATUS = '1002' AND "
                        "ABS(M_XJ + M_HY + M_XY + M_DJ + M_DX + M_MD - M_YS) > 0.005")},
        {"slips whose total differs from their lines",
         QStringLiteral("SELECT COUNT(*) FROM XS_DAN d WHERE ABS(d.M_HJ - (SELECT IFNULL(SUM("
                        "CASE WHEN c.CP_LB = '1001' AND c.JCXF <> '0' THEN 0 ELSE c.CP_COU * "
                        "c.CP_JG * c.CP_YH END), 0) "
                        "FROM XS_CPS c WHERE c.DNO = d.DNO)) > 0.01")},
        {"members with a negative balance",
         QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE KYE < 0")},
    };
    for (const Orphans &c : checks)
        EXPECT_EQ(count(db, c.sql), 0) << c.what;

    // The second account logs in with the documented password.
    LoginService login(db);
    EXPECT_TRUE(login.verifyPassword(demo::DemoCashierLogin(), demo::DemoCashierPassword()));
}

TEST(DemoShop, RefusesAFolderThatAlreadyHoldsAShop)
{
    test::TempShop shop;
    Database other;
    const Result<void> st = demo::CreateDemoShop(shop.folder(), other, shop.clock().now());
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(count(shop.db(), QStringLiteral("SELECT COUNT(*) FROM BASE_KH")), 0);
}
