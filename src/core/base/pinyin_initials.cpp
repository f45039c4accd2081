/*
 * Maps each character of a text to the initial letter used in the pinyin search code. letterFor
 * tries three sources in order: Latin letters and digits (full-width folded to half-width), then a
 * map of first-level GB2312 characters, then UnihanInitial. The map is built once from Gb2312Table
 * and the kRanges code ranges. When letterFor gives 0, PinyinInitials writes a space in lower-case
 * mode and nothing in upper-case mode.
 */
#include "pinyin_initials.h"

#include "core/base/gb2312_table.h"
#include "core/base/unihan_initials.h"

#include <QHash>

namespace velora {

namespace {

struct Range
{
    int from;
    int to;
    char letter;
};

// The first level of GB2312 (B0A1 … D7F9) by pinyin initial, as double-byte codes.
constexpr Range kRanges[] = {
    {45217, 45252, 'A'}, {45253, 45760, 'B'}, {45761, 46317, 'C'}, {46318, 46825, 'D'},
    {46826, 47009, 'E'}, {47010, 47296, 'F'}, {47297, 47613, 'G'}, {47614, 48118, 'H'},
    {48119, 49061, 'J'}, {49062, 49323, 'K'}, {49324, 49895, 'L'}, {49896, 50370, 'M'},
    {50371, 50613, 'N'}, {50614, 50621, 'O'}, {50622, 50905, 'P'}, {50906, 51386, 'Q'},
    {51387, 51445, 'R'}, {51446, 52217, 'S'}, {52218, 52697, 'T'}, {52698, 52979, 'W'},
    {52980, 53688, 'X'}, {53689, 54480, 'Y'}, {54481, 55289, 'Z'},
};

// Linear scan of the ranges; a code outside all of them, such as one below 45217, gives 0.
char letterForCode(int code)
{
    for (const Range &r : kRanges) {
        if (code >= r.from && code <= r.to)
            return r.letter;
    }
    return 0;
}

// The letters of the first-level characters, built once from our own GB2312
// table so that the result is the same on every platform.
const QHash<char16_t, char> &firstLevel()
{
    // Built on the first call; C++ guarantees one thread-safe initialisation of a function-local
    // static.
    static const QHash<char16_t, char> map = [] {
        QHash<char16_t, char> m;
        const char16_t *t = Gb2312Table();
        for (int hi = 0xB0; hi <= 0xD7; ++hi) {
            for (int lo = 0xA1; lo <= 0xFE; ++lo) {
                // Rows start at high byte A1 and columns at low byte A1. For hi 0xB0 and lo 0xA1
                // this gives row 15, column 0, so index 15 × 94.
                const char16_t c = t[(hi - 0xA1) * kGb2312Cols + (lo - 0xA1)];
                // For B0A1 the code is 0xB0 × 256 + 0xA1 = 45217, the first code of the 'A' range.
                const char letter = letterForCode(hi * 256 + lo);
                // 0xFFFF marks an empty table cell. Codes past the last range's end (55289) give
                // letter 0 and are skipped.
                if (c != 0xFFFF && letter != 0)
                    m.insert(c, letter);
            }
        }
        return m;
    }();
    return map;
}

char letterFor(char32_t c)
{
    // Full-width Latin letters and digits as their half-width forms.
    if ((c >= U'０' && c <= U'９') || (c >= U'Ａ' && c <= U'Ｚ') || (c >= U'ａ' && c <= U'ｚ'))
        c -= 0xFEE0;
    if ((c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z'))
        return char(c);
    if (c >= U'a' && c <= U'z')
        return char(c - U'a' + U'A');
    // The map is keyed by 16-bit units, so code points above U+FFFF go to the Unihan lookup only.
    if (c <= 0xFFFF) {
        const auto &level1 = firstLevel();
        if (auto it = level1.constFind(char16_t(c)); it != level1.constEnd())
            return *it;
    }
    return UnihanInitial(c);
}

} // namespace

QString PinyinInitials(const QString &text, bool upperCase)
{
    QString out;
    for (const uint c : text.toUcs4()) {
        const char letter = letterFor(char32_t(c));
        if (letter == 0) {
            if (!upperCase)
                out += u' ';
            continue;
        }
        const bool upper = letter >= 'A' && letter <= 'Z';
        // Digits lie outside A–Z, so they pass unchanged in both modes; only letters are lowered.
        out += QChar::fromLatin1(upperCase || !upper ? letter : char(letter - 'A' + 'a'));
    }
    return out;
}

} // namespace velora
