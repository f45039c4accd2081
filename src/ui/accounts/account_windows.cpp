#include "ui/accounts/account_windows.h"

#include "ui/accounts/vip_info_add_form.h"
#include "ui/shell/node_dispatcher.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

void RegisterAccountWindows(NodeDispatcher &dispatcher, UiContext &ctx)
{
    dispatcher.setOpener(u"N2_3"_s, [&ctx](QWidget *parent) {
        OpenMemberEditor(ctx, parent, MemberService::EditorMode::New, 0);
    });
}

} // namespace velora
