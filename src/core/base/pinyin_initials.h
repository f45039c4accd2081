#pragma once

#include <QString>

namespace velora {

// Initial letters of the pronunciation of a name, for the pinyin code that
// staff search by. Per character:
// - a first-level GB2312 character gives the letter of its code range (that
//   level is laid out in pinyin order), so these keep the letters they always
//   had, also where a character has several readings (长 "C", 曾 "Z");
// - any other Han character gives the initial of its first Mandarin reading
//   in the Unicode Han database (婷 "T", 鑫 "X");
// - Latin letters and digits, half- or full-width, stay as they are;
// - anything else (punctuation, spaces, symbols) gives no letter, and a space
//   in lower-case mode.
// Letters come upper case, or lower case when upperCase is false.
QString PinyinInitials(const QString &text, bool upperCase = true);

} // namespace velora
