#pragma once

namespace velora {

class NodeDispatcher;
struct UiContext;

// The windows of the member accounts, under their node keys.
void RegisterAccountWindows(NodeDispatcher &dispatcher, UiContext &ctx);

} // namespace velora
