#pragma once
// The drags of the Move / copy tool's gizmo (two arrows, a free centre, a rotation knob and ring) and of
// the Offset tool (a press on a selected curve, dragged away from it), with the value steps they snap
// to; the release applies the move or the offset as one step.
#include <optional>
#include <vector>

#include "app/sketch/sketch_view.hpp"

namespace vx::app {

enum class GizmoHandle : std::uint8_t { XArrow = 0, YArrow = 1, Centre = 2, Rotate = 3 };

struct MoveGizmo {
  sketch::DVec2 centre;
  double k = 1.0;  // sketch units per pixel
  ScreenPoint centre_px{}, x_tip{}, y_tip{}, knob{};
};

// The mean position of the points the selection moves; none when it moves none.
std::optional<sketch::DVec2> selection_centroid(const SketchEditor& editor);
std::optional<MoveGizmo> move_gizmo_layout(const SketchEditor& editor, const ViewRect& rect);
std::optional<GizmoHandle> move_gizmo_hit(const SketchEditor& editor, const ViewRect& rect, float x, float y);

// The length of about 4 pixels rounded to 1, 2, 5 or 10 times a power of ten.
double drag_value_step(const SketchEditor& editor);

bool begin_tool_drag(SketchEditor& editor, const ViewRect& rect, float x, float y);
void update_tool_drag(SketchEditor& editor, const ViewRect& rect, float x, float y);
void end_tool_drag(SketchEditor& editor);

// The curves an offset of the selection by `distance` would add, as polylines; none when it fails.
std::optional<std::vector<std::vector<sketch::DVec2>>> offset_preview(const SketchEditor& editor, double distance);

}  // namespace vx::app
