#pragma once

namespace velora {

class NodeDispatcher;
struct UiContext;

// The windows of card types, under their node keys.
void RegisterCardWindows(NodeDispatcher &dispatcher, UiContext &ctx);

} // namespace velora
