#include "core/money/rate.h"

#include "core/money/scaled_decimal.h"

#include <type_traits>

namespace velora {

static_assert(std::is_trivially_copyable_v<Rate>);

namespace {
constexpr int kDecimals = 6;
} // namespace

Rate Rate::fromDb(const QVariant &value)
{
    return Rate(ScaledFromDb(value, kDecimals));
}

QVariant Rate::toDb() const
{
    // Both operands are exact doubles, so the quotient is the nearest double.
    return QVariant(double(m_micros) / double(kMicrosPerUnit));
}

std::optional<Rate> Rate::parse(QStringView text)
{
    const std::optional<qint64> micros =
        ParseScaledDecimal(text.trimmed(), kDecimals, DecimalSyntax::Plain);
    if (!micros)
        return std::nullopt;
    return Rate(*micros);
}

QString Rate::toString() const
{
    return FormatScaled(m_micros, kDecimals, true);
}

} // namespace velora
