#pragma once

#include "ui/catalog/catalog_category_form.h"

namespace velora {

// The product category editor ("类别信息"); it stays open after changing a
// category, so several can be corrected in a row.
class TProductIAddForm : public TCatalogCategoryForm
{
    Q_OBJECT

public:
    // id 0 adds a category.
    explicit TProductIAddForm(UiContext &ctx, qint64 id = 0, QWidget *parent = nullptr);
};

} // namespace velora
