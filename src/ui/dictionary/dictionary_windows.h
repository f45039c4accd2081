#pragma once

namespace velora {

class NodeDispatcher;
struct UiContext;

// The windows of the data dictionary, under their node keys.
void RegisterDictionaryWindows(NodeDispatcher &dispatcher, UiContext &ctx);

} // namespace velora
