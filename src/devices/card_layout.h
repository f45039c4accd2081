#pragma once

#include "core/base/result.h"
#include "devices/card_member_info.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velora {

enum class CardKind { MifareOne, Sle4442 };

// The card number, balance and points as the texts that stand on the card.
struct CardTexts
{
    QString cardNo;
    QString balance;
    QString points;

    bool operator==(const CardTexts &other) const = default;
};

// Where the card image lives on each kind of card, byte for byte.
// Mifare One: sector 1, blocks 4/5/6 hold card number, balance and points,
// each right-aligned in 16 characters. SLE4442: main memory from address 32,
// card number in 12, balance in 10, points in 10 characters.
class CardLayout
{
public:
    static constexpr int kMifareSector = 1;
    static constexpr int kMifareKeyMode = 0;
    static constexpr int kMifareCardNoBlock = 4;
    static constexpr int kMifareBalanceBlock = 5;
    static constexpr int kMifarePointsBlock = 6;
    static constexpr int kMifareBlockSize = 16;

    static constexpr int kSleAddress = 32;
    static constexpr int kSleWriteLength = 32;
    static constexpr int kSleReadLength = 64;
    static constexpr int kSleCardNoWidth = 12;
    static constexpr int kSleBalanceWidth = 10;
    static constexpr int kSlePointsWidth = 10;

    // The text's bytes padded with spaces on the left to `width` ("%<width>s").
    // The caller has made sure the text fits.
    static QByteArray rightAligned(const QString &text, int width);
    // The text of a field: up to the first NUL byte, decoded, spaces and
    // erased bytes (0xFF) trimmed.
    static QString fieldText(const QByteArray &bytes);

    static QByteArray mifareBlock(const QString &text);
    static QString mifareText(const QByteArray &block);

    // The 32 bytes written from address 32.
    static QByteArray sle4442Memory(const CardTexts &texts);
    // Card number, balance and points from the bytes read at address 32
    // (the text ends at the first NUL byte, as the reader hands it over).
    static CardTexts sle4442Texts(const QByteArray &memory);

    // The texts that go onto the card. Refused, with the message to show,
    // when a text does not fit its field on this kind of card.
    static Result<CardTexts> forWrite(CardKind kind, const TMemberInfo &info);
    // The image read back from the card's texts (the extra text left empty);
    // nothing when the balance or the points is not a number. Points are
    // whole: a fraction another program wrote is dropped.
    static std::optional<TMemberInfo> fromTexts(const CardTexts &texts);

    // The balance as the card holds it: a plain decimal without trailing
    // zeros ("350.5", "100", "0").
    static QString balanceText(Money balance);
    static QString pointsText(qint64 points);
};

} // namespace velora
