/*
 * Sets the report window's caption and columns from its mode and computes that mode's table;
 * DailySummary is the only mode. Each heading from DailySalesSummaryMoneyColumns becomes a Money
 * column with the heading in both of its first two fields.
 */
#include "ui/finance/sy_report_form.h"

#include "core/finance/daily_sales_summary.h"
#include "ui/widgets/ui_context.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

TSyReportForm::TSyReportForm(UiContext &ctx, Mode mode, QWidget *parent)
    : TBaseReportForm(ctx, parent), m_mode(mode)
{
    setObjectName(u"TSyReportForm"_s);
    switch (m_mode) {
    case Mode::DailySummary: {
        setWindowTitle(u"营业日消费汇总报表"_s);
        QList<TableModel::Column> columns = {
            {u"消费日期"_s, u"消费日期"_s},
            {u"顾客人数"_s, u"顾客人数"_s, TableModel::Format::Integer},
        };
        for (const QString &heading : DailySalesSummaryMoneyColumns())
            columns.append({heading, heading, TableModel::Format::Money});
        setColumns(columns);
        break;
    }
    }
}

Table TSyReportForm::computeReport(const ReportRange &range)
{
    switch (m_mode) {
    case Mode::DailySummary:
        return DailySalesSummary(context().db, range);
    }
    // Reached only for a Mode value outside the listed cases, which yields an empty Table.
    return {};
}

} // namespace velora
