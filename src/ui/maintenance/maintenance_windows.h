#pragma once

namespace velora {

class NodeDispatcher;
struct UiContext;

// The windows of maintenance, under their node keys.
void RegisterMaintenanceWindows(NodeDispatcher &dispatcher, UiContext &ctx);

} // namespace velora
