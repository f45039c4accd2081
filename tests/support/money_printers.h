#pragma once

// Lets GoogleTest show amounts and rates as text in failure messages.
#include "core/money/money.h"
#include "core/money/rate.h"

#include <ostream>

namespace velora {
inline void PrintTo(Money m, std::ostream *os)
{
    *os << m.toString().toStdString();
}
inline void PrintTo(Rate r, std::ostream *os)
{
    *os << r.toString().toStdString();
}
} // namespace velora
