/*
 * Binds node key NC_7 to an opener made by NodeDispatcher::modal for TSysBackUpForm with the
 * shared context.
 */
#include "ui/maintenance/maintenance_windows.h"

#include "ui/maintenance/sys_backup_form.h"
#include "ui/shell/node_dispatcher.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

void RegisterMaintenanceWindows(NodeDispatcher &dispatcher, UiContext &ctx)
{
    dispatcher.setOpener(u"NC_7"_s, NodeDispatcher::modal<TSysBackUpForm>(ctx));
}

} // namespace velora
