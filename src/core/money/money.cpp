/*
 * Money is held as an integer count of fen. Parsing, formatting and database conversion go through
 * the scaled-decimal helpers with two decimals. Multiplying by a Rate uses a 128-bit product, so
 * only the final step loses precision. divideRounded is the one rounding step, shared by
 * times(Rate) and toPlain.
 */
#include "core/money/money.h"

#include "core/money/scaled_decimal.h"

#include <limits>
#include <stdexcept>
#include <type_traits>

using namespace Qt::Literals::StringLiterals;

namespace velora {

// Money is passed and returned by value, so it must stay a plain 64-bit value.
static_assert(std::is_trivially_copyable_v<Money>);

namespace {

constexpr int kDecimals = 2;
constexpr qint64 kFenPerYuan = 100;

bool isCurrencySign(QChar c)
{
    return c == u'￥' || c == u'¥';
}

// The quotient of value / divisor (divisor > 0) brought to an integer by the rule.
__int128 divideRounded(__int128 value, __int128 divisor, Rounding rounding)
{
    // With HalfUp, value -25 and divisor 10 give quotient -2 and remainder -5; twice that is 10,
    // which is at least 10, so the result is -3. TowardZero keeps -2.
    __int128 quotient = value / divisor; // truncates toward zero
    const __int128 remainder = value % divisor;
    if (rounding == Rounding::HalfUp) {
        const __int128 twice = remainder < 0 ? -2 * remainder : 2 * remainder;
        if (twice >= divisor)
            quotient += value < 0 ? -1 : 1;
    }
    return quotient;
}

} // namespace

void Money::throwOverflow()
{
    throw std::overflow_error("amount out of range");
}

Money Money::fromDb(const QVariant &value)
{
    return Money(ScaledFromDb(value, kDecimals));
}

QVariant Money::toDb() const
{
    // Exact below 2^53 fen; the division then gives the nearest double.
    return QVariant(double(m_fen) / double(kFenPerYuan));
}

std::optional<Money> Money::parse(QStringView text)
{
    text = text.trimmed();
    // At most one sign and one currency sign in front, in either order.
    bool negative = false;
    bool seenSign = false;
    bool seenCurrency = false;
    // The sign and the currency sign are each taken at most once, in either order, so "-￥5" and
    // "￥-5" both read as minus five yuan.
    while (!text.isEmpty()) {
        const QChar c = text.front();
        if ((c == u'-' || c == u'+') && !seenSign) {
            seenSign = true;
            negative = c == u'-';
        } else if (isCurrencySign(c) && !seenCurrency) {
            seenCurrency = true;
        } else {
            break;
        }
        text = text.sliced(1);
    }
    // The sign has been taken: a second one must not reach the number parser.
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+'))
        return std::nullopt;
    const std::optional<qint64> fen = ParseScaledDecimal(text, kDecimals, DecimalSyntax::Typed);
    if (!fen)
        return std::nullopt;
    return Money(negative ? -*fen : *fen);
}

QString Money::toString() const
{
    return FormatScaled(m_fen, kDecimals, false);
}

QString Money::toDisplay() const
{
    if (m_fen < 0)
        return u"-￥"_s + FormatScaled(m_fen, kDecimals, false).sliced(1);
    return u"￥"_s + toString();
}

QString Money::toPlain(int decimals) const
{
    if (decimals >= kDecimals)
        return toString() + QString(decimals - kDecimals, u'0');
    // Fewer than two places use step 10 for one place and step 100 for none, negative counts
    // included. For example, 123456 fen at one place is 12345 remainder 6, which rounds up to
    // 12346 and shows as "1234.6".
    const qint64 step = decimals <= 0 ? kFenPerYuan : 10;
    const qint64 units = qint64(divideRounded(m_fen, step, Rounding::HalfUp));
    return FormatScaled(units, decimals <= 0 ? 0 : decimals, false);
}

QString Money::toShortest() const
{
    return FormatScaled(m_fen, kDecimals, true);
}

Money Money::times(Rate rate, Rounding rounding) const
{
    // The product of two qint64 values always fits in __int128. For example, 1999 fen × 0.85
    // (850000 micros) is 1699150000; divided by 10^6 that is 1699 remainder 150000, below half, so
    // 1699 fen.
    const __int128 product = __int128(m_fen) * rate.micros();
    const __int128 fen = divideRounded(product, Rate::kMicrosPerUnit, rounding);
    if (fen > std::numeric_limits<qint64>::max() || fen < std::numeric_limits<qint64>::min())
        throwOverflow();
    return Money(qint64(fen));
}

qint64 Money::wholeUnits(Money unit) const
{
    if (unit.m_fen <= 0)
        throw std::invalid_argument("unit must be a positive amount");
    return m_fen / unit.m_fen;
}

Money Money::remainderAfter(Money unit) const
{
    if (unit.m_fen <= 0)
        throw std::invalid_argument("unit must be a positive amount");
    return Money(m_fen % unit.m_fen);
}

} // namespace velora
