#include "core/money/line_totals.h"
#include "core/money/money.h"
#include "core/money/points.h"
#include "core/money/rate.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <stdexcept>
#include <type_traits>

using namespace Qt::Literals::StringLiterals;

using namespace velora;

namespace {

Money fen(qint64 f)
{
    return Money::fromFen(f);
}

Rate micros(qint64 m)
{
    return Rate::fromMicros(m);
}

// Each row computes, through the public API, the figure in fen or points that
// floating point gets wrong.
struct Trap
{
    const char *name;
    qint64 (*actual)();
    qint64 expected;
};

const Trap kTraps[] = {
    {"0.1 + 0.2 read from the database is 0.30",
     [] { return (Money::fromDb(0.1) + Money::fromDb(0.2)).fen(); }, 30},
    {"0.30000000000000004 stored is 0.30", [] { return Money::fromDb(0.1 + 0.2).fen(); }, 30},
    {"100 - 1000 x 0.10 is exactly zero",
     [] { return (Money::fromYuan(100) - fen(10).times(1000)).fen(); }, 0},
    {"0.29 x rate 100 is 29.00",
     [] { return fen(29).times(micros(100'000'000), Rounding::HalfUp).fen(); }, 2900},
    {"0.29 x rate 100 truncated is still 29.00",
     [] { return fen(29).times(micros(100'000'000), Rounding::TowardZero).fen(); }, 2900},
    {"0.29 yuan at 10000 % earns 29 points, not 28",
     [] { return PointsEarned(fen(29), micros(10'000'000'000)); }, 29},
    {"200 yuan at 1.5 % earns 3 points", [] { return PointsEarned(fen(20000), micros(1'500'000)); },
     3},
    {"9.99 yuan at 10 % earns no point", [] { return PointsEarned(fen(999), micros(10'000'000)); },
     0},
    {"a refund of 0.29 yuan at 10000 % takes back 29 points",
     [] { return PointsEarned(fen(-29), micros(10'000'000'000)); }, -29},
    {"28.9999996 stored gives 29 points at one per yuan",
     [] { return PointsPerUnit(Money::fromDb(28.9999996), Money::fromYuan(1)); }, 29},
    {"one point per 10 yuan: 99.99 gives 9",
     [] { return PointsPerUnit(fen(9999), Money::fromYuan(10)); }, 9},
    {"one point per 0 yuan is switched off", [] { return PointsPerUnit(fen(9999), Money()); }, 0},
    {"spending left after points keeps the part below the unit",
     [] { return fen(9999).remainderAfter(Money::fromYuan(10)).fen(); }, 999},
    {"a negative balance left after points keeps its sign",
     [] { return fen(-250).remainderAfter(Money::fromYuan(1)).fen(); }, -50},
    {"2/3 factor 0.666667 on 100.00 is 66.67",
     [] { return Money::fromYuan(100).times(micros(666'667), Rounding::HalfUp).fen(); }, 6667},
    {"1.005 stored rounds half up to 1.01", [] { return Money::fromDb(1.005).fen(); }, 101},
    {"-1.005 stored rounds away from zero to -1.01", [] { return Money::fromDb(-1.005).fen(); },
     -101},
    {"0.125 stored is 0.13", [] { return Money::fromDb(0.125).fen(); }, 13},
    {"0.125 stored x rate 1 stays 0.13",
     [] { return Money::fromDb(0.125).times(Rate::one(), Rounding::HalfUp).fen(); }, 13},
    {"0.05 x 0.5 lands on 0.025 and rounds to 0.03",
     [] { return fen(5).times(micros(500'000), Rounding::HalfUp).fen(); }, 3},
    {"-0.05 x 0.5 lands on -0.025 and rounds to -0.03",
     [] { return fen(-5).times(micros(500'000), Rounding::HalfUp).fen(); }, -3},
    {"0.05 x 0.5 truncated is 0.02",
     [] { return fen(5).times(micros(500'000), Rounding::TowardZero).fen(); }, 2},
    {"-0.05 x 0.5 truncated is -0.02",
     [] { return fen(-5).times(micros(500'000), Rounding::TowardZero).fen(); }, -2},
    {"0.29 x 0.099999 truncated is 0.02, not 0.03",
     [] { return fen(29).times(micros(99'999), Rounding::TowardZero).fen(); }, 2},
    {"a refund cancels its sale: -12.34 + 12.34",
     [] { return (Money::fromDb(-12.34) + Money::fromDb(12.34)).fen(); }, 0},
    {"a refund of 0.10 at 0.85 is -0.09 (half away from zero)",
     [] { return fen(-10).times(micros(850'000), Rounding::HalfUp).fen(); }, -9},
    {"a refund of 12.34 at 0.85 is -10.49",
     [] { return SalesLineTotal(-1, fen(1234), micros(850'000)).fen(); }, -1049},
    {"524288.07 survives toDb and fromDb", [] { return Money::fromDb(fen(52428807).toDb()).fen(); },
     52428807},
    {"524288.07 written is the double 524288.07",
     [] { return qint64(fen(52428807).toDb().toDouble() == 524288.07); }, 1},
    {"524288.07 x quantity 1 at factor 1 is exact",
     [] { return SalesLineTotal(1, fen(52428807), Rate::one()).fen(); }, 52428807},
    {"38.80 x 3 at 0.85 is 98.94",
     [] { return SalesLineTotal(3, fen(3880), micros(850'000)).fen(); }, 9894},
    {"38.85 x 3 at 0.85 rounds once: 99.07, not 3 x 33.02",
     [] { return SalesLineTotal(3, fen(3885), micros(850'000)).fen(); }, 9907},
    {"a service line paid from counted uses totals zero",
     [] { return ServiceLineTotal(2, fen(5000), Rate::one(), u"1"_s).fen(); }, 0},
    {"a service line with an empty flag totals zero",
     [] { return ServiceLineTotal(2, fen(5000), Rate::one(), QString()).fen(); }, 0},
    {"19.90 x 3 at 0.8 is 47.76",
     [] { return SalesLineTotal(3, fen(1990), micros(800'000)).fen(); }, 4776},
    {"a service line paid in money is a sales line",
     [] { return ServiceLineTotal(3, fen(3885), micros(850'000), u"0"_s).fen(); }, 9907},
    {"a stock line is quantity x price", [] { return StockLineTotal(7, fen(1999)).fen(); }, 13993},
    {"NULL amount reads as zero", [] { return Money::fromDb(QVariant()).fen(); }, 0},
    {"empty text amount reads as zero", [] { return Money::fromDb(QString()).fen(); }, 0},
    {"an integer column holds yuan, not fen", [] { return Money::fromDb(QVariant(5)).fen(); }, 500},
    {"a 64-bit integer column holds yuan",
     [] { return Money::fromDb(QVariant(qlonglong(-7))).fen(); }, -700},
    {"a decimal text column is read exactly", [] { return Money::fromDb(u"12.345"_s).fen(); },
     1235},
    {"NaN reads as zero",
     [] { return Money::fromDb(std::numeric_limits<double>::quiet_NaN()).fen(); }, 0},
    {"infinity reads as zero",
     [] { return Money::fromDb(-std::numeric_limits<double>::infinity()).fen(); }, 0},
    {"an amount beyond any till reads as zero", [] { return Money::fromDb(1e300).fen(); }, 0},
    {"3e-05 stored is below half a fen", [] { return Money::fromDb(3e-05).fen(); }, 0},
    {"Money carried in a QVariant keeps its value",
     [] { return QVariant::fromValue(fen(-4321)).value<Money>().fen(); }, -4321},
};

} // namespace

TEST(Money, ClassicTraps)
{
    for (const Trap &t : kTraps)
        EXPECT_EQ(t.actual(), t.expected) << t.name;
}

// Many lines summed through the types must equal the same lines summed by
// hand with plain integers, refunds and half-fen landings included.
TEST(Money, ThousandLinesSumLikeIntegerArithmetic)
{
    std::mt19937_64 random(20240607);
    const qint64 factors[] = {1'000'000, 850'000, 500'000, 666'667, 950'000, 125'000, 0};
    Money total;
    qint64 handTotal = 0;
    for (int i = 0; i < 1000; ++i) {
        const qint64 priceFen = qint64(random() % 200'000);
        qint64 quantity = qint64(random() % 20) + 1;
        if (random() % 10 == 0)
            quantity = -quantity;
        const qint64 factorMicros =
            i % 2 ? factors[random() % std::size(factors)] : qint64(random() % 1'500'001);

        total += SalesLineTotal(quantity, fen(priceFen), micros(factorMicros));

        const qint64 product = quantity * priceFen * factorMicros;
        const qint64 magnitude = (product < 0 ? -product : product) + 500'000;
        handTotal += (product < 0 ? -1 : 1) * (magnitude / 1'000'000);
    }
    EXPECT_EQ(total.fen(), handTotal);
}

TEST(Money, MisuseThrows)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    EXPECT_THROW(fen(max) + fen(1), std::overflow_error);
    EXPECT_THROW(fen(min) - fen(1), std::overflow_error);
    EXPECT_THROW(-fen(min), std::overflow_error);
    EXPECT_THROW(fen(min).abs(), std::overflow_error);
    EXPECT_THROW(fen(max / 2).times(3), std::overflow_error);
    EXPECT_THROW(Money::fromYuan(max / 10), std::overflow_error);
    EXPECT_THROW(fen(max).times(micros(2'000'000), Rounding::HalfUp), std::overflow_error);
    EXPECT_THROW(fen(100).wholeUnits(Money()), std::invalid_argument);
    EXPECT_THROW(fen(100).wholeUnits(fen(-1)), std::invalid_argument);
    // A product beyond 64 bits before scaling back is still exact: 1e13 fen at a
    // rate of 100000.
    EXPECT_EQ(fen(10'000'000'000'000).times(micros(100'000'000'000), Rounding::HalfUp).fen(),
              qint64(1'000'000'000'000'000'000));
}

TEST(Money, ParseAndFormat)
{
    struct Accepted
    {
        QString text;
        qint64 fen;
    };
    const Accepted accepted[] = {
        {u"1234.5"_s, 123450},
        {u"  12  "_s, 1200},
        {u"\u300012\u3000"_s, 1200},
        {u"-0.05"_s, -5},
        {u"+3"_s, 300},
        {u"￥12.00"_s, 1200},
        {u"¥12"_s, 1200},
        {u"-￥12.00"_s, -1200},
        {u"￥-12.00"_s, -1200},
        {u"1,234.56"_s, 123456},
        {u"-￥12,345,678.9"_s, -1234567890},
        {u"0.125"_s, 13},
        {u"-0.125"_s, -13},
        {u"1.0049999999"_s, 100},
        {u"0.004"_s, 0},
        {u"-0.004"_s, 0},
        {u".5"_s, 50},
        {u"5."_s, 500},
        {u"007"_s, 700},
        {u"90000000000000"_s, 9'000'000'000'000'000},
        {u"-90000000000000.00"_s, -9'000'000'000'000'000},
    };
    for (const Accepted &c : accepted) {
        const std::optional<Money> m = Money::parse(c.text);
        ASSERT_TRUE(m.has_value()) << c.text.toStdString();
        EXPECT_EQ(m->fen(), c.fen) << c.text.toStdString();
    }

    const QString refused[] = {
        u""_s,
        u"   "_s,
        u"-"_s,
        u"￥"_s,
        u"."_s,
        u"abc"_s,
        u"12a"_s,
        u"1.2.3"_s,
        u"1e5"_s,
        u"NaN"_s,
        u"inf"_s,
        u"--1"_s,
        u"+-1"_s,
        u"-￥-1"_s,
        u"￥￥1"_s,
        u"1,5"_s,
        u"12,34.5"_s,
        u",123"_s,
        u"1,234,"_s,
        u"1234,567"_s,
        u"1.234,5"_s,
        u"1 234"_s,
        u"￥ 12"_s,
        u"12￥"_s,
        u"0x10"_s,
        u"１２"_s,
        u"$12"_s,
        u"90000000000000.01"_s,
        u"99999999999999999999999"_s,
    };
    for (const QString &text : refused)
        EXPECT_FALSE(Money::parse(text).has_value()) << text.toStdString();

    struct Shown
    {
        qint64 fen;
        QString plain;
        QString display;
        QString noDecimals;
        QString oneDecimal;
        QString threeDecimals;
        QString shortest;
    };
    const Shown shown[] = {
        {123450, u"1234.50"_s, u"￥1234.50"_s, u"1235"_s, u"1234.5"_s, u"1234.500"_s, u"1234.5"_s},
        {123456, u"1234.56"_s, u"￥1234.56"_s, u"1235"_s, u"1234.6"_s, u"1234.560"_s, u"1234.56"_s},
        {-5, u"-0.05"_s, u"-￥0.05"_s, u"0"_s, u"-0.1"_s, u"-0.050"_s, u"-0.05"_s},
        {0, u"0.00"_s, u"￥0.00"_s, u"0"_s, u"0.0"_s, u"0.000"_s, u"0"_s},
        {-1200, u"-12.00"_s, u"-￥12.00"_s, u"-12"_s, u"-12.0"_s, u"-12.000"_s, u"-12"_s},
        {-250, u"-2.50"_s, u"-￥2.50"_s, u"-3"_s, u"-2.5"_s, u"-2.500"_s, u"-2.5"_s},
        {-49, u"-0.49"_s, u"-￥0.49"_s, u"0"_s, u"-0.5"_s, u"-0.490"_s, u"-0.49"_s},
        {100000, u"1000.00"_s, u"￥1000.00"_s, u"1000"_s, u"1000.0"_s, u"1000.000"_s, u"1000"_s},
        {std::numeric_limits<qint64>::min(), u"-92233720368547758.08"_s,
         u"-￥92233720368547758.08"_s, u"-92233720368547758"_s, u"-92233720368547758.1"_s,
         u"-92233720368547758.080"_s, u"-92233720368547758.08"_s},
    };
    for (const Shown &s : shown) {
        const Money m = fen(s.fen);
        EXPECT_EQ(m.toString(), s.plain);
        EXPECT_EQ(m.toDisplay(), s.display);
        EXPECT_EQ(m.toPlain(0), s.noDecimals);
        EXPECT_EQ(m.toPlain(1), s.oneDecimal);
        EXPECT_EQ(m.toPlain(2), s.plain);
        EXPECT_EQ(m.toPlain(3), s.threeDecimals);
        EXPECT_EQ(m.toShortest(), s.shortest);
        // What is shown can be typed back.
        if (s.fen >= -9'000'000'000'000'000) {
            EXPECT_EQ(Money::parse(m.toString()), m) << s.plain.toStdString();
            EXPECT_EQ(Money::parse(m.toDisplay()), m) << s.display.toStdString();
        }
    }
}

TEST(Rate, ParseFormatAndDatabase)
{
    struct Typed
    {
        QString text;
        qint64 micros;
        QString shown;
    };
    const Typed typed[] = {
        {u"0.85"_s, 850'000, u"0.85"_s},
        {u"1"_s, 1'000'000, u"1"_s},
        {u"1.000000"_s, 1'000'000, u"1"_s},
        {u"8.5"_s, 8'500'000, u"8.5"_s},
        {u" 0.666667 "_s, 666'667, u"0.666667"_s},
        {u"0.6666665"_s, 666'667, u"0.666667"_s},
        {u"0.66666649"_s, 666'666, u"0.666666"_s},
        {u"-0.5"_s, -500'000, u"-0.5"_s},
        {u"+2"_s, 2'000'000, u"2"_s},
        {u"10000"_s, 10'000'000'000, u"10000"_s},
        {u"0"_s, 0, u"0"_s},
        {u"0.0000004"_s, 0, u"0"_s},
    };
    for (const Typed &t : typed) {
        const std::optional<Rate> r = Rate::parse(t.text);
        ASSERT_TRUE(r.has_value()) << t.text.toStdString();
        EXPECT_EQ(r->micros(), t.micros) << t.text.toStdString();
        EXPECT_EQ(r->toString(), t.shown);
        EXPECT_EQ(Rate::parse(r->toString()), r);
    }
    const QString refused[] = {u""_s,    u"-"_s,   u"1,5"_s,   u"1,000"_s, u"1e2"_s,
                               u"￥1"_s, u"abc"_s, u"1.2.3"_s, u"--1"_s,   u"0.8 5"_s};
    for (const QString &text : refused)
        EXPECT_FALSE(Rate::parse(text).has_value()) << text.toStdString();

    struct Stored
    {
        const char *name;
        QVariant value;
        qint64 micros;
    };
    const Stored stored[] = {
        {"a discount factor", QVariant(0.85), 850'000},
        {"0.1 + 0.2", QVariant(0.1 + 0.2), 300'000},
        {"two thirds as computed", QVariant(2.0 / 3.0), 666'667},
        {"half a micro rounds up", QVariant(0.0000005), 1},
        {"an integer column", QVariant(10), 10'000'000},
        {"NULL", QVariant(), 0},
        {"decimal text", QVariant(u"0.85"_s), 850'000},
        {"unreadable text", QVariant(u"八五折"_s), 0},
    };
    for (const Stored &s : stored)
        EXPECT_EQ(Rate::fromDb(s.value).micros(), s.micros) << s.name;

    EXPECT_EQ(micros(850'000).toDb().toDouble(), 0.85);
    EXPECT_EQ(micros(666'667).toDb().toDouble(), 0.666667);
    EXPECT_EQ(Rate::fromDb(micros(1'500'000).toDb()), micros(1'500'000));
    EXPECT_LT(micros(850'000), Rate::one());
    EXPECT_TRUE(micros(1).isPositive());
    EXPECT_FALSE(micros(-1).isPositive());
}
