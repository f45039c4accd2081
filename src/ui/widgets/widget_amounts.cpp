#include "ui/widgets/widget_amounts.h"

#include <QString>

namespace velora {

namespace {

// Six places hold every decimal a box can show and drop the binary tail
// (1.00499999999999989 reads "1.005000"); 'f' never writes an exponent.
QString decimalText(double shown)
{
    return QString::number(shown, 'f', 6);
}

} // namespace

Money MoneyOfWidget(double shown)
{
    return Money::parse(decimalText(shown)).value_or(Money());
}

Rate RateOfWidget(double shown)
{
    return Rate::parse(decimalText(shown)).value_or(Rate());
}

double WidgetValue(Money amount)
{
    return amount.toDb().toDouble();
}

double WidgetValue(Rate rate)
{
    return rate.toDb().toDouble();
}

} // namespace velora
