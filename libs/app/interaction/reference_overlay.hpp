#pragma once
// What the part view marks of the references besides the bodies: the picked ones, and the one under the
// pointer, looked for once per pointer position and only once the camera has stood still for a frame.
#include <optional>
#include <vector>

#include "app/interaction/reference_picks.hpp"

namespace vx::app {

struct AppState;

// The reference under the pointer: none while no pointer is given (outside the view, a button held) or the
// open dialog waits for a snapped point, and none in the frame the camera moved.
std::optional<ElementRef> hovered_reference(AppState& app, const render::ScreenRect& rect,
                                            std::optional<ScreenPoint> pointer);

struct ReferenceMark {
  std::vector<ScreenPoint> polyline;  // one point for a point
  bool picked = false;                // else hovered
};
// The candidates to mark, in candidate order: those in `reference_picks`, and the hovered one.
std::vector<ReferenceMark> reference_marks(const AppState& app, const render::ScreenRect& rect,
                                           const std::optional<ElementRef>& hovered);

}  // namespace vx::app
