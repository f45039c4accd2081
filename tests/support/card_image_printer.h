#pragma once

// Lets GoogleTest show a card image as {card|balance|points} in failure
// messages (with |extra when the card carries one).
#include "core/cards/card_image.h"

#include <ostream>

namespace velora {
inline void PrintTo(const TMemberInfo &m, std::ostream *os)
{
    *os << '{' << m.cardNo.toStdString() << '|' << m.balance.toString().toStdString() << '|'
        << m.points;
    if (!m.extra.isEmpty())
        *os << '|' << m.extra.toStdString();
    *os << '}';
}
} // namespace velora
