#pragma once

#include <QDateTime>
#include <QString>

namespace velora {

// Sum of digit × 16^position over the trimmed, upper-cased text; characters
// other than 0-9 and A-F count 0; empty text gives 0.
qint64 HexToInt(const QString &text);
// Each UTF-8 byte of the text as two upper-case hexadecimal digits.
QString StrToHex(const QString &text);
// Each pair of hexadecimal digits from the left becomes one byte (UTF-8 text);
// a last unpaired digit is ignored.
QString HexToStr(const QString &hex);

// Today formatted with the date format (letters without regard to case:
// YYYY year, MM month, DD day), then the serial zero-padded to the width.
// Empty when the serial has more digits than the width.
QString FormatDocNo(qint64 serial, int width, const QString &dateFormat, const QDateTime &now);
// Turns a user's date format (yyyymmdd, YYYY-MM-DD, ...) into Qt's format.
QString NormaliseDateFormat(const QString &format);

// How often part occurs in text (non-overlapping, as the length arithmetic gives).
int CountOccurrences(const QString &text, const QString &part);

bool IsOne(const QString &text);
QString OneZero(bool value);

} // namespace velora
