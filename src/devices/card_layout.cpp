#include "devices/card_layout.h"

#include "core/money/scaled_decimal.h"

#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// A number on the card is plain decimal text ("350.5", "-3", once in a while
// "1e3"); grouping, currency signs and words are not numbers.
std::optional<Money> balanceFrom(const QString &text)
{
    const std::optional<qint64> fen = ParseScaledDecimal(text.trimmed(), 2, DecimalSyntax::Stored);
    if (!fen)
        return std::nullopt;
    return Money::fromFen(*fen);
}

std::optional<qint64> pointsFrom(const QString &text)
{
    // Read to a millionth so that the fraction is cut off, not rounded; a
    // count too large for that has no fraction worth keeping.
    constexpr int kPlaces = 6;
    constexpr qint64 kPerPoint = 1'000'000;
    if (const std::optional<qint64> micro =
            ParseScaledDecimal(text.trimmed(), kPlaces, DecimalSyntax::Stored))
        return *micro / kPerPoint;
    return ParseScaledDecimal(text.trimmed(), 0, DecimalSyntax::Stored);
}

int widthFor(CardKind kind, int mifare, int sle)
{
    return kind == CardKind::MifareOne ? mifare : sle;
}

} // namespace

QByteArray CardLayout::rightAligned(const QString &text, int width)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() >= width)
        return bytes;
    return QByteArray(width - bytes.size(), ' ') + bytes;
}

QString CardLayout::fieldText(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    QByteArray text = nul < 0 ? bytes : bytes.left(nul);
    // Memory never written holds 0xFF; around a text it is padding, like the
    // spaces, and a field of nothing else has no text.
    const auto erased = [](char c) { return c == char(0xFF); };
    while (!text.isEmpty() && erased(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && erased(text.back()))
        text.chop(1);
    // Cards written on a Chinese desktop hold the local code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(text);
    if (utf8.hasError()) {
        QStringDecoder gb("GB18030");
        decoded = gb.isValid() ? gb.decode(text) : QString::fromLatin1(text);
    }
    return decoded.trimmed();
}

QByteArray CardLayout::mifareBlock(const QString &text)
{
    return rightAligned(text, kMifareBlockSize);
}

QString CardLayout::mifareText(const QByteArray &block)
{
    return fieldText(block.left(kMifareBlockSize));
}

QByteArray CardLayout::sle4442Memory(const CardTexts &texts)
{
    return rightAligned(texts.cardNo, kSleCardNoWidth) +
           rightAligned(texts.balance, kSleBalanceWidth) +
           rightAligned(texts.points, kSlePointsWidth);
}

CardTexts CardLayout::sle4442Texts(const QByteArray &memory)
{
    const qsizetype nul = memory.indexOf('\0');
    const QByteArray text = nul < 0 ? memory : memory.left(nul);
    CardTexts texts;
    texts.cardNo = fieldText(text.mid(0, kSleCardNoWidth));
    texts.balance = fieldText(text.mid(kSleCardNoWidth, kSleBalanceWidth));
    texts.points = fieldText(text.mid(kSleCardNoWidth + kSleBalanceWidth, kSlePointsWidth));
    return texts;
}

QString CardLayout::balanceText(Money balance)
{
    return balance.toShortest();
}

QString CardLayout::pointsText(qint64 points)
{
    return QString::number(points);
}

Result<CardTexts> CardLayout::forWrite(CardKind kind, const TMemberInfo &info)
{
    const CardTexts out{info.cardNo, balanceText(info.balance), pointsText(info.points)};
    if (out.cardNo.toUtf8().size() > widthFor(kind, kMifareBlockSize, kSleCardNoWidth))
        return Result<CardTexts>::refuse(u"卡号超出IC卡可写入的长度。"_s, u"cardNo"_s);
    if (out.balance.toUtf8().size() > widthFor(kind, kMifareBlockSize, kSleBalanceWidth))
        return Result<CardTexts>::refuse(u"余额超出IC卡可写入的长度。"_s, u"balance"_s);
    if (out.points.toUtf8().size() > widthFor(kind, kMifareBlockSize, kSlePointsWidth))
        return Result<CardTexts>::refuse(u"积分超出IC卡可写入的长度。"_s, u"points"_s);
    return Result<CardTexts>::success(out);
}

std::optional<TMemberInfo> CardLayout::fromTexts(const CardTexts &texts)
{
    const std::optional<Money> balance = balanceFrom(texts.balance);
    const std::optional<qint64> points = pointsFrom(texts.points);
    if (!balance || !points)
        return std::nullopt;
    return TMemberInfo{texts.cardNo, *balance, *points, {}};
}

} // namespace velora
