#include "ui/shell/sys_user_manager_form.h"

#include "core/shell/user_accounts.h"
#include "ui/shell/sys_user_manager_info_form.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

// Lists login accounts through the list-edit base. loadRows supplies rows from UserAccounts,
// openEditor runs the account dialog for add or edit, and removeRow deletes by ID. The form's own
// delete button screens out admin before the base's deleteRecord asks and removes. After an add,
// afterReload moves the cursor onto the new account.
TSysUserManagerForm::TSysUserManagerForm(UiContext &ctx, QWidget *parent)
    : TListEditForm(ctx, parent)
{
    setWindowTitle(u"系统用户管理"_s);
    setColumns({{u"NAME"_s, u"登录名"_s},
                {u"YG_NAME"_s, u"员工姓名"_s},
                {u"DEPT_NAME"_s, u"所属部门"_s},
                {u"UMEMO"_s, u"备注"_s}});
    // Add and Edit come before the custom delete button, and Print and Exit after it, which fixes
    // the button order.
    addStandardButtons(Add | Edit);
    // admin is refused before the usual question.
    addButton(u"删除"_s, [this] { deleteAccount(); });
    addStandardButtons(Print | Exit);
    resize(640, 460);
    reload();
}

TableCursor TSysUserManagerForm::loadRows()
{
    return UserAccounts(context().db).listRows();
}

bool TSysUserManagerForm::openEditor(bool isAdd, const Record &current)
{
    // An ID of 0 makes the editor add a new account; otherwise it edits the selected row's
    // account.
    TSysUerManagerInfoForm editor(context(), isAdd ? 0 : current.value(u"ID"_s).toLongLong(), this);
    if (editor.exec() != QDialog::Accepted)
        return false;
    if (isAdd)
        m_addedId = editor.accountId();
    return true;
}

void TSysUserManagerForm::afterReload()
{
    if (m_addedId != 0)
        selectKey(m_addedId);
    // Reset after use, so a later reload does not jump back to this account.
    m_addedId = 0;
}

Result<void> TSysUserManagerForm::removeRow(const Record &current)
{
    return UserAccounts(context().db).remove(current.value(u"ID"_s).toLongLong());
}

void TSysUserManagerForm::deleteAccount()
{
    const Record row = currentRow();
    // With no current row there is no question and nothing is deleted.
    if (row.isEmpty())
        return;
    if (UserAccounts::isAdmin(row.value(u"NAME"_s).toString())) {
        MessageBox::info(this, u"系统设置无法删除"_s);
        return;
    }
    deleteRecord();
}

} // namespace velora
