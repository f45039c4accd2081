#pragma once

namespace velora {

class NodeDispatcher;
struct UiContext;

// The windows of the catalogue, suppliers, shop information and the phone book, under their node
// keys.
void RegisterCatalogWindows(NodeDispatcher &dispatcher, UiContext &ctx);

} // namespace velora
