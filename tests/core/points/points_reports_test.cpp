// The four points reports over a small ledger, against their golden files.
#include "core/money/money.h"
#include "core/points/points_reports.h"
#include "support/csv_table.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Money columns as the grid shows them ("1.00"), the rest as CSV text.
QString reportCsv(PointsReport report, const Table &t)
{
    const QStringList money = PointsReportMoneyColumns(report);
    return test::WriteCsv(t, [&](int column, const QVariant &v) {
        if (money.contains(t.columnName(column)))
            return Money::fromDb(v).toString();
        return test::CsvCellText(v);
    });
}

QString golden(const QString &name)
{
    QFile f(QStringLiteral(VELORA_POINTS_GOLDEN_DIR "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return QString::fromUtf8(f.readAll());
}

void logRow(Database &db, const QString &when, const QString &code, const QString &name,
            const QString &card, int pointsAfter, int spent, int giftId, const QString &gift,
            int count, int cash, const QString &operatorName)
{
    db.insert(
        u"INSERT INTO JF_LOG (MDATE, KH_ID, KH_NAME, KH_CARDNO, KH_JF, DJF, LPID, LPNAME, "
        "LPCOU, FX, OPT_MAN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {when, code, name, card, pointsAfter, spent, giftId, gift, count, cash, operatorName});
}

} // namespace

// Over 2 and 3 December: the first moment of the first day counts, the
// last moment of the last day counts, the midnight after does not. Gifts of
// one name are one summary line, whichever gift number they had.
TEST(PointsReports, MatchTheirGoldenFiles)
{
    test::TempShop shop;
    Database &db = shop.db();
    const QString none;
    logRow(db, u"2026-12-01 23:59:59"_s, u"M1"_s, u"张三"_s, u"C001"_s, 200, 100, 1, u"洗发水"_s, 1,
           0, u"周静"_s);
    logRow(db, u"2026-12-02 00:00:00"_s, u"M1"_s, u"张三"_s, u"C001"_s, 100, 100, 1, u"洗发水"_s, 1,
           0, u"周静"_s);
    logRow(db, u"2026-12-02 10:15:00"_s, u"M2"_s, u"李四"_s, u"C002"_s, 480, 20, 0, none, 0, 1,
           u"周静"_s);
    logRow(db, u"2026-12-02 16:40:00"_s, u"M4"_s, u"赵六"_s, u"C004"_s, 0, 300, 2, u"发梳"_s, 1, 0,
           u"林丽"_s);
    logRow(db, u"2026-12-03 09:00:00"_s, u"M2"_s, u"李四"_s, u"C002"_s, 380, 100, 0, none, 0, 5,
           u"林丽"_s);
    logRow(db, u"2026-12-03 11:00:00"_s, u"M4"_s, u"赵六"_s, u"C004"_s, 500, 50, 5, u"洗发水"_s, 1,
           0, u"林丽"_s);
    logRow(db, u"2026-12-03 23:59:59"_s, u"M1"_s, u"张三"_s, u"C001"_s, 40, 60, 0, none, 0, 3,
           u"周静"_s);
    logRow(db, u"2026-12-04 00:00:00"_s, u"M1"_s, u"张三"_s, u"C001"_s, 0, 40, 3, u"发夹"_s, 1, 0,
           u"周静"_s);

    const ReportRange range(QDate(2026, 12, 2), QDate(2026, 12, 3));
    const struct
    {
        PointsReport report;
        const char *file;
        const char16_t *caption;
    } reports[] = {
        {PointsReport::GiftDetail, "gift_detail.csv", u"积分兑换商品明细表"},
        {PointsReport::CashDetail, "cash_detail.csv", u"兑换现金明细表"},
        {PointsReport::GiftSummary, "gift_summary.csv", u"积分兑换商品汇总表"},
        {PointsReport::CashSummary, "cash_summary.csv", u"兑换现金汇总表"},
    };
    for (const auto &r : reports) {
        SCOPED_TRACE(r.file);
        EXPECT_EQ(PointsReportCaption(r.report), QString::fromUtf16(r.caption));
        const Table t = PointsReportTable(db, r.report, range);
        EXPECT_EQ(t.columnNames(), PointsReportColumns(r.report));
        const QString diff = test::CsvDifference(test::ReadCsv(golden(QString::fromLatin1(r.file))),
                                                 test::ReadCsv(reportCsv(r.report, t)));
        EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
        // A range with no exchanges is an empty report, not an error.
        EXPECT_EQ(
            PointsReportTable(db, r.report, ReportRange(QDate(2027, 1, 1), QDate(2027, 1, 31)))
                .rowCount(),
            0);
    }
}
