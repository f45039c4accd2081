#pragma once

namespace velora {

class NodeDispatcher;
struct UiContext;

// The windows of staff, under their node keys.
void RegisterStaffWindows(NodeDispatcher &dispatcher, UiContext &ctx);

} // namespace velora
