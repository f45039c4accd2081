/*
 * Registers the perm and hair-dye record windows with the node dispatcher; each opener shows a
 * modal data-management form for its treatment kind.
 */
#include "ui/accounts/treatment_windows.h"

#include "ui/accounts/data_management_form.h"
#include "ui/shell/node_dispatcher.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

NodeDispatcher::Opener treatmentWindow(UiContext &ctx, TreatmentKind kind)
{
    // Captures the context by reference, so the context must outlive the dispatcher's openers.
    return [&ctx, kind](QWidget *parent) {
        TDataManagementForm form(ctx, kind, parent);
        form.exec();
    };
}

} // namespace

void RegisterTreatmentWindows(NodeDispatcher &dispatcher, UiContext &ctx)
{
    dispatcher.setOpener(u"N3_1"_s, treatmentWindow(ctx, TreatmentKind::Perm));
    dispatcher.setOpener(u"N3_2"_s, treatmentWindow(ctx, TreatmentKind::Dye));
}

} // namespace velora
