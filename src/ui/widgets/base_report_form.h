#pragma once

#include "core/db/database.h"
#include "core/reports/report_range.h"
#include "ui/widgets/base_form.h"
#include "ui/widgets/table_model.h"

#include <QDate>

QT_BEGIN_NAMESPACE
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QTableView;
class QToolBar;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// Base of every report window: a tool bar "打印", "导出", "退出"; the group
// "查询条件" with "起始日期：" and "结束日期：" (both today when the window
// opens) and "查询"; below it the grid showing the result's columns in their
// order. The report itself is computed in core, as a function from the
// database and a ReportRange (plus the report's own conditions) to a Table;
// a window supplies computeReport(), which calls it, and the columns it shows.
class TBaseReportForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TBaseReportForm(UiContext &ctx, QWidget *parent = nullptr);
    ~TBaseReportForm() override;

    QDate startDate() const;
    QDate endDate() const;
    ReportRange range() const { return {startDate(), endDate()}; }
    QTableView *grid() const { return m_grid; }
    // The result of the last query; null before the first one.
    TableModel *resultModel() const { return m_hasResult ? m_result : nullptr; }

    // "查询": runs the report for the dates entered and shows the result. A
    // database error is shown to the user and leaves the grid as it was.
    void runReport();
    // "导出": the result to a spreadsheet, proposing caption + "_" + today
    // ("yyyyMMdd"). False when there is no result or the export did not happen.
    bool exportResult();
    // "打印": the result with the list layout plus the line
    // "起始日期：" + start + " 至 " + end (the dates of the query shown; none
    // when the conditions are hidden). False when there are no rows.
    bool printResult();

    // A click on a column title sorts the result by that column, a second
    // click on the same title the other way round (when the report allows
    // it); -1 while the rows are in the report's own order.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void sortByTitle(int column);

protected:
    // The report for the range. May throw DbError.
    virtual Table computeReport(const ReportRange &range) = 0;

    // The columns shown, with their titles and formats. None: every column of
    // the result under its own name, as text.
    void setColumns(const QList<TableModel::Column> &columns);

    UiContext &context() const { return m_ctx; }
    // Lets a click on a column title sort the rows (see sortByTitle()).
    void setSortableByTitle(bool on);
    // Hides the group of conditions, for a report that has none.
    void setConditionsVisible(bool visible);
    // Where a report puts conditions of its own; they appear before "查询".
    QHBoxLayout *conditionLayout() const { return m_conditionLayout; }
    QToolBar *toolBar() const { return m_toolBar; }

private:
    UiContext &m_ctx;
    QToolBar *m_toolBar = nullptr;
    QDateEdit *m_startEdit = nullptr;
    QDateEdit *m_endEdit = nullptr;
    QGroupBox *m_conditions = nullptr;
    QHBoxLayout *m_conditionLayout = nullptr;
    QTableView *m_grid = nullptr;
    TableModel *m_result = nullptr;
    bool m_hasResult = false;
    QDate m_queriedStart;
    QDate m_queriedEnd;
    bool m_sortable = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace velora
