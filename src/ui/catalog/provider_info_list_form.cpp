/*
 * Supplier list: the generic list form bound to Suppliers, with nine columns and the creation date
 * shown in date format. Add and edit open TProviderInfoForm with id 0 or the row's ID, and delete
 * goes to Suppliers::remove.
 */
#include "ui/catalog/provider_info_list_form.h"

#include "ui/catalog/provider_info_form.h"
#include "ui/widgets/ui_context.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

TProviderInfoListForm::TProviderInfoListForm(UiContext &ctx, QWidget *parent)
    : TListEditForm(ctx, parent), m_suppliers(ctx.db, ctx.clock)
{
    setObjectName(u"TProviderInfoListForm"_s);
    setWindowTitle(u"采购商列表"_s);
    setColumns({{u"BM"_s, u"编码"_s},
                {u"NAME"_s, u"名称"_s},
                {u"LXMAN"_s, u"联系人"_s},
                {u"TEL"_s, u"电话"_s},
                {u"FAXNO"_s, u"传真"_s},
                {u"EMAIL"_s, u"EMAIL"_s},
                {u"BANKNO"_s, u"银行账号"_s},
                {u"CSM"_s, u"备注"_s},
                {u"MDATE"_s, u"建档日期"_s, Format::Date}});
    addStandardButtons();
    // Fills the list once at construction; the base form reloads it afterwards.
    reload();
}

TableCursor TProviderInfoListForm::loadRows()
{
    return m_suppliers.list();
}

bool TProviderInfoListForm::openEditor(bool isAdd, const Record &current)
{
    // Counts as a change only when the editor is accepted, which its confirm does after a
    // successful save.
    TProviderInfoForm editor(context(), isAdd ? 0 : current.value(u"ID"_s).toLongLong(), this);
    return editor.exec() == QDialog::Accepted;
}

Result<void> TProviderInfoListForm::removeRow(const Record &current)
{
    return m_suppliers.remove(current.value(u"ID"_s).toLongLong());
}

} // namespace velora
