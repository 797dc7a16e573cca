#pragma once
// The selection and the evaluated model turned into the references features store, the display size of
// construction planes and axes, and the cut preview overlay as a shape list. Every query answers empty
// without an evaluated model; indexes beyond the model are skipped, never trusted.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/state/app_state.hpp"

namespace vx::doc {
struct Feature;
struct Part;
struct SketchFeature;
}  // namespace vx::doc

namespace vx::features {
struct BodyTopology;
}  // namespace vx::features

namespace vx::app {

using Vec3d = std::array<double, 3>;

// The active part's record; null when its index is past the document's parts.
const doc::Part* active_part_record(const AppState& app);
// The evaluated model's topology; null until an evaluation holds a snapshot.
const features::BodyTopology* topology_of(const AppState& app);

std::vector<doc::EdgeRef> selected_edge_refs(const AppState& app);
std::vector<doc::FaceRef> picked_face_refs(const AppState& app);
std::optional<doc::FaceRef> selected_planar_face(const AppState& app);
// The selected feature when it is a Sketch of the active part.
std::optional<doc::FeatureId> selected_sketch(const AppState& app);
// For a Sketch: the evaluated form when the last rebuild holds one, else its own record; null otherwise.
const doc::SketchFeature* displayed_sketch(const AppState& app, const doc::Feature& feature);
// The active assembly's name in the assembly mode ("assemblage" when there is none), else the part's.
std::string active_document_name(const AppState& app);

struct PlaneFrame {
  double u = 0.0, v = 0.0;  // the centre, in the plane's own coordinates
  double half_width = 0.0, half_height = 0.0;
  std::uint32_t id = 0;  // 0 for a base plane
  bool operator==(const PlaneFrame&) const = default;
};

struct PlanePlacement {
  Vec3d origin{};
  Vec3d x_axis{1, 0, 0};
  Vec3d y_axis{0, 1, 0};
};

struct AxisSegment {
  Vec3d start{};
  Vec3d end{};
  bool operator==(const AxisSegment&) const = default;
};

// The stored frame of a resized plane, else a square of 0.35 × the model size around the projection of
// the model centre (21 without a model box).
PlaneFrame plane_frame(const AppState& app, std::optional<std::uint32_t> id, const PlanePlacement& placement);
// 0.6 × the model size to each side of the foot of the model centre on the axis (36 without a box).
AxisSegment axis_segment(const AppState& app, const Vec3d& origin, const Vec3d& direction);
// A coordinate frame's axes are drawn this long: 0.12 × max(the model box's diagonal, 20), 7.2 without a
// box.
double frame_axis_length(const AppState& app);

using Rgba = std::array<std::uint8_t, 4>;
using ScreenPoint = std::array<float, 2>;

// Shapes in screen points for the part view's painter.
struct FilledMesh {
  std::vector<ScreenPoint> points;
  std::vector<std::uint32_t> triangles;
  Rgba color{};
};
struct LineSegment {
  ScreenPoint a{}, b{};
  float width = 1.0f;
  Rgba color{};
};
struct ShapeList {
  std::vector<FilledMesh> meshes;
  std::vector<LineSegment> lines;
};

// The tool of a cut while its dialog is open: its triangles filled in `danger` at 0.22 (alpha too), its
// outline 1.5 wide in `danger`. Empty unless the open, selected feature is an Extrude in Difference mode
// whose preview the last rebuild delivered, projected by the part view's camera over its last rectangle.
// Points behind the camera drop what uses them.
ShapeList cut_preview_shapes(const AppState& app, Rgba danger);

}  // namespace vx::app
