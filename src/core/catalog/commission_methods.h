#pragma once

#include <QString>
#include <QStringList>

namespace velora {

// Commission methods of a service item or product (TC_TYPE), in code order
// 0 ... 3: "无提成", "固定提成", "按价格提成比率", "扣除成本后提成比率".
QStringList CommissionMethodNames();
// Unit of the commission amount: "元" for a fixed amount, "%" for the two
// percentages, nothing when there is no commission.
QString CommissionUnit(int method);
// A code outside 0 ... 3 is read as no commission.
int NormalizedCommissionMethod(int method);
// Whether the commission number (TCJE) of a method is an amount in yuan
// ("固定提成") or a percent (the two rates); neither for no commission.
bool CommissionIsAmount(int method);
bool CommissionIsPercent(int method);

} // namespace velora
