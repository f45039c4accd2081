#include "ui/cashier/cashier_windows.h"

#include "ui/cashier/front_office_cashier_form.h"
#include "ui/shell/node_dispatcher.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

void RegisterCashierWindows(NodeDispatcher &dispatcher, UiContext &ctx)
{
    // "兑换", "会员开卡" and "会员存款" of the cashier go through the
    // dispatcher, so that each passes its own permission test.
    dispatcher.setOpener(u"N1_1"_s, [&dispatcher, &ctx](QWidget *parent) {
        TFrontOfficeCashierForm form(ctx, parent);
        form.setNodeOpener(
            [&dispatcher, &form](const QString &key) { dispatcher.dispatch(key, &form); },
            [&dispatcher](const QString &key) { return dispatcher.hasWindow(key); });
        form.exec();
    });
}

} // namespace velora
