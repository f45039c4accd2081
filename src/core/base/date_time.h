#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace velora {

// Dates and times are stored as ISO text "yyyy-MM-dd HH:mm:ss" (local time).
// Every read and write of a date column goes through these helpers.
namespace DateTimeText {

QString toDb(const QDateTime &dt);
QString toDb(const QDate &d); // midnight of that day
QDateTime fromDb(const QVariant &value);
QDate dateFromDb(const QVariant &value);

// A range "from d1 through d2" covers whole days: >= first and < last. The
// bounds are bare dates, which sort before every time of their day: a column
// holding a day alone (a slip's RU_DATE) and one holding a date and time are
// both found from d1 through d2.
struct DayRange
{
    QString first; // d1
    QString last;  // d2 + 1 day
};
DayRange wholeDays(const QDate &from, const QDate &through);

} // namespace DateTimeText

// Adds months and clamps to the month's end (31 Jan + 1 month = 28/29 Feb).
QDate AddMonths(const QDate &date, int months);
// Calendar days from a to b (the clock time is ignored).
qint64 DaysBetween(const QDateTime &a, const QDateTime &b);

} // namespace velora
