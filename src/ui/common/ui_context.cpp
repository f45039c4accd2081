/*
 * Builds print header data from the shop name, user name, current clock time and the caller's
 * lines.
 */
#include "ui/common/ui_context.h"

#include "core/data/clock.h"

namespace velora {

PrintContext UiContext::printContext(const QStringList &extraHeaderLines) const
{
    return {shopName, userName, clock.now(), extraHeaderLines};
}

} // namespace velora
