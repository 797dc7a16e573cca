#pragma once
// Model geometry brought into the sketch in one click: the Project tool copies a picked body edge or
// edge end onto the sketch plane, the Intersect tool adds the points where a picked edge crosses it.
// What is added is fixed; each element is linked to its model source when one can be built, so that it
// follows the model, else it is frozen and the status line says so.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/sketch/editor.hpp"

namespace vx::app {

// An end of a body edge offered to the Project tool: 1 its start, 2 its end.
struct ModelVertexTarget {
  std::array<double, 3> at{};
  int kind = 1;
  std::size_t edge = 0;
  bool operator==(const ModelVertexTarget&) const = default;
};
std::vector<ModelVertexTarget> model_vertex_targets(const SketchEditor& editor);

// What the pointer is over in the model under the sketch: an edge end (Project only, within 8 points),
// else a body edge (within 6); twice as far once touch input has arrived.
struct SketchModelPick {
  std::optional<ModelVertexTarget> vertex;
  std::optional<std::size_t> edge;
};
SketchModelPick model_pick_at(const SketchEditor& editor, const ViewRect& rect, float x, float y);

// The reference of a body edge by its two faces' names and its midpoint, when it finds that same edge
// again; none otherwise.
std::optional<doc::LinkSource> stable_edge_reference(const SketchEditor& editor, std::size_t edge);

// A point within 1e-6 (never an axis's far end) made fixed, else a new fixed point.
sketch::PointId fixed_point_at_or_new(SketchEditor& editor, sketch::DVec2 at);

// The reference of a model point that snapping offers: an edge's start (kind 1) or end (2), the centre
// of a circular edge (5) or its midpoint (6); none when the edge gives no stable reference.
std::optional<doc::LinkSource> model_point_reference(const SketchEditor& editor, int kind, std::size_t edge);
// Links the point to that source (one link per source, of the Point shape) unless it has a link.
void link_point(SketchEditor& editor, sketch::PointId point, const doc::LinkSource& source);
// The body edge projected into the sketch as one construction curve, linked to the edge when it can be;
// its kind and index, none when the projection gives nothing.
std::optional<SnapCurve> project_edge_as_construction(SketchEditor& editor, std::size_t edge);

// The clicks of the Project and Intersect tools, in view points; each click that adds something is one
// undo step, one that adds nothing says so.
void project_click(SketchEditor& editor, const ViewRect& rect, float x, float y);
void intersect_click(SketchEditor& editor, const ViewRect& rect, float x, float y);

}  // namespace vx::app
