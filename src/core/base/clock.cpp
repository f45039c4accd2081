/*
 * Gives the local time with milliseconds dropped, matching whole-second stored text.
 */
#include "clock.h"

namespace velora {

QDateTime SystemClock::now() const
{
    QDateTime dt = QDateTime::currentDateTime();
    dt.setTime(QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
    return dt;
}

} // namespace velora
