// The card images byte for byte, and how their texts come back.
#include "devices/card_layout.h"
#include "support/card_image_printer.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

TEST(CardLayout, MifareBlocksHoldTheTextAtTheRightEndOfSixteenCharacters)
{
    EXPECT_EQ(CardLayout::mifareBlock(u"A1001"_s), QByteArray("           A1001"));
    EXPECT_EQ(CardLayout::mifareBlock(u"350.5"_s), QByteArray("           350.5"));
    EXPECT_EQ(CardLayout::mifareBlock(u"120"_s), QByteArray("             120"));
    EXPECT_EQ(CardLayout::mifareBlock(u" "_s), QByteArray(16, ' '));
    EXPECT_EQ(CardLayout::mifareBlock(u"会员1"_s), QByteArray(9, ' ') + u"会员1"_s.toUtf8());

    EXPECT_EQ(CardLayout::mifareText("           A1001"), u"A1001"_s);
    EXPECT_EQ(CardLayout::mifareText(QByteArray(16, ' ')), QString());
    // Only the first 16 bytes count, and the text ends at a NUL byte.
    EXPECT_EQ(CardLayout::mifareText("           A1001XYZ"), u"A1001"_s);
    EXPECT_EQ(CardLayout::mifareText(QByteArray("  120\0\0\0\0\0\0\0\0\0\0\0", 16)), u"120"_s);
    // A card written on a Chinese desktop holds the local code page.
    EXPECT_EQ(CardLayout::mifareText(QByteArray::fromHex("2020202020202020202020C3C0B7A231")),
              u"美发1"_s);
}

TEST(CardLayout, Sle4442ImageIsThirtyTwoCharactersFromAddress32)
{
    const QByteArray memory = CardLayout::sle4442Memory({u"88001"_s, u"0"_s, u"0"_s});
    EXPECT_EQ(memory, QByteArray("       88001         0         0"));
    EXPECT_EQ(memory.size(), 32);

    // 64 bytes are read: the image, then whatever follows on the card.
    const QByteArray read = memory + QByteArray(32, char(0xFF));
    EXPECT_EQ(CardLayout::sle4442Texts(read), (CardTexts{u"88001"_s, u"0"_s, u"0"_s}));
    EXPECT_EQ(CardLayout::sle4442Texts(QByteArray("A23456789012  350.50001234567890")),
              (CardTexts{u"A23456789012"_s, u"350.5000"_s, u"1234567890"_s}));
    // The reader hands over the text up to its first NUL byte.
    EXPECT_EQ(CardLayout::sle4442Texts(QByteArray("       88001\0        0         0", 32)),
              (CardTexts{u"88001"_s, {}, {}}));
}

// Memory never written holds 0xFF (SLE4442) or 0x00 (Mifare One): no text,
// rather than a row of undecodable characters.
TEST(CardLayout, ErasedMemoryReadsAsNoText)
{
    EXPECT_EQ(CardLayout::sle4442Texts(QByteArray(64, char(0xFF))), CardTexts{});
    EXPECT_EQ(CardLayout::mifareText(QByteArray(16, char(0xFF))), QString());
    EXPECT_EQ(CardLayout::mifareText(QByteArray(16, '\0')), QString());
    // Erased bytes around a text are padding, like spaces.
    EXPECT_EQ(CardLayout::sle4442Texts(QByteArray(7, char(0xFF)) + "88001" +
                                       QByteArray(9, char(0xFF)) + "0" +
                                       QByteArray(10, char(0xFF))),
              (CardTexts{u"88001"_s, u"0"_s, {}}));
    EXPECT_EQ(CardLayout::mifareText(QByteArray(11, char(0xFF)) + "A1001"), u"A1001"_s);
}

// The same amounts give the same bytes as ever: an amount as stored (REAL
// yuan) goes onto the card as its decimal, without trailing zeros.
TEST(CardLayout, NumbersGoOntoTheCardWithoutTrailingZeros)
{
    struct Case
    {
        double stored;
        const char *text;
    };
    const Case cases[] = {{350.5, "350.5"}, {350.456, "350.46"}, {0.29 * 100, "29"},
                          {1.005, "1.01"},  {-0.001, "0"},       {0, "0"},
                          {100.0, "100"},   {-12.3, "-12.3"},    {0.1 + 0.2, "0.3"}};
    for (const Case &c : cases) {
        const Result<CardTexts> texts =
            CardLayout::forWrite(CardKind::MifareOne, {u"A1"_s, Money::fromDb(c.stored), 0, {}});
        ASSERT_TRUE(texts.ok()) << c.stored;
        EXPECT_EQ(texts->balance, QString::fromLatin1(c.text)) << c.stored;
    }
    EXPECT_EQ(CardLayout::pointsText(120), u"120"_s);
    EXPECT_EQ(CardLayout::pointsText(-3), u"-3"_s);
}

TEST(CardLayout, TextsReadBackAsNumbersOrNotAtAll)
{
    struct Case
    {
        QString balance;
        QString points;
        std::optional<TMemberInfo> read;
    };
    const auto image = [](qint64 fen, qint64 points) {
        return std::optional(TMemberInfo{u"A1"_s, Money::fromFen(fen), points, {}});
    };
    const Case cases[] = {
        {u"350.5"_s, u"-3"_s, image(35050, -3)},
        {u"350.5000"_s, u"1234567890"_s, image(35050, 1234567890)},
        {u"1.005"_s, u"0"_s, image(101, 0)},
        {u"1e3"_s, u"+7"_s, image(100000, 7)},
        // A fraction of a point another program wrote is dropped, not rounded.
        {u"0"_s, u"12.9"_s, image(0, 12)},
        {u"0"_s, u"-0.5"_s, image(0, 0)},
        // The widest count an SLE4442 card holds.
        {u"0"_s, u"9999999999"_s, image(0, 9999999999)},
        {{}, u"0"_s, std::nullopt},
        {u"0"_s, u"nan"_s, std::nullopt},
        {u"1,000"_s, u"0"_s, std::nullopt},
        {u"￥12"_s, u"0"_s, std::nullopt},
        {u"12元"_s, u"0"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CardLayout::fromTexts({u"A1"_s, c.balance, c.points}), c.read)
            << c.balance.toStdString() << " " << c.points.toStdString();
    }
}
