/*
 * Makes the item picker list service categories and items, captioned "选择服务", under its own object
 * name.
 */
#include "ui/cashier/sy_check_fw_form.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

TSYCheckFWForm::TSYCheckFWForm(UiContext &ctx, QWidget *parent)
    : TSYCheckItemForm(ctx, ItemKind::Service, u"选择服务"_s, parent)
{
    setObjectName(u"TSYCheckFWForm"_s);
}

} // namespace velora
