#include "ui/accounts/account_windows.h"

#include "ui/accounts/consumer_enquiry_form.h"
#include "ui/accounts/cut_item_form.h"
#include "ui/accounts/hy_report_form.h"
#include "ui/accounts/repiar_form.h"
#include "ui/accounts/vip_card_quantity_operate_form.h"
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

    dispatcher.setOpener(u"N2_C"_s, NodeDispatcher::modal<TVIPCardQuantityOperateForm>(ctx));
    dispatcher.setOpener(u"N2_F"_s, NodeDispatcher::modal<TRepiarForm>(ctx));

    // The member report window in each of its reports. N2_U, kept out of the
    // menu, shows the same points ranking as N2_J.
    const struct
    {
        const char16_t *key;
        MemberReport report;
    } reports[] = {
        {u"N2_H", MemberReport::Balances},     {u"N2_J", MemberReport::PointsRanking},
        {u"N2_K", MemberReport::Issues},       {u"N2_L", MemberReport::Deposits},
        {u"N2_M", MemberReport::Replacements}, {u"N2_N", MemberReport::Cancellations},
        {u"N2_O", MemberReport::Transfers},    {u"N2_P", MemberReport::Losses},
        {u"N2_Q", MemberReport::Activations},  {u"N2_R", MemberReport::TypeChanges},
        {u"N2_S", MemberReport::Renewals},     {u"N2_U", MemberReport::PointsRanking},
    };
    for (const auto &r : reports) {
        const MemberReport report = r.report;
        dispatcher.setOpener(QString::fromUtf16(r.key), [&ctx, report](QWidget *parent) {
            THYReportForm form(ctx, report, parent);
            form.exec();
        });
    }
    // The consumption enquiry, from the cashier's page and the member reports.
    dispatcher.setOpener(u"N1_3"_s, NodeDispatcher::modal<TConsumerEnquiryForm>(ctx));
    dispatcher.setOpener(u"N2_T"_s, NodeDispatcher::modal<TConsumerEnquiryForm>(ctx));
}

} // namespace velora
