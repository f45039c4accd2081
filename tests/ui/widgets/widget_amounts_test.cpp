// Spin boxes and grid cells hand over doubles; what comes back must be the
// decimal they showed, whatever binary neighbour the double is.
#include "support/money_printers.h"
#include "support/qt_printers.h"
#include "ui/widgets/widget_amounts.h"

#include <QDoubleSpinBox>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

TEST(WidgetAmounts, DoublesReadBackAsTheDecimalShown)
{
    const struct
    {
        double shown;
        qint64 fen;
        qint64 micros;
    } cases[] = {
        {0.29 * 100, 2900, 29'000'000}, // 28.999999999999996
        {0.1 + 0.2, 30, 300'000},
        {1.005, 101, 1'005'000},
        {0.85, 85, 850'000},
        {0.666667, 67, 666'667},
        {-0.005, -1, -5'000},
        {99999999.99, 9'999'999'999, 99'999'999'990'000},
        {999999, 99'999'900, 999'999'000'000},
        {0, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MoneyOfWidget(c.shown), Money::fromFen(c.fen)) << c.shown;
        EXPECT_EQ(RateOfWidget(c.shown), Rate::fromMicros(c.micros)) << c.shown;
        // And what is given to a widget reads back the same.
        EXPECT_EQ(MoneyOfWidget(WidgetValue(Money::fromFen(c.fen))), Money::fromFen(c.fen));
        EXPECT_EQ(RateOfWidget(WidgetValue(Rate::fromMicros(c.micros))),
                  Rate::fromMicros(c.micros));
    }

    // Through a real two-place spin box: it keeps what it shows.
    QDoubleSpinBox box;
    box.setDecimals(2);
    box.setRange(0, 99999999.99);
    box.setValue(WidgetValue(Money::fromFen(1999)));
    EXPECT_EQ(MoneyOfWidget(box.value()), Money::fromFen(1999));
    box.setValue(0.29 * 100);
    EXPECT_EQ(MoneyOfWidget(box.value()), Money::fromYuan(29));
}
