#include "core/reports/report_range.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

QString dayText(const QDate &day)
{
    return day.toString(u"yyyy-MM-dd"_s);
}

} // namespace

QString ReportRange::slipStart() const
{
    // A bare date sorts before every time of its day, so slips holding
    // their day alone are found as well as rows with a time.
    return dayText(m_from);
}

QString ReportRange::slipEnd() const
{
    return dayText(m_to.addDays(1));
}

QString ReportRange::firstDay() const
{
    return dayText(m_from);
}

QString ReportRange::lastDay() const
{
    return dayText(m_to);
}

} // namespace velora
