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
    const Case cases[] = {
        {QStringLiteral("1f"), 31},    {QString(), 0},
        {QStringLiteral(" FF "), 255}, {QStringLiteral("G1"), 1},
        {QStringLiteral("100"), 256},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HexToInt(c.text), c.value) << c.text.toStdString();

    EXPECT_EQ(HexToStr(QStringLiteral("41424")), QStringLiteral("AB"));
    EXPECT_EQ(StrToHex(QStringLiteral("AB")), QStringLiteral("4142"));
    const QString chinese = QStringLiteral("丽影美发");
    EXPECT_EQ(HexToStr(StrToHex(chinese)), chinese);
    // Files written on a Chinese desktop hold the local code page: 美发 in GBK.
    EXPECT_EQ(HexToStr(QStringLiteral("C3C0B7A2")), QStringLiteral("美发"));
}

TEST(TextHelpers, FormatDocNo)
{
    const QDateTime now(QDate(2026, 12, 11), QTime(9, 30, 5));
    EXPECT_EQ(FormatDocNo(12, 4, QString(), now), QStringLiteral("0012"));
    EXPECT_EQ(FormatDocNo(12345, 4, QString(), now), QString());
    EXPECT_EQ(FormatDocNo(7, 3, QStringLiteral("yyyymmdd"), now), QStringLiteral("20261211007"));
    EXPECT_EQ(FormatDocNo(7, 3, QStringLiteral("YYYY-MM-DD"), now),
              QStringLiteral("2026-12-11007"));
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
    const Case cases[] = {
        {QStringLiteral("张三丰"), QStringLiteral("ZSF"), QStringLiteral("zsf")},
        {QStringLiteral("洗剪吹"), QStringLiteral("XJC"), QStringLiteral("xjc")},
        {QStringLiteral("王小明"), QStringLiteral("WXM"), QStringLiteral("wxm")},
        {QStringLiteral("烫发2次"), QStringLiteral("TF"), QString()},
        {QStringLiteral("A级护理"), QString(), QString()},
        {QStringLiteral("3D染发"), QString(), QString()},
        {QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PinyinInitials(c.name, true), c.upper) << c.name.toStdString();
        if (!c.lower.isEmpty()) {
            EXPECT_EQ(PinyinInitials(c.name, false), c.lower) << c.name.toStdString();
        }
    }
    // Lower-case mode gives a space for a pair outside every range and goes on.
    EXPECT_EQ(PinyinInitials(QStringLiteral("张·三"), false), QStringLiteral("z s"));
}

TEST(TextHelpers, CountsAndFlags)
{
    EXPECT_EQ(CountOccurrences(QStringLiteral("3,4,17"), QStringLiteral(",")), 2);
    EXPECT_EQ(CountOccurrences(QStringLiteral("abab"), QStringLiteral("ab")), 2);
    EXPECT_EQ(CountOccurrences(QStringLiteral("abc"), QString()), 0);
    EXPECT_TRUE(IsOne(QStringLiteral("1")));
    EXPECT_FALSE(IsOne(QString()));
    EXPECT_FALSE(IsOne(QStringLiteral("01")));
    EXPECT_EQ(OneZero(true), QStringLiteral("1"));
    EXPECT_EQ(OneZero(false), QStringLiteral("0"));
}
