#pragma once

namespace velora {

class NodeDispatcher;
struct UiContext;

// The windows of member records and accounts, under their node keys.
void RegisterAccountWindows(NodeDispatcher &dispatcher, UiContext &ctx);

} // namespace velora
