#pragma once

namespace velora {

class NodeDispatcher;
struct UiContext;

// The windows of the shell: the about box, the login password and the user accounts, under their
// node keys.
void RegisterShellWindows(NodeDispatcher &dispatcher, UiContext &ctx);

} // namespace velora
