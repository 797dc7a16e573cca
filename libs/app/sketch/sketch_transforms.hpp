#pragma once
// The sketcher's operations on the current selection: mirror (the command and the Mirror tool's
// clicks), circular pattern and scale clicks, the options panel's scale, rectangular pattern, move,
// offset, fillet and chamfer, and the corner tools applied when Fillet or Chamfer is chosen.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/sketch/editor.hpp"
#include "sketch/tools/select.hpp"

namespace vx::app {

// The SketchMirror command: about the first selected axis or construction line when there is one and
// something else is selected (true); otherwise the Mirror tool is armed with its prompt (false).
bool mirror_selection(SketchEditor& editor);

// The clicks of the Mirror, CircularPattern and Scale tools at the sketch point `at` (not snapped), with
// the item there.
void mirror_click(SketchEditor& editor, std::optional<SketchItem> hit, sketch::DVec2 at, bool ctrl);
void circular_pattern_click(SketchEditor& editor, std::optional<SketchItem> hit, sketch::DVec2 at);
void scale_click(SketchEditor& editor, std::optional<SketchItem> hit, sketch::DVec2 at, bool ctrl);

// |q - base| over the selection's farthest point from the base, to two decimals and at least 0.01;
// the current factor when every selected point sits on the base.
double scale_factor_from(const SketchEditor& editor, sketch::DVec2 base, sketch::DVec2 q);

// The Move tool's map of a point: turned by the tool's rotation about `centre`, then shifted by its
// offsets; what the move applies and its preview shows.
sketch::PointTransform move_point_map(const SketchEditor& editor, sketch::DVec2 centre);

// The Scale tool's map of a point about the base, as its preview shows it.
sketch::DVec2 scale_point(sketch::DVec2 base, double factor, sketch::DVec2 p);

// The options panel's buttons.
void apply_scale_factor(SketchEditor& editor);
void create_rectangular_pattern(SketchEditor& editor);
void apply_move(SketchEditor& editor);
void apply_offset(SketchEditor& editor);
void apply_chamfer(SketchEditor& editor);
void fillet_selected_corner(SketchEditor& editor);

// The end points of a curve, where corners and paths join it (none for circles, closed splines and full
// ellipses).
std::vector<sketch::PointId> curve_end_points(const sketch::Sketch& sketch, SketchItem item);

// The corner of the first two selected lines, or of a lone selected point, where exactly two lines end:
// what the Fillet tool's button applies to.
std::optional<sketch::PointId> fillet_corner(const SketchEditor& editor);

// The corner the selection designates for a fillet or chamfer.
std::optional<sketch::PointId> selected_corner(const SketchEditor& editor);

// Which buttons of the tool options panel can act on the selection now.
struct ToolOptionButtons {
  bool apply_scale = false;  // a base point is set and something is selected
  bool fillet = false;
  bool chamfer = false;
  bool offset = false;
  bool move = false;
  bool pattern = false;
  bool mirror_line = false;  // the Mirror tool's "Mirror line" stage button
  bool operator==(const ToolOptionButtons&) const = default;
};
ToolOptionButtons tool_option_buttons(const SketchEditor& editor);

// The Mirror and Scale tools' hints in their options: "Objects chosen: 3", "Click the base point in the
// view.", ...
std::string mirror_options_hint(const SketchEditor& editor);
std::string_view scale_options_hint(const SketchEditor& editor);

// Run when Fillet or Chamfer is chosen: the selected corner (or, for Fillet, two selected curves) is
// treated at once.
void apply_corner_tool(SketchEditor& editor);

// A curve the tools act on: any line but the sketch's two axes, a circle, arc, spline, ellipse or conic.
bool is_sketch_curve(const sketch::Sketch& sketch, SketchItem item);

}  // namespace vx::app
