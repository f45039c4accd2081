#include "ui/accounts/account_windows.h"

#include "ui/accounts/cut_item_form.h"
#include "ui/accounts/vip_deposit_form.h"
#include "ui/accounts/vip_info_add_form.h"
#include "ui/accounts/vip_other_feature_form.h"
#include "ui/accounts/vip_transfer_form.h"
#include "ui/shell/node_dispatcher.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// The card number of the member chosen in the member list, when a card
// operation is opened from there.
QString chosenCardNo(QWidget *parent)
{
    const auto *list = qobject_cast<TCutItemForm *>(parent);
    return list ? list->currentRow().value(u"CARDNO"_s).toString() : QString();
}

} // namespace

void RegisterAccountWindows(NodeDispatcher &dispatcher, UiContext &ctx)
{
    // The member list opens the member editor directly (it is part of the
    // list's own node) and the card operations through the dispatcher, so
    // that each passes its own permission test.
    dispatcher.setOpener(u"N2_1"_s, [&dispatcher, &ctx](QWidget *parent) {
        TCutItemForm form(ctx, parent);
        form.setEditorOpener([&ctx](QWidget *p, MemberService::EditorMode mode, qint64 id) {
            return OpenMemberEditor(ctx, p, mode, id);
        });
        form.setNodeOpener(
            [&dispatcher, &form](const QString &key) { dispatcher.dispatch(key, &form); },
            [&dispatcher](const QString &key) { return dispatcher.hasWindow(key); });
        form.exec();
    });
    dispatcher.setOpener(u"N2_3"_s, [&ctx](QWidget *parent) {
        OpenMemberEditor(ctx, parent, MemberService::EditorMode::New, 0);
    });
    // "存款" of the member list opens on the member chosen there when that
    // one holds a card in use; from the menu the window starts empty.
    dispatcher.setOpener(u"N2_4"_s, [&ctx](QWidget *parent) {
        TVIPDepositForm form(ctx, parent);
        if (auto *list = qobject_cast<TCutItemForm *>(parent)) {
            const Record row = list->currentRow();
            if (row.value(u"KST"_s).toString() == Member::CardInUse)
                form.searchCard(row.value(u"CARDNO"_s).toString());
        }
        form.exec();
    });
    for (const CardUseInfo &use : CardOperations::uses()) {
        dispatcher.setOpener(use.nodeKey, [&ctx, which = use.use](QWidget *parent) {
            OpenCardOperation(ctx, parent, which, chosenCardNo(parent));
        });
    }
    dispatcher.setOpener(u"N2_40"_s, [&ctx](QWidget *parent) {
        TVIPTransferForm form(ctx, chosenCardNo(parent), parent);
        form.exec();
    });
}

} // namespace velora
