/*
 * The product category editor is the shared category form with the Product kind and
 * keepOpenAfterEdit set to true.
 */
#include "ui/catalog/product_i_add_form.h"

namespace velora {

TProductIAddForm::TProductIAddForm(UiContext &ctx, qint64 id, QWidget *parent)
    : TCatalogCategoryForm(ctx, CategoryKind::Product, id, /*keepOpenAfterEdit=*/true, parent)
{
    setObjectName(QStringLiteral("TProductIAddForm"));
}

} // namespace velora
