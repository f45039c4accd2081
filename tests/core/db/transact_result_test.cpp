#include "core/db/sql_dialect.h"
#include "core/db/transact_result.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

#include <climits>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

// An operation's body through TransactResult: what it wrote is kept only when
// it went through, a refusal is never tried again, a busy database is, and
// inside another operation a busy database runs that whole operation again.
TEST(TransactResult, CommitsRefusesAndRunsBusyOperationsAgain)
{
    constexpr int kAlways = INT_MAX;
    constexpr int kTries = Database::kBusyAttempts;
    struct Case
    {
        const char *what;
        bool nested;   // the body is a step of an outer operation
        int busyTries; // tries that find the database busy after writing
        bool refuses;  // the body refuses after writing
        QString error; // a failure that is not busy, after writing
        bool ok;
        QString message; // the refusal shown
        int runs;
        int rows; // kept in the end, the outer operation's included
    };
    const QString busy = Database::busyMessage();
    const QString taken = u"编码重复，请重新录入编码"_s;
    const Case cases[] = {
        {"goes through", false, 0, false, {}, true, {}, 1, 1},
        {"refuses after writing", false, 0, true, {}, false, taken, 1, 0},
        {"busy twice, then goes through", false, 2, false, {}, true, {}, 3, 1},
        {"always busy", false, kAlways, false, {}, false, busy, kTries, 0},
        {"fails otherwise", false, 0, false, u"disk I/O error"_s, false,
         u"保存失败：disk I/O error"_s, 1, 0},
        {"inside an operation, goes through", true, 0, false, {}, true, {}, 1, 2},
        {"inside an operation, busy once", true, 1, false, {}, true, {}, 2, 2},
        {"inside an operation, refuses", true, 0, true, {}, false, taken, 1, 0},
        {"inside an operation, always busy", true, kAlways, false, {}, false, busy, kTries, 0},
        {"inside an operation, fails otherwise", true, 0, false, u"disk I/O error"_s, false,
         u"删除失败：disk I/O error"_s, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::TempShop shop;
        Database &db = shop.db();
        db.exec(SqlDialect::tableDefinition(
            db.engine(), u"CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, V TEXT)"_s));

        int runs = 0;
        auto body = [&]() -> Result<int> {
            db.insert(u"INSERT INTO T (V) VALUES ('inner')"_s);
            ++runs;
            if (runs <= c.busyTries)
                throw DbError(u"database is locked"_s, true);
            if (!c.error.isEmpty())
                throw DbError(c.error);
            if (c.refuses)
                return Result<int>::notice(taken, u"BM"_s);
            return Result<int>::success(runs);
        };
        Result<int> out = Result<int>::refuse(u"not run"_s);
        if (c.nested) {
            out = TransactResult(db, u"保存失败：%1"_s, [&] {
                db.insert(u"INSERT INTO T (V) VALUES ('outer')"_s);
                return TransactResult(db, u"删除失败：%1"_s, body);
            });
        } else {
            out = TransactResult(db, u"保存失败：%1"_s, body);
        }

        EXPECT_EQ(out.ok(), c.ok) << out.message.toStdString();
        if (c.ok) {
            EXPECT_EQ(out.value, runs) << "the value of the run that went through";
        } else {
            EXPECT_EQ(out.message, c.message);
            EXPECT_EQ(out.isNotice(), c.refuses);
            EXPECT_EQ(out.field, c.refuses ? u"BM"_s : QString());
        }
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM T"_s).toInt(), c.rows);
        EXPECT_EQ(db.transactionDepth(), 0);
    }
}
