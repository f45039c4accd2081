/*
 * Registers the catalogue windows with the dispatcher under their node keys: shop information
 * NB_1, services NB_6, products NB_7, suppliers NB_4, and the phone book under the dispatcher's
 * phone-book key. Each opener is made by NodeDispatcher::modal and bound to the shared context.
 */
#include "ui/catalog/catalog_windows.h"

#include "ui/catalog/product_set_form.h"
#include "ui/catalog/provider_info_list_form.h"
#include "ui/catalog/service_item_set_form.h"
#include "ui/catalog/shop_info_set_form.h"
#include "ui/catalog/tel_form.h"
#include "ui/shell/node_dispatcher.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

void RegisterCatalogWindows(NodeDispatcher &dispatcher, UiContext &ctx)
{
    dispatcher.setOpener(u"NB_1"_s, NodeDispatcher::modal<TShopInfoSetForm>(ctx));
    dispatcher.setOpener(u"NB_6"_s, NodeDispatcher::modal<TServiceItemSetForm>(ctx));
    dispatcher.setOpener(u"NB_7"_s, NodeDispatcher::modal<TProductSetForm>(ctx));
    dispatcher.setOpener(u"NB_4"_s, NodeDispatcher::modal<TProviderInfoListForm>(ctx));
    dispatcher.setOpener(NodeDispatcher::phoneBookKey(), NodeDispatcher::modal<TTelForm>(ctx));
}

} // namespace velora
