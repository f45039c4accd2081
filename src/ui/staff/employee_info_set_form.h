#pragma once

#include "core/staff/employee_service.h"
#include "ui/widgets/list_edit_form.h"

#include <QColor>

namespace velora {

// "员工信息设置": every employee, present and former; former employees are
// painted in the legend's colour. "增加"/"修改" open TEmployeeInfoForm.
class TEmployeeInfoSetForm : public TListEditForm
{
    Q_OBJECT

public:
    explicit TEmployeeInfoSetForm(UiContext &ctx, QWidget *parent = nullptr);

    // The background of a former employee's row.
    static QColor formerColour();

protected:
    TableCursor loadRows() override;
    bool openEditor(bool isAdd, const Record &current) override;
    Result<void> removeRow(const Record &current) override;
    void afterReload() override;

private:
    EmployeeService m_service;
    qint64 m_selectAfterReload = 0;
};

} // namespace velora
