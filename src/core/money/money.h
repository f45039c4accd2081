#pragma once

#include "core/money/rate.h"

#include <QString>
#include <QVariant>

#include <compare>
#include <optional>

namespace velora {

// How a product that falls between two fen is brought back to the fen. Named
// at every call so that the rule is visible where the amount is made.
enum class Rounding {
    // Half away from zero: 0.025 -> 0.03, -0.025 -> -0.03. The program's rule.
    HalfUp,
    // Drop the part below the fen: 0.029 -> 0.02, -0.029 -> -0.02.
    TowardZero,
};

// An exact amount in fen. Amounts are stored as REAL yuan, so fromDb/toDb are
// the only way between the two; no amount is ever computed as a double.
// Arithmetic beyond qint64 is a programming error and throws std::overflow_error.
class Money
{
public:
    constexpr Money() = default;

    static constexpr Money fromFen(qint64 fen) { return Money(fen); }
    static constexpr Money fromYuan(qint64 yuan)
    {
        qint64 fen = 0;
        if (__builtin_mul_overflow(yuan, qint64(100), &fen))
            throwOverflow();
        return Money(fen);
    }
    constexpr qint64 fen() const { return m_fen; }

    // Null, empty, unreadable or non-finite reads as zero; integers are yuan;
    // a double is read as its shortest round-trip decimal text, rounded half
    // away from zero to the fen (28.9999996 -> 29.00, 1.005 -> 1.01); text is
    // read as a decimal.
    static Money fromDb(const QVariant &value);
    // The double nearest to the amount in yuan.
    QVariant toDb() const;

    // Text typed by a person: surrounding spaces, one optional "-" or "+",
    // one optional "￥" or "¥" before or after the sign, thousands grouped by
    // ",", any number of decimals rounded half away from zero to the fen.
    // nullopt for anything else, or beyond 9e15 fen.
    static std::optional<Money> parse(QStringView text);

    // The one formatter: "1234.50", "-0.05", "0.00".
    QString toString() const;
    // With the currency sign: "￥1234.50", "-￥12.00".
    QString toDisplay() const;
    // Receipt, SMS and card fields print the places their format asks for:
    // fewer than two round half away from zero ("1234.6"), more pad with zeros.
    QString toPlain(int decimals) const;
    // Without trailing zeros or a bare point ("350.5", "100", "-0.05"): the
    // form chip cards and SMS texts carry.
    QString toShortest() const;

    constexpr Money operator+(Money other) const
    {
        qint64 sum = 0;
        if (__builtin_add_overflow(m_fen, other.m_fen, &sum))
            throwOverflow();
        return Money(sum);
    }
    constexpr Money operator-(Money other) const
    {
        qint64 difference = 0;
        if (__builtin_sub_overflow(m_fen, other.m_fen, &difference))
            throwOverflow();
        return Money(difference);
    }
    constexpr Money operator-() const { return Money() - *this; }
    constexpr Money &operator+=(Money other) { return *this = *this + other; }
    constexpr Money &operator-=(Money other) { return *this = *this - other; }
    constexpr auto operator<=>(const Money &) const = default;

    // quantity × amount, exact.
    constexpr Money times(qint64 quantity) const
    {
        qint64 product = 0;
        if (__builtin_mul_overflow(m_fen, quantity, &product))
            throwOverflow();
        return Money(product);
    }
    // amount × rate brought back to the fen by the named rule; the product is
    // exact before rounding.
    Money times(Rate rate, Rounding rounding) const;

    // How many whole units fit, truncated toward zero ("one point per 10
    // yuan"); throws std::invalid_argument unless unit is positive.
    qint64 wholeUnits(Money unit) const;
    // What is left once wholeUnits(unit) units are taken away; has the sign
    // of the amount.
    Money remainderAfter(Money unit) const;

    constexpr bool isZero() const { return m_fen == 0; }
    constexpr bool isNegative() const { return m_fen < 0; }
    constexpr Money abs() const { return isNegative() ? -*this : *this; }

private:
    constexpr explicit Money(qint64 fen) : m_fen(fen) {}
    [[noreturn]] static void throwOverflow();

    qint64 m_fen = 0;
};

} // namespace velora
