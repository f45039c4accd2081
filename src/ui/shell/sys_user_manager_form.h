#pragma once

#include "ui/widgets/list_edit_form.h"

namespace velora {

// "系统用户管理": the login accounts. admin cannot be deleted.
class TSysUserManagerForm : public TListEditForm
{
    Q_OBJECT
public:
    explicit TSysUserManagerForm(UiContext &ctx, QWidget *parent = nullptr);

protected:
    TableCursor loadRows() override;
    bool openEditor(bool isAdd, const Record &current) override;
    Result<void> removeRow(const Record &current) override;
    void afterReload() override;

private:
    void deleteAccount();

    qint64 m_addedId = 0; // the cursor goes to an account just added
};

} // namespace velora
