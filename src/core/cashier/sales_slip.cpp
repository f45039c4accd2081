/*
 * Totals one slip line through the shared line-total helpers; services also pass their counted
 * flag as "1" or "0".
 */
#include "core/cashier/sales_slip.h"

#include "core/money/line_totals.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

Money SlipLine::total() const
{
    if (kind == LineKind::Product)
        return SalesLineTotal(quantity, price, factor);
    return ServiceLineTotal(quantity, price, factor, counted ? u"1"_s : u"0"_s);
}

} // namespace velora
