/*
 * Lets the cashier pick one employee. Departments fill the tree and the whole employee table is
 * loaded once; each tree click or search refilters that in-memory table into the grid. The search
 * text matches anywhere in the code, ignoring case, and Enter in the search box runs the search.
 * choose stores the current row's code and accepts, and ChooseEmployee shows the dialog modally
 * and returns that code.
 */
#include "ui/cashier/ygcx_form.h"

#include "ui/widgets/form_fields.h"

#include "core/staff/department_service.h"
#include "core/staff/employee_service.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velora {

TYGCXForm::TYGCXForm(UiContext &ctx, QWidget *parent) : TTreePickerForm(parent)
{
    setObjectName(u"TYGCXForm"_s);
    setWindowTitle(u"员工查询"_s);

    // A tree click lists that department's employees and drops any code filter.
    makeTree(u"departmentTree"_s, u"部门"_s, 180,
             [this](const QString &department) { showEmployees(department, QString()); });
    // If a load fails, the error is shown and the dialog opens with whatever was read before the
    // failure.
    try {
        for (const Department &d : DepartmentService(ctx.db).list())
            addTreeNode(d.code, d.name);
        m_employees = EmployeeService(ctx.db, ctx.clock).list();
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }

    m_search = makeRowEdit(u"员工编码："_s, u"员工编码："_s);
    // Lets eventFilter catch Enter here, run the search and consume the key.
    m_search->installEventFilter(this);
    QPushButton *query = NamedButton(u"查询"_s, this, 80);
    connect(query, &QPushButton::clicked, this, &TYGCXForm::search);
    rowAbove()->addWidget(query);

    makeGrid(u"employeeGrid"_s, u"员工"_s,
             {u"员工编码"_s, u"员工姓名"_s, u"性别"_s, u"部门"_s, u"职务"_s},
             QAbstractItemView::SingleSelection);
    layOutFrame(u"确定"_s, [this] { choose(); });

    showEmployees(QString(), QString());
    resize(720, 460);
    m_search->setFocus();
}

bool TYGCXForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            search();
            return true;
        }
    }
    return TTreePickerForm::eventFilter(watched, event);
}

void TYGCXForm::search()
{
    // A search ignores the tree's department and covers all employees; an empty text lists
    // everyone.
    showEmployees(QString(), m_search->text().trimmed());
    // Selects and focuses the first match so choose can take it at once.
    if (grid()->rowCount() > 0) {
        grid()->selectRow(0);
        grid()->setFocus();
    }
}

void TYGCXForm::showEmployees(const QString &department, const QString &code)
{
    QList<int> rows;
    // Collects row indexes into m_employees. An empty department or code applies no filter on that
    // column.
    for (int r = 0; r < m_employees.rowCount(); ++r) {
        const QString bm = m_employees.value(r, u"BM").toString();
        if (!department.isEmpty() && m_employees.value(r, u"YBM").toString() != department)
            continue;
        if (!code.isEmpty() && !bm.contains(code, Qt::CaseInsensitive))
            continue;
        rows << r;
    }
    // Newest code first, as the employee list.
    std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) {
        return m_employees.value(a, u"BM").toString() > m_employees.value(b, u"BM").toString();
    });
    QTableWidget *employees = grid();
    // Resizing to the match count drops the rows left over from the previous list.
    employees->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const Record e = m_employees.record(rows.at(i));
        employees->setItem(i, 0, codeCell(e.value(u"BM"_s).toString()));
        employees->setItem(i, 1, readOnlyCell(e.value(u"NAME"_s).toString()));
        employees->setItem(i, 2, readOnlyCell(e.value(u"YSEX_C"_s).toString()));
        employees->setItem(i, 3, readOnlyCell(e.value(u"YBM_C"_s).toString()));
        employees->setItem(i, 4, readOnlyCell(e.value(u"YZW_C"_s).toString()));
    }
    employees->resizeColumnsToContents();
}

void TYGCXForm::choose()
{
    const int row = grid()->currentRow();
    // With no current row, or a row without a code cell, the dialog stays open.
    if (row < 0 || !grid()->item(row, 0))
        return;
    m_chosen = rowCode(row);
    accept();
}

QString ChooseEmployee(UiContext &ctx, QWidget *parent)
{
    // The chosen code is read after exec returns; it is empty when the dialog closed without a
    // choice.
    TYGCXForm form(ctx, parent);
    form.exec();
    return form.chosenCode();
}

} // namespace velora
