// The member reports and the two enquiries: their figures over a small shop
// with ten days of card history, checked in as golden files, and the rules of
// their rows (whole days, both rows of a transfer, the current validity, the
// card number filter, the enquiry's conditions).
#include "core/accounts/consumer_enquiry.h"
#include "core/accounts/ledger_check.h"
#include "core/accounts/member_reports.h"
#include "core/money/money.h"
#include "core/money/rate.h"
#include "support/csv_table.h"
#include "support/member_history.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

const ReportRange kTenDays(QDate(2026, 12, 1), QDate(2026, 12, 10));

// Cells as the grid shows them: money with two decimals, rates without
// trailing zeros, the rest as CSV text.
QString reportCsv(const Table &t, const QVector<ReportColumn> &columns)
{
    return test::WriteCsv(t, [&](int column, const QVariant &v) {
        if (v.isNull() || column >= columns.size())
            return test::CsvCellText(v);
        switch (columns.at(column).kind) {
        case ReportColumn::Kind::Money:
            return Money::fromDb(v).toString();
        case ReportColumn::Kind::Rate:
            return Rate::fromDb(v).toString();
        default:
            return test::CsvCellText(v);
        }
    });
}

// Compares with the checked-in file; VELORA_UPDATE_GOLDEN=1 writes it anew
// (review the difference before committing it).
void expectGolden(const QString &name, const QString &actual)
{
    const QString path = QStringLiteral(VELORA_GOLDEN_DIR "/") + name;
    if (qEnvironmentVariableIsSet("VELORA_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
    }
    QFile golden(path);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString diff = test::CsvDifference(test::ReadCsv(QString::fromUtf8(golden.readAll())),
                                             test::ReadCsv(actual));
    EXPECT_TRUE(diff.isEmpty()) << name.toStdString() << " differs:\n" << diff.toStdString();
}

struct HistoryShop
{
    HistoryShop() { test::BuildMemberHistory(shop.db(), shop.clock()); }
    Database &db() { return shop.db(); }

    Table report(MemberReport r, const ReportRange &range = kTenDays, const QString &card = {})
    {
        return MemberReports::compute(db(), r, range, card);
    }
    QStringList column(const Table &t, const QString &title)
    {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.value(r, title).toString();
        return out;
    }

    test::TempShop shop;
};

const MemberReport kAll[] = {
    MemberReport::Issues,    MemberReport::Replacements,  MemberReport::Cancellations,
    MemberReport::Deposits,  MemberReport::Losses,        MemberReport::Activations,
    MemberReport::Transfers, MemberReport::TypeChanges,   MemberReport::Renewals,
    MemberReport::Balances,  MemberReport::PointsRanking,
};

} // namespace

// Every report over the ten days, column for column, as checked in. The
// history itself is sound: every balance follows from its log.
TEST(MemberReports, ReportsMatchTheGoldenFiles)
{
    HistoryShop s;
    EXPECT_TRUE(FindLedgerDisagreements(s.db()).isEmpty());
    for (MemberReport r : kAll) {
        SCOPED_TRACE(MemberReports::caption(r).toStdString());
        const Table t = s.report(r);
        QStringList titles;
        for (const ReportColumn &c : MemberReports::columns(r))
            titles << c.title;
        EXPECT_EQ(t.columnNames(), titles);
        expectGolden(u"member_report_%1.csv"_s.arg(int(r)),
                     reportCsv(t, MemberReports::columns(r)));
    }
}

// A day runs from 00:00:00 up to the next day's 00:00:00: the deposit at
// 23:59:59 belongs to its day, the one at midnight to the next.
TEST(MemberReports, DaysAreWhole)
{
    HistoryShop s;
    const auto times = [&](const QDate &from, const QDate &to) {
        return s.column(s.report(MemberReport::Deposits, ReportRange(from, to)),
                        u"会员卡存款时间"_s);
    };
    EXPECT_EQ(times(QDate(2026, 12, 3), QDate(2026, 12, 3)),
              QStringList({u"2026-12-03 11:00:00"_s, u"2026-12-03 23:59:59"_s}));
    EXPECT_EQ(times(QDate(2026, 12, 4), QDate(2026, 12, 4)),
              QStringList({u"2026-12-04 00:00:00"_s}));
    EXPECT_TRUE(times(QDate(2026, 12, 5), QDate(2026, 12, 10)).isEmpty());
    EXPECT_TRUE(times(QDate(2026, 12, 4), QDate(2026, 12, 3)).isEmpty());
}

// One transfer is two rows, one "转入" and one "转出", each naming the other card.
TEST(MemberReports, TransferReportListsBothRows)
{
    HistoryShop s;
    const Table t = s.report(MemberReport::Transfers);
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(s.column(t, u"会员卡号"_s), QStringList({u"8002"_s, u"8001"_s}));
    EXPECT_EQ(s.column(t, u"转账类型"_s), QStringList({u"转入"_s, u"转出"_s}));
    EXPECT_EQ(s.column(t, u"对方卡号"_s), QStringList({u"8001"_s, u"8002"_s}));
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(Money::fromDb(t.value(r, u"转账金额"_s)), Money::fromYuan(300));
}

// "续期月" is the member's validity as it stands now: the second renewal
// changes what the first row shows.
TEST(MemberReports, RenewalReportShowsTheCurrentValidity)
{
    HistoryShop s;
    Table t = s.report(MemberReport::Renewals);
    EXPECT_EQ(s.column(t, u"会员卡续期开始时间"_s),
              QStringList({u"2026-12-08 10:00:00"_s, u"2026-12-09 12:00:00"_s}));
    EXPECT_EQ(s.column(t, u"续期月"_s), QStringList({u"24"_s, u"24"_s}));
    s.db().exec(u"UPDATE BASE_KH SET VM = '36' WHERE CARDNO = '8001'"_s);
    t = s.report(MemberReport::Renewals);
    EXPECT_EQ(s.column(t, u"续期月"_s), QStringList({u"36"_s, u"36"_s}));
    // Ranged by the opening date the row carries, not by when it was written.
    EXPECT_EQ(s.report(MemberReport::Renewals, ReportRange(QDate(2026, 12, 8), QDate(2026, 12, 8)))
                  .rowCount(),
              1);
}

// Reports 1 and 4 take the card number as a part to look for; empty lists all.
TEST(MemberReports, CardNumberFilter)
{
    HistoryShop s;
    struct Case
    {
        MemberReport report;
        QString typed;
        QStringList cards;
    };
    const Case cases[] = {
        {MemberReport::Issues, {}, {u"8001"_s, u"8002"_s, u"8003"_s, u"8004"_s}},
        {MemberReport::Issues, u"  "_s, {u"8001"_s, u"8002"_s, u"8003"_s, u"8004"_s}},
        {MemberReport::Issues, u"02"_s, {u"8002"_s}},
        {MemberReport::Issues, u" 8003 "_s, {u"8003"_s}},
        {MemberReport::Issues, u"%"_s, {}},
        {MemberReport::Deposits, u"8001"_s, {u"8001"_s, u"8001"_s}},
        {MemberReport::Deposits, {}, {u"8001"_s, u"8002"_s, u"8001"_s}},
        // The others ignore it.
        {MemberReport::Losses, u"9999"_s, {u"8003"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(s.column(s.report(c.report, kTenDays, c.typed), u"会员卡号"_s), c.cards);
    }
    EXPECT_TRUE(MemberReports::takesCardNo(MemberReport::Issues));
    EXPECT_TRUE(MemberReports::takesCardNo(MemberReport::Deposits));
    EXPECT_FALSE(MemberReports::takesCardNo(MemberReport::Transfers));
}

// The two lists hold every card holder whatever the dates, not customers
// without a card; the ranking puts the most points first.
TEST(MemberReports, MemberListsIgnoreTheRange)
{
    HistoryShop s;
    const ReportRange long_ago(QDate(2000, 1, 1), QDate(2000, 1, 2));
    EXPECT_EQ(s.column(s.report(MemberReport::Balances, long_ago), u"会员卡号"_s),
              QStringList({u"8001"_s, u"8002"_s, u"8013"_s}));
    s.db().exec(u"UPDATE BASE_KH SET KJF = 500 WHERE CARDNO = '8013'"_s);
    EXPECT_EQ(s.column(s.report(MemberReport::PointsRanking, long_ago), u"会员卡号"_s),
              QStringList({u"8013"_s, u"8001"_s, u"8002"_s}));
    EXPECT_FALSE(MemberReports::takesDates(MemberReport::Balances));
    EXPECT_FALSE(MemberReports::takesDates(MemberReport::PointsRanking));
    EXPECT_TRUE(MemberReports::takesDates(MemberReport::Renewals));
}

// The consumption enquiry and the counted-item enquiry, as checked in.
TEST(ConsumerEnquiry, MatchesTheGoldenFiles)
{
    HistoryShop s;
    ConsumerEnquiry enquiry(s.db());
    const ReportRange day(QDate(2026, 12, 10), QDate(2026, 12, 10));
    const Result<Table> slips = enquiry.slips(ConsumerEnquiry::Item::CardNo, u"80"_s, day);
    ASSERT_TRUE(slips.ok()) << slips.message.toStdString();
    expectGolden(u"consumer_slips.csv"_s, reportCsv(*slips, ConsumerEnquiry::slipColumns()));
    expectGolden(
        u"consumer_service_lines.csv"_s,
        reportCsv(enquiry.serviceLines(u"XS20261210001"_s), ConsumerEnquiry::serviceLineColumns()));
    expectGolden(
        u"consumer_product_lines.csv"_s,
        reportCsv(enquiry.productLines(u"XS20261210001"_s), ConsumerEnquiry::productLineColumns()));
    expectGolden(u"counted_items.csv"_s, reportCsv(MemberReports::countedItems(s.db(), u"3"_s),
                                                   MemberReports::countedItemColumns()));
    // A service paid from counted uses costs nothing on the slip.
    const Table counted = enquiry.serviceLines(u"XS20261210003"_s);
    ASSERT_EQ(counted.rowCount(), 1);
    EXPECT_EQ(Money::fromDb(counted.value(0, u"合计(元)"_s)), Money());
}

// What each choice asks for and finds; only "散客" goes without a value.
TEST(ConsumerEnquiry, ConditionsAndDays)
{
    HistoryShop s;
    ConsumerEnquiry enquiry(s.db());
    const ReportRange day(QDate(2026, 12, 10), QDate(2026, 12, 10));
    using Item = ConsumerEnquiry::Item;
    struct Case
    {
        const char *what;
        std::optional<Item> item;
        QString value;
        ReportRange range;
        QString refusal;
        QStringList slips;
    };
    const Case cases[] = {
        {"nothing chosen", std::nullopt, u"王"_s, day, u"查询条件为空"_s, {}},
        {"name without value", Item::CustomerName, u"  "_s, day, u"查询条件为空"_s, {}},
        {"walk-in needs no value", Item::WalkIn, {}, day, {}, {u"XS20261210002"_s}},
        {"walk-in ignores a value", Item::WalkIn, u"王"_s, day, {}, {u"XS20261210002"_s}},
        {"name", Item::CustomerName, u"王"_s, day, {}, {u"XS20261210001"_s}},
        {"phone", Item::Phone, u"8001"_s, day, {}, {u"XS20261210001"_s}},
        {"slip number", Item::SlipNo, u"1210003"_s, day, {}, {u"XS20261210003"_s}},
        {"hand number",
         Item::HandNo,
         u"s-00"_s,
         day,
         {},
         {u"XS20261210001"_s, u"XS20261210002"_s, u"XS20261210003"_s}},
        {"wildcard is a character", Item::SlipNo, u"_"_s, day, {}, {}},
        {"day before",
         Item::SlipNo,
         u"XS"_s,
         ReportRange(QDate(2026, 12, 9), QDate(2026, 12, 9)),
         {},
         {}},
        {"day after",
         Item::SlipNo,
         u"XS"_s,
         ReportRange(QDate(2026, 12, 11), QDate(2026, 12, 11)),
         {},
         {}},
        {"open and settled",
         Item::SlipNo,
         u"XS"_s,
         ReportRange(QDate(2026, 12, 1), QDate(2026, 12, 10)),
         {},
         {u"XS20261210001"_s, u"XS20261210002"_s, u"XS20261210003"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Result<Table> r = enquiry.slips(c.item, c.value, c.range);
        EXPECT_EQ(r.message, c.refusal);
        if (!r.ok())
            continue;
        EXPECT_EQ(s.column(*r, u"DNO"_s), c.slips);
    }
    EXPECT_EQ(ConsumerEnquiry::items().size(), 6);
    EXPECT_EQ(ConsumerEnquiry::items().at(4).name, u"散客"_s);
}
