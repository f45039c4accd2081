/*
 * Tests the text helpers: hexadecimal number and string conversion, document number formatting,
 * and pinyin initials for shop and customer names. The pinyin cases cover GB2312 characters from
 * both levels, characters outside GB2312 and beyond the basic plane, Latin and full-width letters
 * and digits, characters with several readings, and punctuation. A second test walks the whole
 * first-level area of Gb2312Table and checks that each character there gets the letter its code
 * range assigns.
 */
#include "core/base/gb2312_table.h"
#include "core/base/pinyin_initials.h"
#include "core/base/text_helpers.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace velora;

TEST(TextHelpers, HexConversions)
{
    struct Case
    {
        QString text;
        qint64 value;
    };
    // Surrounding spaces are ignored, an empty string gives 0, and "G1" is expected to give 1, not
    // a failure.
    const Case cases[] = {
        {QStringLiteral("1f"), 31},    {QString(), 0},
        {QStringLiteral(" FF "), 255}, {QStringLiteral("G1"), 1},
        {QStringLiteral("100"), 256},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HexToInt(c.text), c.value) << c.text.toStdString();

    // With an odd number of digits the trailing "4" is dropped, leaving the bytes 41 and 42.
    EXPECT_EQ(HexToStr(QStringLiteral("41424")), QStringLiteral("AB"));
    EXPECT_EQ(StrToHex(QStringLiteral("AB")), QStringLiteral("4142"));
    const QString chinese = QStringLiteral("丽影美发");
    // A round trip through StrToHex and back must give the Chinese text unchanged.
    EXPECT_EQ(HexToStr(StrToHex(chinese)), chinese);
    // Files written on a Chinese desktop hold the local code page: 美发 in GBK.
    EXPECT_EQ(HexToStr(QStringLiteral("C3C0B7A2")), QStringLiteral("美发"));
}

TEST(TextHelpers, FormatDocNo)
{
    const QDateTime now(QDate(2026, 12, 11), QTime(9, 30, 5));
    // The number is zero-padded to the width; 12345 does not fit in 4 digits, so the result is
    // empty instead of a longer number.
    EXPECT_EQ(FormatDocNo(12, 4, QString(), now), QStringLiteral("0012"));
    EXPECT_EQ(FormatDocNo(12345, 4, QString(), now), QString());
    // The date pattern is matched in either case, so "mm" gives the month 12 here, not the minutes
    // 30; separators in the pattern are kept and the number follows the date.
    EXPECT_EQ(FormatDocNo(7, 3, QStringLiteral("yyyymmdd"), now), QStringLiteral("20261211007"));
    EXPECT_EQ(FormatDocNo(7, 3, QStringLiteral("YYYY-MM-DD"), now),
              QStringLiteral("2026-12-11007"));
    // Spaces around the pattern are trimmed: YYMMDD gives 261211, then the one-digit number 1.
    EXPECT_EQ(FormatDocNo(1, 1, QStringLiteral(" YYMMDD "), now), QStringLiteral("2612111"));
}

TEST(TextHelpers, PinyinInitials)
{
    struct Case
    {
        QString name;
        QString upper;
        QString lower;
    };
    // Upper case drops every character that gives no letter, while lower case puts one space in
    // its place; a character beyond the basic plane, such as the emoji, counts as one character
    // and leaves a single space.
    const Case cases[] = {
        {QStringLiteral("张三丰"), QStringLiteral("ZSF"), QStringLiteral("zsf")},
        {QStringLiteral("洗剪吹"), QStringLiteral("XJC"), QStringLiteral("xjc")},
        {QStringLiteral("王小明"), QStringLiteral("WXM"), QStringLiteral("wxm")},
        // Characters beyond the first level of GB2312, common in names.
        {QStringLiteral("王婷"), QStringLiteral("WT"), QStringLiteral("wt")},
        {QStringLiteral("李琪"), QStringLiteral("LQ"), QStringLiteral("lq")},
        {QStringLiteral("刘昊"), QStringLiteral("LH"), QStringLiteral("lh")},
        {QStringLiteral("鑫淼璐芮"), QStringLiteral("XMLR"), QStringLiteral("xmlr")},
        // Outside GB2312 altogether, and beyond the basic plane (U+20000).
        {QStringLiteral("赟"), QStringLiteral("Y"), QStringLiteral("y")},
        {QString::fromUcs4(U"\U00020000"), QStringLiteral("H"), QStringLiteral("h")},
        // Latin letters and digits stay, upper-cased; full-width ones too.
        {QStringLiteral("VIP洗护"), QStringLiteral("VIPXH"), QStringLiteral("vipxh")},
        {QStringLiteral("3D美睫"), QStringLiteral("3DMJ"), QStringLiteral("3dmj")},
        {QStringLiteral("vip洗护"), QStringLiteral("VIPXH"), QStringLiteral("vipxh")},
        {QStringLiteral("烫发2次"), QStringLiteral("TF2C"), QStringLiteral("tf2c")},
        {QStringLiteral("A级护理"), QStringLiteral("AJHL"), QStringLiteral("ajhl")},
        {QStringLiteral("３Ｄ美睫"), QStringLiteral("3DMJ"), QStringLiteral("3dmj")},
        // Several readings: the first level of GB2312 decides, as it always did.
        {QStringLiteral("长发"), QStringLiteral("CF"), QStringLiteral("cf")},
        {QStringLiteral("曾小贤"), QStringLiteral("ZXX"), QStringLiteral("zxx")},
        {QStringLiteral("厦门"), QStringLiteral("XM"), QStringLiteral("xm")},
        {QStringLiteral("重行乐"), QStringLiteral("ZXL"), QStringLiteral("zxl")},
        // Punctuation, spaces and symbols give no letter; lower case keeps a
        // space in their place.
        {QStringLiteral("张·三"), QStringLiteral("ZS"), QStringLiteral("z s")},
        {QStringLiteral("洗护（男士）"), QStringLiteral("XHNS"), QStringLiteral("xh ns ")},
        {QStringLiteral("王 婷"), QStringLiteral("WT"), QStringLiteral("w t")},
        {QStringLiteral("😀美睫"), QStringLiteral("MJ"), QStringLiteral(" mj")},
        {QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PinyinInitials(c.name, true), c.upper) << c.name.toStdString();
        EXPECT_EQ(PinyinInitials(c.name, false), c.lower) << c.name.toStdString();
    }
}

// Every first-level GB2312 character keeps the letter its code range gives
// (the ranges are restated here as the pinyin order of that level lays them out).
TEST(TextHelpers, PinyinInitialsOfTheFirstLevelAreThoseOfTheCodeRanges)
{
    const struct
    {
        int from;
        int to;
        char letter;
    } ranges[] = {
        {45217, 45252, 'A'}, {45253, 45760, 'B'}, {45761, 46317, 'C'}, {46318, 46825, 'D'},
        {46826, 47009, 'E'}, {47010, 47296, 'F'}, {47297, 47613, 'G'}, {47614, 48118, 'H'},
        {48119, 49061, 'J'}, {49062, 49323, 'K'}, {49324, 49895, 'L'}, {49896, 50370, 'M'},
        {50371, 50613, 'N'}, {50614, 50621, 'O'}, {50622, 50905, 'P'}, {50906, 51386, 'Q'},
        {51387, 51445, 'R'}, {51446, 52217, 'S'}, {52218, 52697, 'T'}, {52698, 52979, 'W'},
        {52980, 53688, 'X'}, {53689, 54480, 'Y'}, {54481, 55289, 'Z'},
    };
    const char16_t *table = Gb2312Table();
    int checked = 0;
    // Lead bytes 0xB0 to 0xD7 and trail bytes 0xA1 to 0xFE cover the first level; the table rows
    // start at 0xA1, so for 0xB0A1 the index is 15 rows of kGb2312Cols in, and its code 45217
    // opens the 'A' range.
    for (int hi = 0xB0; hi <= 0xD7; ++hi) {
        for (int lo = 0xA1; lo <= 0xFE; ++lo) {
            const char16_t c = table[(hi - 0xA1) * kGb2312Cols + (lo - 0xA1)];
            // Cells holding 0xFFFF are empty places in the table and are not counted.
            if (c == 0xFFFF)
                continue;
            const int code = hi * 256 + lo;
            char letter = 0;
            for (const auto &r : ranges) {
                if (code >= r.from && code <= r.to)
                    letter = r.letter;
            }
            // The ranges skip I, U and V, so every first-level code must fall into one of the 23
            // listed ranges.
            ASSERT_NE(letter, 0) << std::hex << code;
            const QString ch = QChar(c);
            ASSERT_EQ(PinyinInitials(ch, true), QString(QChar::fromLatin1(letter)))
                << ch.toStdString() << " " << std::hex << code;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 3755); // the whole first level
}

TEST(TextHelpers, CountsAndFlags)
{
    // Empty search text counts as no occurrences, and IsOne accepts only the exact text "1", not
    // "01".
    EXPECT_EQ(CountOccurrences(QStringLiteral("3,4,17"), QStringLiteral(",")), 2);
    EXPECT_EQ(CountOccurrences(QStringLiteral("abab"), QStringLiteral("ab")), 2);
    EXPECT_EQ(CountOccurrences(QStringLiteral("abc"), QString()), 0);
    EXPECT_TRUE(IsOne(QStringLiteral("1")));
    EXPECT_FALSE(IsOne(QString()));
    EXPECT_FALSE(IsOne(QStringLiteral("01")));
    EXPECT_EQ(OneZero(true), QStringLiteral("1"));
    EXPECT_EQ(OneZero(false), QStringLiteral("0"));
}
