#pragma once

#include "core/db/table.h"
#include "ui/widgets/tree_picker_form.h"

QT_BEGIN_NAMESPACE
class QLineEdit;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// "员工查询": picks the employee of a line's employee column. A department
// tree ("全部类别" and the departments) and the employees, newest code first;
// the search box with Enter or "查询" lists those whose code contains the
// text. "确定" or a double click closes with the employee's code, "退出"
// without one.
class TYGCXForm : public TTreePickerForm
{
    Q_OBJECT

public:
    explicit TYGCXForm(UiContext &ctx, QWidget *parent = nullptr);

    // The chosen employee's code; empty after "退出".
    QString chosenCode() const { return m_chosen; }

    QLineEdit *searchEdit() const { return m_search; }

    void search(); // "查询"
    void choose(); // "确定"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showEmployees(const QString &department, const QString &code);

    Table m_employees;
    QString m_chosen;
    QLineEdit *m_search = nullptr;
};

// Shows the picker modally: the chosen code, or empty.
QString ChooseEmployee(UiContext &ctx, QWidget *parent = nullptr);

} // namespace velora
