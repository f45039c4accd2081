#pragma once

#include "core/money/money.h"

#include <QString>

namespace velora {

// The card image: the only record exchanged with a chip card. The card holds
// texts (CardLayout turns the values into them and back); the fourth text is
// carried along and never written.
struct TMemberInfo
{
    QString cardNo;
    Money balance;
    qint64 points = 0;
    QString extra;

    bool operator==(const TMemberInfo &other) const = default;
};

} // namespace velora
