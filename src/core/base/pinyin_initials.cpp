#include "pinyin_initials.h"

#include "core/base/gb2312_table.h"

#include <QHash>
#include <QVector>

namespace velora {

namespace {

const QHash<char16_t, quint16> &codeOf()
{
    // Built once from our own table so the result is the same on every platform,
    // whatever the desktop's code page.
    static const QHash<char16_t, quint16> map = [] {
        QHash<char16_t, quint16> m;
        const char16_t *t = Gb2312Table();
        for (int row = 0; row < kGb2312Rows; ++row) {
            for (int col = 0; col < kGb2312Cols; ++col) {
                const char16_t c = t[row * kGb2312Cols + col];
                if (c != 0xFFFF && !m.contains(c))
                    m.insert(c, static_cast<quint16>(((0xA1 + row) << 8) | (0xA1 + col)));
            }
        }
        return m;
    }();
    return map;
}

struct Range
{
    int from;
    int to;
    char letter;
};

constexpr Range kRanges[] = {
    {45217, 45252, 'A'}, {45253, 45760, 'B'}, {45761, 46317, 'C'}, {46318, 46825, 'D'},
    {46826, 47009, 'E'}, {47010, 47296, 'F'}, {47297, 47613, 'G'}, {47614, 48118, 'H'},
    {48119, 49061, 'J'}, {49062, 49323, 'K'}, {49324, 49895, 'L'}, {49896, 50370, 'M'},
    {50371, 50613, 'N'}, {50614, 50621, 'O'}, {50622, 50905, 'P'}, {50906, 51386, 'Q'},
    {51387, 51445, 'R'}, {51446, 52217, 'S'}, {52218, 52697, 'T'}, {52698, 52979, 'W'},
    {52980, 53688, 'X'}, {53689, 54480, 'Y'}, {54481, 55289, 'Z'},
};

char letterFor(int code)
{
    for (const Range &r : kRanges) {
        if (code >= r.from && code <= r.to)
            return r.letter;
    }
    return 0;
}

QByteArray toGbBytes(const QString &text)
{
    QByteArray bytes;
    const auto &codes = codeOf();
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            bytes.append(static_cast<char>(c));
        } else if (auto it = codes.constFind(c); it != codes.constEnd()) {
            bytes.append(static_cast<char>(*it >> 8));
            bytes.append(static_cast<char>(*it & 0xFF));
        } else {
            // Outside GB2312: a double-byte code that falls in no letter range.
            bytes.append(static_cast<char>(0x81));
            bytes.append(static_cast<char>(0x40));
        }
    }
    return bytes;
}

} // namespace

QString PinyinInitials(const QString &text, bool upperCase)
{
    const QByteArray bytes = toGbBytes(text);
    QString out;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const int hi = static_cast<unsigned char>(bytes.at(i));
        const int lo = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes.at(i + 1)) : 0;
        const char letter = letterFor(hi * 256 + lo);
        if (letter == 0) {
            if (upperCase)
                break; // a NUL character ends the text placed in the edit field
            out += u' ';
            continue;
        }
        out += upperCase ? QChar::fromLatin1(letter) : QChar::fromLatin1(letter).toLower();
    }
    return out;
}

} // namespace velora
