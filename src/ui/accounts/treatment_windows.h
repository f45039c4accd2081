#pragma once

namespace velora {

class NodeDispatcher;
struct UiContext;

// The perm and hair-dye record windows, under their node keys.
void RegisterTreatmentWindows(NodeDispatcher &dispatcher, UiContext &ctx);

} // namespace velora
