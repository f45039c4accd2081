#pragma once

#include <QString>

namespace velora {

// Initial letters of the pronunciation of the leading Chinese characters.
// The text is taken as GB2312 bytes, two at a time; each pair maps to a letter
// by its code range. In upper-case mode the first pair outside every range ends
// the code (so "张三2" gives "ZS" and a name starting with a Latin letter or a
// digit gives ""); in lower-case mode such a pair gives a space.
QString PinyinInitials(const QString &text, bool upperCase = true);

} // namespace velora
