#pragma once

#include "ui/catalog/catalog_item_set_form.h"

namespace velora {

// The product window ("产品信息设置", node NB_7): product categories and
// products with their stock limits.
class TProductSetForm : public TCatalogItemSetForm
{
    Q_OBJECT

public:
    explicit TProductSetForm(UiContext &ctx, QWidget *parent = nullptr);

protected:
    bool runCategoryEditor(qint64 id) override;
    bool runItemEditor(qint64 id) override;
};

} // namespace velora
