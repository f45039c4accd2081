#pragma once

#include "ui/catalog/catalog_item_form.h"

namespace velora {

// The service item editor ("服务项目设置").
class TServiceProjectSetForm : public TCatalogItemForm
{
    Q_OBJECT

public:
    // id 0 adds a service item.
    explicit TServiceProjectSetForm(UiContext &ctx, qint64 id = 0, QWidget *parent = nullptr);
};

} // namespace velora
