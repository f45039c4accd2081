#include "ui/accounts/account_windows.h"

#include "ui/accounts/cut_item_form.h"
#include "ui/shell/node_dispatcher.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

void RegisterAccountWindows(NodeDispatcher &dispatcher, UiContext &ctx)
{
    // The member list opens the card operations through the dispatcher, so
    // that each passes its own permission test.
    dispatcher.setOpener(u"N2_1"_s, [&dispatcher, &ctx](QWidget *parent) {
        TCutItemForm form(ctx, parent);
        form.setNodeOpener(
            [&dispatcher, &form](const QString &key) { dispatcher.dispatch(key, &form); },
            [&dispatcher](const QString &key) { return dispatcher.hasWindow(key); });
        form.exec();
    });
}

} // namespace velora
