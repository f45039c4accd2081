/*
 * Line totals on exact Money: sales and service lines apply the discount factor once, rounded half
 * up, while stock lines multiply exactly.
 */
#include "core/money/line_totals.h"

namespace velora {

Money SalesLineTotal(qint64 quantity, Money price, Rate factor)
{
    return price.times(quantity).times(factor, Rounding::HalfUp);
}

Money ServiceLineTotal(qint64 quantity, Money price, Rate factor, const QString &jcxf)
{
    if (jcxf != u"0")
        return Money();
    return SalesLineTotal(quantity, price, factor);
}

Money StockLineTotal(qint64 quantity, Money price)
{
    return price.times(quantity);
}

} // namespace velora
