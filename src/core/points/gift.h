#pragma once

#include "core/money/money.h"

#include <QString>

namespace velora {

// One gift of the catalogue (BASE_LP) that members take for their points.
struct Gift
{
    qint64 id = 0;     // ID, kept in JF_LOG.LPID; 0: not stored yet
    QString name;      // NAME "名称"
    Money price;       // JG "价格"
    qint64 points = 0; // JF "兑换积分"
    qint64 stock = 0;  // COU "库存"
};

} // namespace velora
