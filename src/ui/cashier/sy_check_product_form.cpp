/*
 * Configures the shared item picker for products, under the caption "选择产品", and gives it its own
 * object name.
 */
#include "ui/cashier/sy_check_product_form.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

TSYCheckProductForm::TSYCheckProductForm(UiContext &ctx, QWidget *parent)
    : TSYCheckItemForm(ctx, ItemKind::Product, u"选择产品"_s, parent)
{
    setObjectName(u"TSYCheckProductForm"_s);
}

} // namespace velora
