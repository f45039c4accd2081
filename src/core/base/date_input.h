#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace velora {

// A date as it is typed at the desk: "1990-05-06", "1990/5/6", "1990.05.06",
// "1990年5月6日" or the eight digits "19900506", full-width digits included.
// Anything else, an impossible day or a year before 1900 gives no date: a
// typed date is never guessed at. Empty text is the caller's "no date".
std::optional<QDate> DateFromInput(const QString &text);

// How a date is shown in a date field, and so what DateFromInput reads back.
QString DateInputText(const QDate &date);

} // namespace velora
