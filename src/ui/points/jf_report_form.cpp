/*
 * One report window serves four points reports. The mode picks the caption, the columns and the
 * core computation that fills the table.
 */
#include "ui/points/jf_report_form.h"

#include "ui/widgets/ui_context.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

TJFReportForm::TJFReportForm(UiContext &ctx, PointsReport mode, QWidget *parent)
    : TBaseReportForm(ctx, parent), m_mode(mode)
{
    setObjectName(u"TJFReportForm"_s);
    setWindowTitle(PointsReportCaption(mode));
    const QStringList money = PointsReportMoneyColumns(mode);
    QList<TableModel::Column> columns;
    // Each format comes from the heading: money columns named by the mode are Money; headings
    // ending in "积分", or equal to "数量", are Integer; the rest are Text. The heading is both key
    // and caption.
    for (const QString &heading : PointsReportColumns(mode)) {
        TableModel::Format format = TableModel::Format::Text;
        if (money.contains(heading))
            format = TableModel::Format::Money;
        else if (heading.endsWith(u"积分") || heading == u"数量")
            format = TableModel::Format::Integer;
        columns.append({heading, heading, format});
    }
    setColumns(columns);
}

Table TJFReportForm::computeReport(const ReportRange &range)
{
    return PointsReportTable(context().db, m_mode, range);
}

} // namespace velora
