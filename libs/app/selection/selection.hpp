#pragma once
// The selection and the evaluated model turned into the references features store, and the cut preview
// overlay as a shape list. Every query answers empty without an evaluated model; indexes beyond the model
// are skipped, never trusted. (How large construction planes and axes show: view/construction_extent.)
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/state/app_state.hpp"
#include "app/view/construction_extent.hpp"

namespace vx::doc {
struct Feature;
struct Part;
struct SketchFeature;
}  // namespace vx::doc

namespace vx::features {
struct BodyTopology;
}  // namespace vx::features

namespace vx::app {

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
