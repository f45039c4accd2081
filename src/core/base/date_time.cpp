/*
 * Converts dates and times to and from the "yyyy-MM-dd HH:mm:ss" text kept in the database, and
 * provides whole-day ranges, month steps and day counts.
 */
#include "date_time.h"

namespace velora {
namespace DateTimeText {

namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QString toDb(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    return dt.toString(kFormat);
}

QString toDb(const QDate &d)
{
    if (!d.isValid())
        return {};
    // A plain date is stored as midnight of that day.
    return QDateTime(d, QTime(0, 0)).toString(kFormat);
}

QDateTime fromDb(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    // Each format is tried in turn, and the first valid parse wins. Text that matches none of them
    // gives an invalid QDateTime.
    QDateTime dt = QDateTime::fromString(text, kFormat);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

QDate dateFromDb(const QVariant &value)
{
    return fromDb(value).date();
}

DayRange wholeDays(const QDate &from, const QDate &through)
{
    // The range ends at the start of the day after `through`, so `through` itself is covered up to
    // its last second.
    return {from.toString(QStringLiteral("yyyy-MM-dd")),
            through.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
}

} // namespace DateTimeText

QDate AddMonths(const QDate &date, int months)
{
    // QDate::addMonths already clamps the day to the length of the target month.
    return date.addMonths(months);
}

qint64 DaysBetween(const QDateTime &a, const QDateTime &b)
{
    // Only the calendar dates count: 23:59 one day to 00:01 the next gives 1.
    return a.date().daysTo(b.date());
}

} // namespace velora
