#pragma once

#include "core/staff/department_service.h"
#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QPushButton;
class QTableWidget;
QT_END_NAMESPACE

namespace velora {

class InPlaceGridEdits;
struct UiContext;

// "部门设置": the departments (dictionary category 12) with their function,
// edited in place. A changed cell is stored as soon as its editor closes; a
// new row is stored once it has a name. A row that could not be stored yet
// is pending, and closing the window asks about it.
class TDeptInfoSetForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TDeptInfoSetForm(UiContext &ctx, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }

    void addDepartment();    // "增加"
    void deleteDepartment(); // "删除"
    bool saveCurrent();      // "保存"

protected:
    // Closing with a pending row asks "是否保存"; a refused row keeps the
    // window open.
    void done(int result) override;

private:
    enum Column { CodeColumn = 0, NameColumn = 1, FunctionColumn = 2 };

    void load(qint64 currentId = 0);
    qint64 rowId(int row) const;
    QString cellText(int row, int column) const;
    bool isUnnamedNew(int row) const;
    // Stores one row; false after showing the refusal.
    bool storeRow(int row);

    DepartmentService m_service;
    bool m_loading = false;
    QTableWidget *m_grid = nullptr;
    InPlaceGridEdits *m_edits = nullptr;
};

} // namespace velora
