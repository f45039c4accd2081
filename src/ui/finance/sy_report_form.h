#pragma once

#include "ui/widgets/base_report_form.h"

namespace velora {

// The business report window ("营业…报表"): a report window whose mode picks
// the report, its caption and its columns. Each report is computed in core.
class TSyReportForm : public TBaseReportForm
{
    Q_OBJECT

public:
    enum class Mode {
        DailySummary = 3, // "营业日消费汇总报表": settled slips summed per day
    };

    TSyReportForm(UiContext &ctx, Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }

protected:
    Table computeReport(const ReportRange &range) override;

private:
    Mode m_mode;
};

} // namespace velora
