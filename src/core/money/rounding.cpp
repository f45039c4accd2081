/*
 * Double-based helpers: each scales the value, rounds the scaled value to six decimals to shed
 * binary error, then applies round or trunc before scaling back.
 */
#include "core/money/rounding.h"

#include <cmath>

namespace velora {

namespace {
double scale(int decimals)
{
    return std::pow(10.0, decimals);
}
} // namespace

double RoundMoney(double value, int decimals)
{
    const double s = scale(decimals);
    // Round the scaled value to 9 significant places first so 1.005 × 100 = 100.49999…
    // still rounds as the decimal 1.005 would.
    const double scaled = std::round(value * s * 1e6) / 1e6;
    return std::round(scaled) / s;
}

double TruncateTo(double value, int decimals)
{
    const double s = scale(decimals);
    // For 0.29 × 100 (28.999999999999996) at zero places, the value times 10^6 rounds to 29000000,
    // that gives back 29, and trunc keeps 29, not 28.
    const double scaled = std::round(value * s * 1e6) / 1e6;
    return std::trunc(scaled) / s;
}

QString FormatMoney(double value)
{
    return QString::number(RoundMoney(value), 'f', 2);
}

double SalesLineTotal(int quantity, double price, double factor)
{
    return RoundMoney(quantity * price * factor);
}

double ServiceLineTotal(int quantity, double price, double factor, const QString &jcxf)
{
    if (jcxf != u"0")
        return 0.0;
    return SalesLineTotal(quantity, price, factor);
}

double StockLineTotal(int quantity, double price)
{
    return RoundMoney(quantity * price);
}

int StockCheckDifference(int counted, int book)
{
    return counted - book;
}

} // namespace velora
