/*
 * Maps the commission method codes 0 to 3 to their display names and units, and sorts each code
 * into amount, percent or neither.
 */
#include "core/catalog/commission_methods.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

QStringList CommissionMethodNames()
{
    return {u"无提成"_s, u"固定提成"_s, u"按价格提成比率"_s, u"扣除成本后提成比率"_s};
}

QString CommissionUnit(int method)
{
    switch (method) {
    case 1:
        return u"元"_s;
    case 2:
    case 3:
        return u"%"_s;
    default:
        return {};
    }
}

int NormalizedCommissionMethod(int method)
{
    // Any code outside 0 to 3 falls back to 0, so -1 or 7 both become no commission.
    return method >= 0 && method <= 3 ? method : 0;
}

bool CommissionIsAmount(int method)
{
    return method == 1;
}

bool CommissionIsPercent(int method)
{
    return method == 2 || method == 3;
}

} // namespace velora
