/*
 * Declares the supplier list window, which overrides the three list hooks to read, edit and remove
 * rows through its own Suppliers member.
 */
#pragma once

#include "core/catalog/suppliers.h"
#include "ui/widgets/list_edit_form.h"

namespace velora {

// The supplier list ("采购商列表", node NB_4).
class TProviderInfoListForm : public TListEditForm
{
    Q_OBJECT

public:
    explicit TProviderInfoListForm(UiContext &ctx, QWidget *parent = nullptr);

protected:
    TableCursor loadRows() override;
    bool openEditor(bool isAdd, const Record &current) override;
    Result<void> removeRow(const Record &current) override;

private:
    Suppliers m_suppliers;
};

} // namespace velora
