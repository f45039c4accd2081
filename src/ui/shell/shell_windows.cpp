#include "ui/shell/shell_windows.h"

#include "ui/shell/change_login_pwd_form.h"
#include "ui/shell/node_dispatcher.h"
#include "ui/shell/sys_user_manager_form.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

// Registers the login-password window under NC_4 and the user-account window under NC_1. Each
// opener builds its form on the shared context, runs it modally and destroys it when exec()
// returns.
void RegisterShellWindows(NodeDispatcher &dispatcher, UiContext &ctx)
{
    dispatcher.setOpener(u"NC_4"_s, NodeDispatcher::modal<TChangeLoginPwdForm>(ctx));
    dispatcher.setOpener(u"NC_1"_s, NodeDispatcher::modal<TSysUserManagerForm>(ctx));
}

} // namespace velora
