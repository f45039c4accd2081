#pragma once

#include "core/staff/employee_service.h"
#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
QT_END_NAMESPACE

namespace velora {

class OptionalDateEdit;
struct UiContext;

// "员工信息": one employee, opened by the employee list for adding or for
// changing its current row. Every rule of "确定" is EmployeeService's.
class TEmployeeInfoForm : public TBaseForm
{
    Q_OBJECT

public:
    // id is the row to change; ignored when adding.
    TEmployeeInfoForm(UiContext &ctx, bool isAdd, qint64 id = 0, QWidget *parent = nullptr);

    // The stored row after "确定" succeeded, else 0.
    qint64 savedId() const { return m_savedId; }
    // The input labelled `label` (without its colon), for tests and tools.
    QWidget *field(const QString &label) const;

    void save(); // "确定"

private:
    QComboBox *dictCombo(int dlb, const QString &label);
    void fill(const Employee &e);
    Employee collect() const;
    void focusField(const QString &column);
    // Refuses a date field whose text is no date; true when all are dates or empty.
    bool datesReadable();

    UiContext &m_ctx;
    EmployeeService m_service;
    bool m_isAdd;
    Employee m_loaded;
    qint64 m_savedId = 0;

    QLineEdit *m_bm = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_sex = nullptr;
    OptionalDateEdit *m_birth = nullptr;
    QLineEdit *m_idCard = nullptr;
    QLineEdit *m_tel = nullptr;
    QLineEdit *m_mail = nullptr;
    QLineEdit *m_qq = nullptr;
    QLineEdit *m_address = nullptr;
    QComboBox *m_education = nullptr;
    QLineEdit *m_card = nullptr;
    QPlainTextEdit *m_history = nullptr;
    QComboBox *m_position = nullptr;
    OptionalDateEdit *m_joined = nullptr;
    OptionalDateEdit *m_contractEnd = nullptr;
    QComboBox *m_department = nullptr;
    QComboBox *m_hireType = nullptr;
    QDoubleSpinBox *m_wage = nullptr;
    QComboBox *m_state = nullptr;
};

} // namespace velora
