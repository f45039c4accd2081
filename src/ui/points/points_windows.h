#pragma once

namespace velora {

class NodeDispatcher;
struct UiContext;

// The windows of the points menu ("积分管理"), under their node keys.
void RegisterPointsWindows(NodeDispatcher &dispatcher, UiContext &ctx);

} // namespace velora
