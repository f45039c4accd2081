#include "devices/card_layout.h"

#include "core/money/rounding.h"

#include <QStringDecoder>

#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

std::optional<double> parseNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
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
    const QByteArray text = nul < 0 ? bytes : bytes.left(nul);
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

QByteArray CardLayout::sle4442Memory(const TMemberInfo &info)
{
    return rightAligned(info.cardNo, kSleCardNoWidth) +
           rightAligned(info.balance, kSleBalanceWidth) +
           rightAligned(info.points, kSlePointsWidth);
}

TMemberInfo CardLayout::sle4442Info(const QByteArray &memory)
{
    const qsizetype nul = memory.indexOf('\0');
    const QByteArray text = nul < 0 ? memory : memory.left(nul);
    TMemberInfo info;
    info.cardNo = fieldText(text.mid(0, kSleCardNoWidth));
    info.balance = fieldText(text.mid(kSleCardNoWidth, kSleBalanceWidth));
    info.points = fieldText(text.mid(kSleCardNoWidth + kSleBalanceWidth, kSlePointsWidth));
    return info;
}

QString CardLayout::numberText(double value, int decimals)
{
    QString text = QString::number(RoundMoney(value, decimals), 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == u"-0")
        text = u"0"_s;
    return text;
}

Result<TMemberInfo> CardLayout::forWrite(CardKind kind, const TMemberInfo &info)
{
    const std::optional<double> balance = parseNumber(info.balance);
    if (!balance)
        return Result<TMemberInfo>::refuse(u"余额不是有效的数字，不能写入IC卡。"_s, u"balance"_s);
    const std::optional<double> points = parseNumber(info.points);
    if (!points)
        return Result<TMemberInfo>::refuse(u"积分不是有效的数字，不能写入IC卡。"_s, u"points"_s);

    TMemberInfo out = info;
    out.balance = numberText(*balance);
    out.points = numberText(*points);

    if (out.cardNo.toUtf8().size() > widthFor(kind, kMifareBlockSize, kSleCardNoWidth))
        return Result<TMemberInfo>::refuse(u"卡号超出IC卡可写入的长度。"_s, u"cardNo"_s);
    if (out.balance.toUtf8().size() > widthFor(kind, kMifareBlockSize, kSleBalanceWidth))
        return Result<TMemberInfo>::refuse(u"余额超出IC卡可写入的长度。"_s, u"balance"_s);
    if (out.points.toUtf8().size() > widthFor(kind, kMifareBlockSize, kSlePointsWidth))
        return Result<TMemberInfo>::refuse(u"积分超出IC卡可写入的长度。"_s, u"points"_s);
    return Result<TMemberInfo>::success(out);
}

bool CardLayout::hasNumbers(const TMemberInfo &info)
{
    return parseNumber(info.balance).has_value() && parseNumber(info.points).has_value();
}

} // namespace velora
