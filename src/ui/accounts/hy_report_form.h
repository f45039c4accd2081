#pragma once

#include "core/accounts/member_reports.h"
#include "ui/widgets/base_report_form.h"

QT_BEGIN_NAMESPACE
class QLineEdit;
QT_END_NAMESPACE

namespace velora {

// The member report window: one of the member reports, chosen when the
// window is made, over the dates entered. Reports 1 and 4 also take
// "会员卡号："; the two member lists have no conditions and are shown as the
// window opens. A click on a column title sorts by it, a second click the
// other way round.
class THYReportForm : public TBaseReportForm
{
    Q_OBJECT

public:
    THYReportForm(UiContext &ctx, MemberReport report, QWidget *parent = nullptr);

    MemberReport report() const { return m_report; }
    // "会员卡号：", or null for a report that does not take it.
    QLineEdit *cardNoEdit() const { return m_cardNo; }

protected:
    Table computeReport(const ReportRange &range) override;

private:
    MemberReport m_report;
    QLineEdit *m_cardNo = nullptr;
};

} // namespace velora
