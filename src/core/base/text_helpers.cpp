/*
 * Small text conversions used across the core. It turns UTF-8 text into hexadecimal and back,
 * builds document numbers from a date and a zero-padded serial, counts substrings, and reads and
 * writes "1"/"0" flags. FormatDocNo relies on NormaliseDateFormat to turn a case-insensitive user
 * format into Qt's format letters.
 */
#include "text_helpers.h"

#include <QStringDecoder>

namespace velora {

qint64 HexToInt(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    qint64 value = 0;
    for (const QChar c : t) {
        int digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        // Invalid characters still shift the value: "1G" gives 1 × 16 + 0 = 16, not 1.
        value = value * 16 + digit;
    }
    return value;
}

QString StrToHex(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

QString HexToStr(const QString &hex)
{
    QByteArray bytes;
    const qsizetype pairs = hex.size() / 2;
    bytes.reserve(pairs);
    for (qsizetype i = 0; i < pairs; ++i) {
        const QString pair = hex.mid(i * 2, 2);
        // Each pair goes through HexToInt and is masked to one byte: "4A" gives 74.
        bytes.append(static_cast<char>(HexToInt(pair) & 0xFF));
    }
    // Our own files hold UTF-8; settings files written on a Chinese desktop hold
    // the local code page, which is read as GB18030 when the bytes are not UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // A stateless decoder sets hasError for any invalid UTF-8 sequence anywhere in the buffer.
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    if (gb.isValid())
        return gb.decode(bytes);
    // Reached when no GB18030 codec is available; invalid bytes then decode as replacement
    // characters.
    return QString::fromUtf8(bytes);
}

QString NormaliseDateFormat(const QString &format)
{
    // The stored formats use the letters without regard to case; Qt needs
    // yyyy/MM/dd (mm would be minutes) and HH/mm/ss for times.
    QString f = format.trimmed();
    QString out;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i).toLower();
        if (c == u'y')
            out += u'y';
        else if (c == u'm')
            out += u'M';
        else if (c == u'd')
            out += u'd';
        else if (c == u'h')
            out += u'H';
        else if (c == u'n')
            out += u'm';
        else if (c == u's')
            out += u's';
        else if (c.isLetter())
            out += QStringLiteral("'") + f.at(i) + QStringLiteral("'");
        else
            out += f.at(i);
    }
    return out;
}

QString FormatDocNo(qint64 serial, int width, const QString &dateFormat, const QDateTime &now)
{
    const QString n = QString::number(serial);
    // For example, serial 12345 at width 4 gives an empty text.
    if (n.size() > width)
        return {};
    QString result;
    const QString f = dateFormat.trimmed();
    if (!f.isEmpty())
        result = now.toString(NormaliseDateFormat(f));
    // Serial 42 at width 5 adds "00042" after the formatted date.
    result += QString(width - n.size(), u'0');
    result += n;
    return result;
}

int CountOccurrences(const QString &text, const QString &part)
{
    if (part.isEmpty())
        return 0;
    QString rest = text;
    rest.remove(part);
    // Divides the length lost by removing every occurrence by the part's length: "aXbXc" with "X"
    // gives (5 − 3) / 1 = 2.
    return static_cast<int>((text.size() - rest.size()) / part.size());
}

bool IsOne(const QString &text)
{
    return text == u"1";
}

QString OneZero(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace velora
