/*
 * Registers the staff windows: node key "NB_3" opens TEmployeeInfoSetForm modally, using the
 * shared context.
 */
#include "ui/staff/staff_windows.h"

#include "ui/shell/node_dispatcher.h"
#include "ui/staff/employee_info_set_form.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

void RegisterStaffWindows(NodeDispatcher &dispatcher, UiContext &ctx)
{
    dispatcher.setOpener(u"NB_3"_s, NodeDispatcher::modal<TEmployeeInfoSetForm>(ctx));
}

} // namespace velora
