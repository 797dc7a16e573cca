#pragma once
// The Form gizmo on screen: where each handle lies for the view's camera, 85 pixels along each axis at
// any zoom, and the handle under a screen point. Pure: laid out anew whenever it is drawn or tested.
#include <array>
#include <optional>
#include <vector>

#include "app/form/gizmo.hpp"

namespace vx::app {

using ScreenPoint = std::array<float, 2>;

// A scale handle being dragged: the layout draws it where the drag took it.
struct ScaleDragShown {
  GizmoHandle handle;
  double distance = 0.0;
};

struct GizmoLayout {
  struct Placed {
    double distance = 0.0;  // world units from the pivot
    ScreenPoint point{};
  };
  struct ArcPoint {
    FormVec3 lever{};  // relative to the pivot
    ScreenPoint point{};
  };
  std::array<std::optional<Placed>, 3> cubes;
  bool extent_handles_present = false;
  std::array<Placed, 2> extent_handles{};  // the negative end first
  std::array<std::vector<ArcPoint>, 3> arcs;
  ScreenPoint pivot_point{};
  std::array<std::array<ScreenPoint, 2>, 3> arrows{};  // start, tip
  std::array<std::array<ScreenPoint, 4>, 3> squares{};
  bool rotate_scale_laid_out = false;
};

// The world length of the gizmo's axes: 85 pixels at the pivot.
double gizmo_length(const FormEditState& state, const ViewRect& view, const FormVec3& pivot);
GizmoLayout gizmo_layout(const FormEditState& state, const ViewRect& view, const GizmoFrame& frame,
                         const std::optional<ScaleDragShown>& scale_drag);
// Pick distances double once touch input has been seen.
GizmoHandle gizmo_handle_at(const FormEditState& state, const ViewRect& view, ScreenPoint point, bool touch_seen);

}  // namespace vx::app
