#pragma once

#include "ui/catalog/catalog_category_form.h"

namespace velora {

// The service category editor ("类别信息").
class TServiceItemAddForm : public TCatalogCategoryForm
{
    Q_OBJECT

public:
    // id 0 adds a category.
    explicit TServiceItemAddForm(UiContext &ctx, qint64 id = 0, QWidget *parent = nullptr);
};

} // namespace velora
