/*
 * Builds the member report window for one report chosen at construction. Its title and columns
 * come from MemberReports for that report. A card number field is added to the conditions when the
 * report takes one. A report without dates has its conditions hidden and is run straight away.
 * computeReport hands the database, the report, the range and the card number to
 * MemberReports::compute.
 */
#include "ui/accounts/hy_report_form.h"

#include "ui/widgets/ui_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace velora {

THYReportForm::THYReportForm(UiContext &ctx, MemberReport report, QWidget *parent)
    : TBaseReportForm(ctx, parent), m_report(report)
{
    setObjectName(u"THYReportForm"_s);
    setWindowTitle(MemberReports::caption(report));
    setColumns(TableModel::reportColumns(MemberReports::columns(report)));
    setSortableByTitle(true);
    if (MemberReports::takesCardNo(report)) {
        // Last of the conditions, so that Enter in it runs the query.
        auto *label = new QLabel(u"会员卡号："_s, this);
        m_cardNo = new QLineEdit(this);
        m_cardNo->setAccessibleName(label->text());
        label->setBuddy(m_cardNo);
        // With five items in the condition row, at is 3: the label goes to 3 and the edit to 4,
        // both ahead of the last two items.
        const int at = conditionLayout()->count() - 2; // before the stretch and "查询"
        conditionLayout()->insertWidget(at, label);
        conditionLayout()->insertWidget(at + 1, m_cardNo);
    }
    if (!MemberReports::takesDates(report)) {
        setConditionsVisible(false);
        runReport();
    }
}

Table THYReportForm::computeReport(const ReportRange &range)
{
    // A report without the card field gets an empty QString.
    return MemberReports::compute(context().db, m_report, range,
                                  m_cardNo ? m_cardNo->text() : QString());
}

} // namespace velora
