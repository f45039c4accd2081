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
    return dayText(m_from) + u" 00:00:00"_s;
}

QString ReportRange::slipEnd() const
{
    return dayText(m_to.addDays(1)) + u" 00:00:00"_s;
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
