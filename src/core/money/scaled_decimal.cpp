/*
 * Converts decimal text to and from integers counted in 10^-decimals units, with no arithmetic in
 * binary floating point. ParseScaledDecimal takes off one sign and passes the rest to
 * parseMagnitude. parseMagnitude splits the integer and fraction digits, reads an exponent only
 * for Stored text, and rounds half away from zero at the requested place. ScaledFromDb sends each
 * database type down its own path, and every failure reads as 0. FormatScaled goes the other way,
 * working through the unsigned magnitude.
 */
#include "core/money/scaled_decimal.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace velora {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Clamping the exponent while it is read keeps `exponent * 10 + digit` inside int for any run of
// digits. For example, "1e999999" clamps to 100000 and is then refused by the `kept > 19` check.
constexpr int kMaxExponent = 100000;

// Integer digits may be grouped as 1-3 digits then groups of exactly three:
// "1,5" is more likely a decimal comma than fifteen, so it is refused.
bool groupingIsValid(QStringView integerPart)
{
    if (!integerPart.contains(u','))
        return true;
    const auto groups = integerPart.split(u',');
    // Examples: "1,5" has a group of one digit and ",123" has an empty first group, so both are
    // refused. "1234,567" is refused because its first group is longer than three. "12,345,678"
    // passes.
    if (groups.front().isEmpty() || groups.front().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3)
            return false;
    }
    return true;
}

// The magnitude of an unsigned decimal in units of 10^-decimals.
std::optional<qint64> parseMagnitude(QStringView text, int decimals, DecimalSyntax syntax)
{
    qsizetype pos = 0;
    const qsizetype n = text.size();

    const qsizetype intStart = pos;
    // Only Typed text consumes commas here. In Plain or Stored text a comma stops the scan and
    // stays unread, so `pos != n` refuses it later.
    while (pos < n &&
           (isAsciiDigit(text[pos]) || (syntax == DecimalSyntax::Typed && text[pos] == u',')))
        ++pos;
    const QStringView intPart = text.sliced(intStart, pos - intStart);
    if (!groupingIsValid(intPart))
        return std::nullopt;

    QStringView fracPart;
    // The fraction is optional on both sides of the point: "5." gives an empty fraction and ".5"
    // an empty integer part, and both are accepted.
    if (pos < n && text[pos] == u'.') {
        ++pos;
        const qsizetype fracStart = pos;
        while (pos < n && isAsciiDigit(text[pos]))
            ++pos;
        fracPart = text.sliced(fracStart, pos - fracStart);
    }

    QString digits;
    digits.reserve(intPart.size() + fracPart.size());
    for (QChar c : intPart) {
        if (c != u',')
            digits.append(c);
    }
    const qsizetype intDigits = digits.size();
    digits.append(fracPart);
    // Empty text, or a bare ".", has no digits at all and is not a number.
    if (digits.isEmpty())
        return std::nullopt;

    int exponent = 0;
    if (syntax == DecimalSyntax::Stored && pos < n && (text[pos] == u'e' || text[pos] == u'E')) {
        ++pos;
        bool negative = false;
        if (pos < n && (text[pos] == u'+' || text[pos] == u'-')) {
            negative = text[pos] == u'-';
            ++pos;
        }
        if (pos == n)
            return std::nullopt;
        for (; pos < n && isAsciiDigit(text[pos]); ++pos)
            exponent = std::min(kMaxExponent, exponent * 10 + (text[pos].unicode() - u'0'));
        if (negative)
            exponent = -exponent;
    }
    if (pos != n)
        return std::nullopt;

    // Significant digits and where the decimal point sits among them.
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == u'0')
        ++first;
    // Any all-zero number reads as 0 whatever its exponent, so a value like "0e99999" never
    // reaches the digit-count limit.
    if (first == digits.size())
        return 0;
    const QStringView significant = QStringView(digits).sliced(first);
    // Example: "0012.345" gives digits "0012345", intDigits 4 and first 2, so significant is
    // "12345" and point is 2. With "e-5" added, point becomes -3.
    const qint64 point = qint64(intDigits) - first + exponent;

    // Digits that stay whole units after scaling; the next one decides rounding.
    const qint64 kept = point + decimals;
    // Example with decimals 2 and "3e-05": point is -4 and kept is -2, so even the rounding digit
    // lies past the scale. "0.005" gives kept 0 and rounds to 1 below.
    if (kept < 0)
        return 0;
    // At most 19 digits are accumulated, and 19 nines plus one still fits in quint64, so the loop
    // cannot overflow. Anything with this many digits is far above kMaxScaledUnits.
    if (kept > 19)
        return std::nullopt;
    quint64 magnitude = 0;
    for (qint64 i = 0; i < kept; ++i) {
        // Places past the last significant digit are filled with zeros: "12" with decimals 2 gives
        // kept 4 and builds 1200.
        const int digit = i < significant.size() ? significant[i].unicode() - u'0' : 0;
        magnitude = magnitude * 10 + quint64(digit);
    }
    // Only the first dropped digit decides the rounding. The sign is applied afterwards by the
    // caller, so ties round away from zero for negative numbers too.
    if (kept < significant.size() && significant[kept] >= u'5')
        ++magnitude;
    if (magnitude > quint64(kMaxScaledUnits))
        return std::nullopt;
    return qint64(magnitude);
}

qint64 powerOfTen(int decimals)
{
    // decimals 0 yields 1, so the scaled units are the whole units.
    qint64 p = 1;
    for (int i = 0; i < decimals; ++i)
        p *= 10;
    return p;
}

} // namespace

std::optional<qint64> ParseScaledDecimal(QStringView text, int decimals, DecimalSyntax syntax)
{
    bool negative = false;
    // Only one sign is taken off. A second sign, as in "--1", is not a digit, so parseMagnitude
    // refuses it.
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    const std::optional<qint64> magnitude = parseMagnitude(text, decimals, syntax);
    if (!magnitude)
        return std::nullopt;
    // Negating cannot overflow because the magnitude is at most kMaxScaledUnits.
    return negative ? -*magnitude : *magnitude;
}

qint64 ScaledFromDb(const QVariant &value, int decimals)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long: {
        const qint64 whole = value.toLongLong();
        // Whole units are scaled only when the product stays within kMaxScaledUnits. With decimals
        // 2 the limit is 9e13 whole units, and beyond it the value reads as 0.
        const qint64 limit = kMaxScaledUnits / powerOfTen(decimals);
        return whole > limit || whole < -limit ? 0 : whole * powerOfTen(decimals);
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong: {
        const qulonglong whole = value.toULongLong();
        // The comparison is done unsigned, so values above the qint64 range also read as 0 instead
        // of wrapping negative.
        const qulonglong limit = qulonglong(kMaxScaledUnits / powerOfTen(decimals));
        return whole > limit ? 0 : qint64(whole) * powerOfTen(decimals);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        if (!std::isfinite(v))
            return 0;
        // The shortest text that reads back as this double is the decimal that
        // was meant: 1.005, not 1.00499999999999989...
        const QString text = QString::number(v, 'g', QLocale::FloatingPointShortest);
        return ParseScaledDecimal(text, decimals, DecimalSyntax::Stored).value_or(0);
    }
    default: {
        // Text and every other type go through trimmed text in Stored syntax, so a grouped "1,234"
        // is refused and reads as 0.
        const QString text = value.toString().trimmed();
        return ParseScaledDecimal(text, decimals, DecimalSyntax::Stored).value_or(0);
    }
    }
}

QString FormatScaled(qint64 units, int decimals, bool trimZeros)
{
    // Through the unsigned magnitude so the most negative value formats too.
    const quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
    const quint64 scale = quint64(powerOfTen(decimals));
    QString text;
    if (units < 0)
        text.append(u'-');
    text.append(QString::number(magnitude / scale));
    if (decimals > 0) {
        // The remainder is padded to the full width: (-5, 2) gives "0" and then ".05", that is
        // "-0.05". With trimZeros, (100, 2) gives "00", which is trimmed to empty.
        QString fraction = QString::number(magnitude % scale).rightJustified(decimals, u'0');
        if (trimZeros) {
            while (fraction.endsWith(u'0'))
                fraction.chop(1);
        }
        // When the whole fraction was trimmed away, no bare point is appended, so the result is
        // "1" rather than "1.".
        if (!fraction.isEmpty())
            text.append(u'.').append(fraction);
    }
    return text;
}

} // namespace velora
