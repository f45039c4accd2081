#pragma once

// Lets GoogleTest show amounts and rates as text in failure messages, and
// writes amounts in tests as the desk types them.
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

namespace velora::test {
// An amount as typed, "80.5" or "0.29": a test's literal, so always valid.
inline Money Yuan(const char16_t *text)
{
    return *Money::parse(QStringView(text));
}
} // namespace velora::test
