#pragma once

#include <QString>
#include <QVariant>

#include <compare>
#include <optional>

namespace velora {

// A factor with six exact decimals, counted in micro-units: discount factors
// (0.85, 0.666667), points rates in percent (1.5 means 1.5 %), multipliers.
// Money is multiplied by a Rate, never by a double.
class Rate
{
public:
    constexpr Rate() = default;

    static constexpr Rate fromMicros(qint64 micros) { return Rate(micros); }
    static constexpr Rate one() { return Rate(kMicrosPerUnit); }
    constexpr qint64 micros() const { return m_micros; }

    // Stored as REAL: the shortest decimal text of the double, rounded half
    // away from zero at the sixth place; null, empty or unreadable reads 0.
    static Rate fromDb(const QVariant &value);
    QVariant toDb() const;

    // "0.85", "+2", "-0.5": a plain decimal with an optional sign and
    // surrounding spaces; more than six places round half away from zero.
    static std::optional<Rate> parse(QStringView text);
    // Shortest plain decimal: "0.85", "1", "8.5", "0.666667".
    QString toString() const;

    constexpr bool isPositive() const { return m_micros > 0; }
    constexpr bool isZero() const { return m_micros == 0; }

    constexpr auto operator<=>(const Rate &) const = default;

    static constexpr qint64 kMicrosPerUnit = 1'000'000;

private:
    constexpr explicit Rate(qint64 micros) : m_micros(micros) {}

    qint64 m_micros = 0;
};

} // namespace velora
