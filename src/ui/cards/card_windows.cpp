/*
 * Registers the card type window: the dispatcher opens TCardTypeSetForm on the shared context
 * under node key NB_8.
 */
#include "ui/cards/card_windows.h"

#include "ui/cards/card_type_set_form.h"
#include "ui/shell/node_dispatcher.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

void RegisterCardWindows(NodeDispatcher &dispatcher, UiContext &ctx)
{
    dispatcher.setOpener(u"NB_8"_s, NodeDispatcher::modal<TCardTypeSetForm>(ctx));
}

} // namespace velora
