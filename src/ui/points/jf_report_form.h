#pragma once

#include "core/points/points_reports.h"
#include "ui/widgets/base_report_form.h"

namespace velora {

// The points reports ("积分兑换商品明细表", "兑换现金明细表",
// "积分兑换商品汇总表", "兑换现金汇总表"): a report window whose mode picks
// the report; each is computed in core.
class TJFReportForm : public TBaseReportForm
{
    Q_OBJECT

public:
    TJFReportForm(UiContext &ctx, PointsReport mode, QWidget *parent = nullptr);

    PointsReport mode() const { return m_mode; }

protected:
    Table computeReport(const ReportRange &range) override;

private:
    PointsReport m_mode;
};

} // namespace velora
