#pragma once

#include "core/money/money.h"
#include "core/money/rate.h"

namespace velora {

// Spin boxes and editable grid cells carry their value as a double. They only
// ever hold the decimal they show, so it is read back as that decimal, never
// computed with: 0.85 in a box is the Rate 0.85, 1.005 the amount 1.01.
Money MoneyOfWidget(double shown);
Rate RateOfWidget(double shown);

// What a spin box or grid cell is given to show an amount or a factor.
double WidgetValue(Money amount);
double WidgetValue(Rate rate);

} // namespace velora
