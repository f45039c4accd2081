#pragma once

namespace velora {

class NodeDispatcher;
struct UiContext;

// The cashier's windows under their node keys.
void RegisterCashierWindows(NodeDispatcher &dispatcher, UiContext &ctx);

} // namespace velora
