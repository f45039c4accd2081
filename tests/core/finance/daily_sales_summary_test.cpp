#include "core/db/database.h"
#include "core/finance/daily_sales_summary.h"
#include "core/money/money.h"
#include "demo/demo_shop.h"
#include "support/csv_table.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kGolden = QStringLiteral(VELORA_GOLDEN_DIR "/daily_sales_summary.csv");

// Money columns as the grid shows them ("120.00"), the rest as CSV text.
QString reportCsv(const Table &t)
{
    const QStringList &money = DailySalesSummaryMoneyColumns();
    return test::WriteCsv(t, [&](int column, const QVariant &v) {
        if (money.contains(t.columnName(column)))
            return Money::fromDb(v).toString();
        return test::CsvCellText(v);
    });
}

// The demo shop as it stands on 11 December 2026, summed over 5 to 10
// December: every demo slip but today's.
QString demoReport()
{
    test::TempShop shop;
    const Result<void> st =
        demo::BuildDemoShop(shop.db(), QDateTime(QDate(2026, 12, 11), QTime(18, 0)));
    EXPECT_TRUE(st.ok()) << st.message.toStdString();
    return reportCsv(
        DailySalesSummary(shop.db(), ReportRange(QDate(2026, 12, 5), QDate(2026, 12, 10))));
}

// Runs the body with the process's time zone and default locale set, and
// puts both back.
class ZoneAndLocale
{
public:
    ZoneAndLocale(const char *tz, const QLocale &locale)
        : m_hadTz(qEnvironmentVariableIsSet("TZ")), m_tz(qgetenv("TZ")), m_locale(QLocale())
    {
        qputenv("TZ", tz);
        tzset();
        QLocale::setDefault(locale);
    }
    ~ZoneAndLocale()
    {
        if (m_hadTz)
            qputenv("TZ", m_tz);
        else
            qunsetenv("TZ");
        tzset();
        QLocale::setDefault(m_locale);
    }

private:
    bool m_hadTz;
    QByteArray m_tz;
    QLocale m_locale;
};

// A slip of the hand-made fixtures: only what the report reads.
void slip(Database &db, const QString &dno, const QString &when, const QString &state, int men,
          const QVariant &women, const QVariant &amount)
{
    db.insert(u"INSERT INTO XS_DAN (DNO, RU_DATE, DSTATUS, C_MK, C_WK, M_FWS, M_CPS, M_HJ, M_YH, "
              "M_YS, M_XJ, M_XY, M_HY, M_DJ, M_DX, M_MD) "
              "VALUES (?, ?, ?, ?, ?, ?, 0, ?, 0, ?, ?, 0, 0, 0, 0, 0)"_s,
              {dno, when, state, men, women, amount, amount, amount, amount});
}

} // namespace

// The figures of the demo shop, as checked in. After a deliberate change of
// the report or of the demo shop, regenerate the file with
// VELORA_UPDATE_GOLDEN=1 and review the difference.
TEST(DailySalesSummary, DemoShopMatchesTheGoldenFile)
{
    const QString actual = demoReport();
    if (qEnvironmentVariableIsSet("VELORA_UPDATE_GOLDEN")) {
        QFile out(kGolden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
    }
    QFile golden(kGolden);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << kGolden.toStdString();
    const QString expected = QString::fromUtf8(golden.readAll());
    const QString diff = test::CsvDifference(test::ReadCsv(expected), test::ReadCsv(actual));
    EXPECT_TRUE(diff.isEmpty()) << "the report differs from " << kGolden.toStdString() << ":\n"
                                << diff.toStdString();
}

// The same figures wherever the shop runs: the day of a slip and the range
// bounds come from the stored text, never from a local time. The zone with
// daylight saving starting at midnight on 9 December has no 00:00 that day.
TEST(DailySalesSummary, FiguresDoNotDependOnTimeZoneOrLocale)
{
    QString reference;
    {
        ZoneAndLocale plain("UTC0", QLocale::c());
        reference = demoReport();
    }
    const struct
    {
        const char *tz;
        QLocale locale;
        int offset; // seconds east of UTC on 11 December, proving the zone is in force
    } places[] = {
        {"AAA3BBB,J343/0,J365/0", QLocale(QLocale::German, QLocale::Germany), -2 * 3600},
        {"XXX-14", QLocale(QLocale::Arabic, QLocale::Egypt), 14 * 3600},
        {"NPT-5:45", QLocale(QLocale::Chinese, QLocale::China), 5 * 3600 + 45 * 60},
        {"HST10", QLocale(QLocale::French, QLocale::France), -10 * 3600},
    };
    for (const auto &p : places) {
        SCOPED_TRACE(p.tz);
        ZoneAndLocale here(p.tz, p.locale);
        EXPECT_EQ(QDateTime(QDate(2026, 12, 11), QTime(12, 0)).offsetFromUtc(), p.offset);
        const QString diff =
            test::CsvDifference(test::ReadCsv(reference), test::ReadCsv(demoReport()));
        EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    }
}

// The slip rule takes the first day through the last one, whether a slip
// holds its day alone or a date and time; nothing of the day after, and open
// slips never count.
TEST(DailySalesSummary, SlipRangeBoundsAndOpenSlips)
{
    test::TempShop shop;
    Database &db = shop.db();
    slip(db, u"S1"_s, u"2026-12-01 23:59:59"_s, u"1002"_s, 1, 0, 1.0);  // day before: out
    slip(db, u"S2"_s, u"2026-12-02 00:00:00"_s, u"1002"_s, 1, 0, 2.0);  // first moment: in
    slip(db, u"S3"_s, u"2026-12-03 23:59:59"_s, u"1002"_s, 0, 1, 4.0);  // last day: in
    slip(db, u"S4"_s, u"2026-12-03 12:00:00"_s, u"1001"_s, 1, 1, 8.0);  // open: out
    slip(db, u"S5"_s, u"2026-12-04 00:00:00"_s, u"1002"_s, 2, 1, 16.0); // midnight after: out
    slip(db, u"S6"_s, u"2026-12-04 00:00:01"_s, u"1002"_s, 1, 0, 32.0); // after: out
    slip(db, u"S7"_s, u"2026-12-02"_s, u"1002"_s, 1, 1, 64.0);          // first day alone: in
    slip(db, u"S8"_s, u"2026-12-04"_s, u"1002"_s, 0, 1, 128.0);         // day after alone: out

    const Table t = DailySalesSummary(db, ReportRange(QDate(2026, 12, 2), QDate(2026, 12, 3)));
    const QStringList expected = {
        u"消费日期,顾客人数,消费服务,购买产品,消费合计,优惠,应收,现金收入,银行卡收入,会员卡消费,"
        "代金券,积分抵现,免单"_s,
        u"2026-12-02,3,66.00,0.00,66.00,0.00,66.00,66.00,0.00,0.00,0.00,0.00,0.00"_s,
        u"2026-12-03,1,4.00,0.00,4.00,0.00,4.00,4.00,0.00,0.00,0.00,0.00,0.00"_s,
    };
    EXPECT_EQ(reportCsv(t), expected.join(u'\n') + u'\n');

    EXPECT_EQ(DailySalesSummary(db, ReportRange(QDate(2027, 1, 1), QDate(2027, 1, 31))).rowCount(),
              0);
}

// Sums are exact to the fen however many slips a day holds, and a missing
// guest count or amount counts as nothing.
TEST(DailySalesSummary, SumsAreExactAndNullsCountAsNothing)
{
    test::TempShop shop;
    Database &db = shop.db();
    for (int i = 0; i < 10; ++i)
        slip(db, u"A%1"_s.arg(i), u"2026-12-05 10:%1:00"_s.arg(i, 2, 10, QChar(u'0')), u"1002"_s, 1,
             QVariant(), 0.1);
    slip(db, u"B"_s, u"2026-12-05 11:00:00"_s, u"1002"_s, 0, 2, QVariant());

    const Table t = DailySalesSummary(db, ReportRange(QDate(2026, 12, 5), QDate(2026, 12, 5)));
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.value(0, u"顾客人数"_s).toLongLong(), 12);
    // Ten times 0.1 added as doubles would be 0.9999999999999999.
    EXPECT_EQ(Money::fromDb(t.value(0, u"消费合计"_s)), Money::fromYuan(1));
    EXPECT_EQ(t.value(0, u"消费合计"_s).toDouble(), 1.0);
    EXPECT_EQ(Money::fromDb(t.value(0, u"免单"_s)), Money());
}
