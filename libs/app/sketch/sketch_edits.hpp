#pragma once
// Edits of the sketcher that act on what is under the pointer: Trim, Extend and Break at a click, the
// dimension texts kept through a renumbering of the constraints, and the select tool's drags of points
// and circle radii, each drag one gesture and one undo step.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/sketch/editor.hpp"

namespace vx::app {

// `dimension_texts`, the focused and selected constraints and the open value entry through a renumbering
// of the sketch; a text whose dimension now means half of what it did becomes "({text}) / 2". Pending
// snap records, which name curves by number, are dropped.
void remap_dimension_expressions(SketchEditor& editor, const sketch::ConstraintMap& map,
                                 const std::vector<std::uint64_t>& halved);

// The click of the Trim, Extend and Break tools at a sketch point (not snapped).
void trim_click(SketchEditor& editor, sketch::DVec2 at);
void extend_click(SketchEditor& editor, sketch::DVec2 at);
// While Trim or Extend is the tool: what a click at `at` would remove or add, as runs in sketch
// coordinates; nothing over a point or text, or where the click would cut nothing (it would delete the
// curve or make it construction). Kept for the hovered curve, pointer pixel and sketch revision.
std::vector<std::vector<sketch::DVec2>> trim_extend_preview(const SketchEditor& editor, sketch::DVec2 at);
void break_click(SketchEditor& editor, sketch::DVec2 at);

// The rubber band of the three-point tools before their last click: the arc from `start` to `end`
// through `through`, or (`whole`) the circle through the three; the broken line through them when they
// are in a line or not finite. 65 points for the arc, 129 for the circle.
std::vector<sketch::DVec2> three_point_preview(sketch::DVec2 start, sketch::DVec2 end, sketch::DVec2 through,
                                               bool whole);
// The circle through the three points (centre, radius); none when they are in a line, equal or not finite.
std::optional<std::pair<sketch::DVec2, double>> three_point_circle(sketch::DVec2 start, sketch::DVec2 end,
                                                                   sketch::DVec2 through);

// A gesture: the commits inside it solve and publish but record nothing; its end records one step.
void begin_gesture(SketchEditor& editor);
void end_gesture(SketchEditor& editor);

// Drags of the select tool, each a gesture: points moved with the pointer and solved each frame, or a
// circle's radius following it.
void begin_point_drag(SketchEditor& editor, std::vector<sketch::PointId> points, sketch::DVec2 at);
void begin_radius_drag(SketchEditor& editor, sketch::CircleId circle, sketch::DVec2 at);
void update_drag(SketchEditor& editor, sketch::DVec2 at);
void end_drag(SketchEditor& editor);

}  // namespace vx::app
