#pragma once
// The current selection sorted by what each pick can stand for, as the creation commands read it: the
// picked faces by surface kind, the picked edges (the circular ones apart), the feature selected in the
// tree with its construction class, and the plane and axis the selection designates. Without an
// evaluated model the face and edge lists are empty; indexes beyond the model are skipped.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/state/app_state.hpp"

namespace vx::doc {
struct Feature;
}

namespace vx::app {

enum class ConstructionClass : std::uint8_t { None, Plane, Axis, Point, Frame };

// A construction feature's class by its stored variant (an external one by the geometry it holds);
// None for every other kind.
ConstructionClass construction_class(const doc::Feature& feature);

// Named apart from the sketch editors' own selection summaries: one name for two records in a namespace
// made the linker keep one destructor for both.
struct PickSummary {
  // The view's picks of points (model vertices, sketch points), sketch lines and curves, in pick order:
  // the points and lines as they are, the lines and curves also as one-curve paths.
  std::vector<doc::PointRef> points;
  std::vector<doc::AxisRef> axes;
  std::vector<doc::PathRef> paths;
  std::vector<doc::FaceRef> planar_faces;   // plane
  std::vector<doc::FaceRef> axial_faces;    // cylinder, cone, torus
  std::vector<doc::FaceRef> central_faces;  // sphere, torus
  std::vector<doc::FaceRef> faces;          // every picked face, in pick order
  std::vector<doc::EdgeRef> edges;          // the edge picks, in pick order
  std::vector<doc::EdgeRef> circular_edges;
  std::optional<doc::FeatureId> tree_feature;
  ConstructionClass tree_class = ConstructionClass::None;
};

PickSummary selection_summary(const AppState& app);

// The model is evaluated when the last rebuild left a topology.
bool model_evaluated(const AppState& app);

// The selected feature when it is a 3D sketch of the active part.
std::optional<doc::FeatureId> selected_sketch3d(const AppState& app);
// The selected feature when it is a construction of that class.
std::optional<doc::FeatureId> selected_construction(const AppState& app, ConstructionClass wanted);

// The base plane chosen in the tree, else the selected construction plane, else the first picked planar
// face; none otherwise.
std::optional<doc::PlaneRef> selected_plane_ref(const AppState& app);
// The selected construction axis, else the axis of the first picked cylinder, cone or torus, else the
// first picked edge that is straight or a circle; none otherwise.
std::optional<doc::AxisRef> selected_axis_ref(const AppState& app);

// The curves of a 3D sketch (construction curves left out, "C<index>") or of a sketch (its profile's
// curves, else its chains) as one path; none for other kinds, unknown ids and features without curves.
std::optional<doc::PathRef> feature_curve_chain(const AppState& app, doc::FeatureId id);

// The curves a picked sketch stands for as a rail or a centre line: a 3D sketch whole (no curve keys); a
// sketch's chained curves as the last rebuild solved it, in chain order, each once, construction left
// out. None for other kinds, unknown ids, a sketch not evaluated yet or one without curves.
std::optional<doc::PathRef> feature_profiles(const AppState& app, doc::FeatureId id);

}  // namespace vx::app
