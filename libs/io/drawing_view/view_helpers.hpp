#pragma once
// Small geometric routines of the drawing workspace: how a view is projected and when it must be
// projected again, the layout of view breaks, the extent of a projection, hit tests of annotation
// outlines, arrow segments, and circles seen face-on or placed by a component. All pure.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "doc-model/edits/drawing_frames.hpp"
#include "doc-model/records/assembly_records.hpp"
#include "doc-model/records/drawing_records.hpp"

namespace vx::io {

using doc::Vec2;
using doc::Vec3;
using Polyline2 = std::vector<Vec2>;

struct ViewProjectionSetup {
  doc::ViewFrame frame;  // resolved, or with its cutting plane
  bool pictorial = false;
};

// None when the view, or a parent in its chain, cannot be resolved.
std::optional<ViewProjectionSetup> view_projection_setup(const doc::Sheet& sheet, std::uint32_t view, bool third_angle);

struct ProjectionKey {
  std::array<std::int64_t, 10> numbers{};
  bool pictorial = false;
  bool operator==(const ProjectionKey&) const = default;
};
struct ProjectionKeyHash {
  std::size_t operator()(const ProjectionKey& key) const;
};

// Every number times 1e6, rounded, saturated (NaN 0): the directions, then the cutting plane's normal
// and offset or 0, 0, 0 and the smallest integer.
ProjectionKey projection_setup_key(const ViewProjectionSetup& setup);

struct BreakSpan {
  bool vertical = false;
  double start = 0.0;
  double end = 0.0;
  double removed = 0.0;  // the length the break takes out, keeping 8 mm of sheet
  bool operator==(const BreakSpan&) const = default;
};

struct ViewBreakLayout {
  bool detail = false;
  Vec2 centre{};
  double radius = 0.0;
  std::vector<BreakSpan> breaks;  // by decreasing start
};

ViewBreakLayout view_break_layout(const doc::DrawingView& view, double scale);

struct OutlineBox {
  Vec2 min{}, max{};
};
struct OutlineCircle {
  Vec2 centre{};
  double radius = 0.0;
};
struct Outlines {
  std::vector<OutlineBox> boxes;
  std::vector<Polyline2> polylines;
  std::vector<OutlineCircle> circles;
};

// Inside a box (bounds included), or within 1.2 of a polyline or of a circle's circumference.
bool point_hits_outlines(const Outlines& outlines, Vec2 point);

struct LineCollection {
  std::vector<Polyline2> lines;
  std::vector<std::pair<Vec2, Vec2>> arrowheads;  // tip and unit direction
};

// Nothing for a segment of 0.5 or less; else the line and an arrowhead at its end.
void push_arrow_segment(LineCollection& lines, Vec2 from, Vec2 to);

struct ViewGeometry {
  std::vector<Polyline2> visible;
  std::array<std::vector<Polyline2>, 4> further;  // filled later by the drawing workspace
  std::vector<Polyline2> hidden;
  Vec2 lower{};
  Vec2 upper{};
};

// The box of every point of both lists (NaN coordinates left out; (0, 0) to (0, 0) without points).
ViewGeometry polyline_bounds(std::vector<Polyline2> visible, std::vector<Polyline2> hidden);

struct ProjectedCircle {
  Vec2 centre{};
  double radius = 0.0;
};
ProjectedCircle project_face_on_circle(const doc::Frame& frame, const Vec3& centre, double radius);

struct SpaceCircle {
  Vec3 centre{};
  Vec3 axis{0, 0, 1};
  double radius = 0.0;
};
// A component's placement as three rows of rotation, each followed by its translation: p maps to R p + t.
using Placement34 = std::array<std::array<double, 4>, 3>;
// Centre moved by the placement (rotation then translation), axis turned; the axis then made unit.
SpaceCircle place_circle(const std::optional<Placement34>& placement, const SpaceCircle& circle);

}  // namespace vx::io
