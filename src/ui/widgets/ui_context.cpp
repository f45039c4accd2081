/*
 * Assembles a print context from the session's shop, user and clock time.
 */
#include "ui/widgets/ui_context.h"

#include "core/base/clock.h"

namespace velora {

PrintContext UiContext::printContext(const QStringList &extraHeaderLines) const
{
    return {shopName, userName, clock.now(), extraHeaderLines};
}

} // namespace velora
