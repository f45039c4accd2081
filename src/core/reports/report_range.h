#pragma once

#include <QDate>
#include <QString>

namespace velora {

// The days a report covers, from the start day through the end day, as the
// report window's two date fields give them. The bounds are built as text
// straight from the dates: a stored date-time is text, and no time zone or
// daylight-saving gap may move a midnight.
class ReportRange
{
public:
    ReportRange() = default;
    ReportRange(const QDate &from, const QDate &to) : m_from(from), m_to(to) {}

    QDate from() const { return m_from; }
    QDate to() const { return m_to; }

    // The slip rule of the business and member reports: from the start day
    // (>= slipStart) to before the day after the end day (< slipEnd). Both are
    // bare dates, so a slip holding its day alone ("yyyy-MM-dd") and a row
    // with a time ("yyyy-MM-dd HH:mm:ss") are found alike, and a slip of the
    // day after is never counted twice by two reports side by side.
    QString slipStart() const;
    QString slipEnd() const;
    // The day rule: stored dates compared as "yyyy-MM-dd", both days included.
    QString firstDay() const;
    QString lastDay() const;

private:
    QDate m_from;
    QDate m_to;
};

} // namespace velora
