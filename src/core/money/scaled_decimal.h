#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Exact decimal text <-> integers counted in 10^-decimals units, shared by
// Money (fen, 2 places) and Rate (micro-units, 6 places). Nothing here goes
// through binary floating point except reading a stored double, which is first
// turned into its shortest round-trip text.
namespace velora {

// Largest magnitude either type reads or parses: 9e15 units still converts to
// and from a double without loss (2^53 ≈ 9.007e15).
inline constexpr qint64 kMaxScaledUnits = 9'000'000'000'000'000;

enum class DecimalSyntax {
    // Typed by a person: "1,234.5" with correctly grouped thousands, no exponent.
    Typed,
    // Typed factor or rate: "0.85", no grouping, no exponent.
    Plain,
    // Text of a stored number: "1.005", "3e-05"; no grouping.
    Stored,
};

// Parses an optional leading sign and an unsigned decimal in the given syntax,
// rounding half away from zero at the given number of places. nullopt when the
// text is not such a number or its magnitude exceeds kMaxScaledUnits.
std::optional<qint64> ParseScaledDecimal(QStringView text, int decimals, DecimalSyntax syntax);

// A database value in whole units: null, empty, unreadable, non-finite or out
// of range reads as 0 (a list must still open over a damaged row); integers are
// whole units; doubles are read as the shortest decimal that gives them back.
qint64 ScaledFromDb(const QVariant &value, int decimals);

// "-1234.50" for (-123450, 2); trimZeros drops trailing fraction zeros and a
// bare point ("0.85", "1").
QString FormatScaled(qint64 units, int decimals, bool trimZeros);

} // namespace velora
