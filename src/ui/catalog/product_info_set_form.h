#pragma once

#include "ui/catalog/catalog_item_form.h"

namespace velora {

// The product editor ("产品设置"): besides the service fields the shelf life,
// the supplier and the stock limits. The stock itself is never edited here.
class TProductInfoSetForm : public TCatalogItemForm
{
    Q_OBJECT

public:
    // id 0 adds a product.
    explicit TProductInfoSetForm(UiContext &ctx, qint64 id = 0, QWidget *parent = nullptr);
};

} // namespace velora
