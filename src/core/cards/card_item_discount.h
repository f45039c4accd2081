#pragma once

#include "core/money/rate.h"

#include <QString>

namespace velora {

// A per-item override (BASE_CARD_ZK): the discount one card type gets on one
// service item or product.
struct CardItemDiscount
{
    qint64 id = 0;           // 0 for one not stored yet
    QString KBM;             // card type code
    QString KBM_C;           // card type name (read only)
    QString XMLB;            // "1001" service item, "1002" product
    QString XMBM;            // item code
    Rate FWZK = Rate::one(); // discount factor
    Rate FWJF;               // points rate in percent (recorded; settlement uses the type's rates)
};

} // namespace velora
