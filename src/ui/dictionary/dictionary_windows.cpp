/*
 * Binds node key NC_2 to an opener made by NodeDispatcher::modal for TDataDictionaryForm with the
 * shared context.
 */
#include "ui/dictionary/dictionary_windows.h"

#include "ui/dictionary/data_dictionary_form.h"
#include "ui/shell/node_dispatcher.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

void RegisterDictionaryWindows(NodeDispatcher &dispatcher, UiContext &ctx)
{
    dispatcher.setOpener(u"NC_2"_s, NodeDispatcher::modal<TDataDictionaryForm>(ctx));
}

} // namespace velora
