#pragma once

#include <QString>

namespace velora {

// The card image: the only record exchanged with a chip card. Texts, as the
// card holds them; the fourth text is carried along and never written.
struct TMemberInfo
{
    QString cardNo;
    QString balance;
    QString points;
    QString extra;

    bool operator==(const TMemberInfo &other) const = default;
};

} // namespace velora
