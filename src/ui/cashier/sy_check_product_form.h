#pragma once

#include "ui/cashier/sy_check_item_form.h"

namespace velora {

// "选择产品": the products for new lines of the cashier's slip.
class TSYCheckProductForm : public TSYCheckItemForm
{
    Q_OBJECT

public:
    explicit TSYCheckProductForm(UiContext &ctx, QWidget *parent = nullptr);
};

} // namespace velora
