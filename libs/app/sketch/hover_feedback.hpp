#pragma once
// What the sketch viewport shows under the pointer before a click: the snapped position with what it
// snapped to, for the tools that place points, and the item a click of the active tool would take.
#include <optional>

#include "app/sketch/sketch_view.hpp"
#include "app/sketch/snap.hpp"

namespace vx::app {

struct HoverSnap {
  ScreenPoint at{};  // where the previews follow the pointer
  std::optional<SnapResult> snap = std::nullopt;
  bool operator==(const HoverSnap&) const = default;
};

// The point-placing tools snap the pointer (Ctrl: to sketch points and the grid only); the others, and
// a frame with a label drag, follow the raw pointer. None without a pointer.
std::optional<HoverSnap> hover_snap(const SketchEditor& editor, const ViewRect& rect, std::optional<ScreenPoint> pointer,
                                    bool ctrl);

// The item to highlight under the pointer for the active tool; none over a dimension label, during a box
// selection or an item drag.
std::optional<SketchItem> hovered_item(const SketchEditor& editor, const ViewRect& rect, ScreenPoint pointer);

}  // namespace vx::app
