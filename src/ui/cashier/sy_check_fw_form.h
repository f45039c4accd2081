#pragma once

#include "ui/cashier/sy_check_item_form.h"

namespace velora {

// "选择服务": the service items for new lines of the cashier's slip.
class TSYCheckFWForm : public TSYCheckItemForm
{
    Q_OBJECT

public:
    explicit TSYCheckFWForm(UiContext &ctx, QWidget *parent = nullptr);
};

} // namespace velora
