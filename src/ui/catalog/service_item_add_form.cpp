/*
 * The service category editor is the shared category form with the Service kind and
 * keepOpenAfterEdit false, unlike the product one.
 */
#include "ui/catalog/service_item_add_form.h"

namespace velora {

TServiceItemAddForm::TServiceItemAddForm(UiContext &ctx, qint64 id, QWidget *parent)
    : TCatalogCategoryForm(ctx, CategoryKind::Service, id, /*keepOpenAfterEdit=*/false, parent)
{
    setObjectName(QStringLiteral("TServiceItemAddForm"));
}

} // namespace velora
