#pragma once

#include "ui/catalog/catalog_item_set_form.h"

namespace velora {

// The service window ("服务项目设置", node NB_6): service categories and items.
class TServiceItemSetForm : public TCatalogItemSetForm
{
    Q_OBJECT

public:
    explicit TServiceItemSetForm(UiContext &ctx, QWidget *parent = nullptr);

protected:
    bool runCategoryEditor(qint64 id) override;
    bool runItemEditor(qint64 id) override;
};

} // namespace velora
