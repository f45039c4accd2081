#pragma once

#include "core/db/database.h"
#include "ui/widgets/base_form.h"

#include <QDate>

#include <memory>

QT_BEGIN_NAMESPACE
class QAbstractItemModel;
class QDateEdit;
class QHBoxLayout;
class QSqlQuery;
class QStandardItemModel;
class QTableView;
class QToolBar;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// Base of every report window: a tool bar "打印", "导出", "退出"; the group
// "查询条件" with "起始日期：" and "结束日期：" (both today when the window
// opens) and "查询"; below it the grid showing the result's columns in their
// order. A report supplies runQuery().
class TBaseReportForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TBaseReportForm(UiContext &ctx, QWidget *parent = nullptr);
    ~TBaseReportForm() override;

    QDate startDate() const;
    QDate endDate() const;
    QTableView *grid() const { return m_grid; }
    // The result of the last query; null before the first one.
    QAbstractItemModel *resultModel() const { return m_result.get(); }

    // "查询": runs the report for the dates entered and shows the result. A
    // database error is shown to the user and leaves the grid as it was.
    void runReport();
    // "导出": the result to a spreadsheet, proposing caption + "_" + today
    // ("yyyyMMdd"). False when there is no result or the export did not happen.
    bool exportResult();
    // "打印": the result with the list layout plus the line
    // "起始日期：" + start + " 至 " + end (the dates of the query shown).
    // False when there are no rows.
    bool printResult();

protected:
    // The report's rows for the whole days `from` through `to`, as the model
    // the grid shows (null for none). May throw DbError.
    virtual std::unique_ptr<QAbstractItemModel> runQuery(const QDate &from, const QDate &to) = 0;

    // Every row of `query`, columns in the query's order. `titles` name the
    // columns by position; a missing or empty title keeps the column's name.
    // A null value stays null (an empty cell).
    static std::unique_ptr<QStandardItemModel> modelFromQuery(QSqlQuery &query,
                                                              const QStringList &titles = {});

    UiContext &context() const { return m_ctx; }
    // Where a report puts conditions of its own; they appear before "查询".
    QHBoxLayout *conditionLayout() const { return m_conditionLayout; }
    QToolBar *toolBar() const { return m_toolBar; }

private:
    UiContext &m_ctx;
    QToolBar *m_toolBar = nullptr;
    QDateEdit *m_startEdit = nullptr;
    QDateEdit *m_endEdit = nullptr;
    QHBoxLayout *m_conditionLayout = nullptr;
    QTableView *m_grid = nullptr;
    std::unique_ptr<QAbstractItemModel> m_result;
    QDate m_queriedStart;
    QDate m_queriedEnd;
};

} // namespace velora
