#pragma once
// Clicks that make or reshape curves from what they hit: the Blend tool joining two free curve ends,
// the Text tool placing a text (along a curve when asked), and the tangent handles and inserted points
// of fit-point splines.
#include <optional>
#include <vector>

#include "app/sketch/sketch_view.hpp"

namespace vx::app {

void blend_click(SketchEditor& editor, std::optional<SketchItem> hit);
// `at` is the unsnapped click; the text's anchor is the snapped one.
void text_click(SketchEditor& editor, std::optional<SketchItem> hit, sketch::DVec2 at, bool ctrl);

struct HandleMarker {
  std::uint64_t spline = 0;
  std::size_t k = 0;  // the defining point's place in the spline
  sketch::DVec2 at;
  bool operator==(const HandleMarker&) const = default;
};
// The handles that may be added on the open fit-point splines being worked on.
std::vector<HandleMarker> tangent_handle_markers(const SketchEditor& editor);
// A click near a marker (and on no sketch point) creates its handle and selects it; true when it did.
// The caller commits.
bool tangent_handle_click(SketchEditor& editor, sketch::DVec2 at);
// The select tool's press at a screen point: `tangent_handle_click` at the pointer's sketch point.
bool pointer_tangent_handle_click(SketchEditor& editor, float x, float y, const ViewRect& rect);
// A double click on a spline inserts a defining point there, selected alone, as one step.
bool insert_point_on_spline_at(SketchEditor& editor, const ViewRect& rect, float x, float y);

}  // namespace vx::app
