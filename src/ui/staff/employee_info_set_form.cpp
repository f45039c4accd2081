/*
 * Shows every employee through the TListEditForm hooks. loadRows takes the rows from
 * EmployeeService, openEditor runs TEmployeeInfoForm modally, removeRow deletes through the
 * service, and afterReload reselects a just-saved row and updates the record count. openEditor
 * leaves the saved id in m_selectAfterReload; afterReload uses it once and clears it. Rows whose
 * YST equals EmployeeService::Left are painted in formerColour, and a legend under the grid
 * explains that colour.
 */
#include "ui/staff/employee_info_set_form.h"

#include "ui/widgets/frozen_columns.h"

#include "ui/staff/employee_info_form.h"
#include "ui/widgets/ui_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

TEmployeeInfoSetForm::TEmployeeInfoSetForm(UiContext &ctx, QWidget *parent)
    : TListEditForm(ctx, parent), m_service(ctx.db, ctx.clock)
{
    setWindowTitle(u"员工信息设置"_s);
    setObjectName(u"TEmployeeInfoSetForm"_s);
    setColumns({
        {u"BM"_s, u"员工编号"_s},
        {u"NAME"_s, u"员工姓名"_s},
        {u"YSEX_C"_s, u"性别"_s},
        {u"YZW_C"_s, u"职务"_s},
        {u"YBM_C"_s, u"部门"_s},
        {u"YST_C"_s, u"职位状态"_s},
        {u"KQK"_s, u"员工卡号"_s},
        {u"YTEL"_s, u"电话"_s},
        {u"YDATE"_s, u"出生日期"_s, Format::Date},
        {u"YIDCARD"_s, u"身份证号"_s},
        {u"YXL_C"_s, u"最高学历"_s},
        {u"YPYTYPE_C"_s, u"聘用性质"_s},
        {u"YJBGZ"_s, u"基本工资"_s, Format::Money},
        {u"YMAIL"_s, u"电子邮箱"_s},
        {u"YQQ"_s, u"QQ"_s},
        {u"YADD"_s, u"家庭地址"_s},
        {u"YRDATE"_s, u"入职日期"_s, Format::Date},
        {u"YHDQDATE"_s, u"合同到期"_s, Format::Date},
        {u"YLDATE"_s, u"离职日期"_s, Format::Date},
        {u"YMDATE"_s, u"建档时间"_s, Format::Date},
    });
    addStandardButtons(Add | Edit | Delete | Exit);
    // For every other row, a default-constructed QColor is returned.
    model()->setRowColour([](const Table &rows, int row) {
        return rows.value(row, u"YST"_s).toString() == EmployeeService::Left ? formerColour()
                                                                             : QColor();
    });
    // Number, name, sex and position stay in view while the grid scrolls sideways.
    new FrozenColumns(grid(), 4);

    // Legend of the row colour.
    auto *legend = new QHBoxLayout;
    auto *swatch = new QLabel(u"颜色"_s, this);
    swatch->setAutoFillBackground(true);
    // The swatch takes its colour from formerColour(), so the legend and the painted rows always
    // match.
    swatch->setStyleSheet(u"background-color: %1; padding: 2px 8px;"_s.arg(formerColour().name()));
    legend->addWidget(swatch);
    legend->addWidget(new QLabel(u"表示员工已离职"_s, this));
    legend->addStretch(1);
    contentLayout()->addLayout(legend);

    // The list is loaded last, after the columns, buttons and row colour are set up.
    reload();
}

QColor TEmployeeInfoSetForm::formerColour()
{
    return QColor(242, 170, 237);
}

TableCursor TEmployeeInfoSetForm::loadRows()
{
    return m_service.list();
}

bool TEmployeeInfoSetForm::openEditor(bool isAdd, const Record &current)
{
    // The dialog lives on the stack for one modal run. For "增加", the id read from the current row
    // is ignored by the editor.
    TEmployeeInfoForm editor(context(), isAdd, current.value(u"ID"_s).toLongLong(), this);
    if (editor.exec() != QDialog::Accepted)
        return false;
    // A nonzero id is stored only when the editor accepted after a save.
    m_selectAfterReload = editor.savedId();
    return true;
}

Result<void> TEmployeeInfoSetForm::removeRow(const Record &current)
{
    return m_service.remove(current.value(u"ID"_s).toLongLong());
}

void TEmployeeInfoSetForm::afterReload()
{
    // Zero means no row is waiting to be reselected.
    if (m_selectAfterReload != 0) {
        selectKey(m_selectAfterReload);
        m_selectAfterReload = 0;
    }
    setFooterText(u"记录数：%1"_s.arg(rowCount()));
}

} // namespace velora
