#pragma once
// How the feature dialogs name what a reference points at (base planes and axes, construction features,
// faces, edges, sketch geometry), and the entries their plane, axis and path drop-downs offer.
#include <optional>
#include <string>
#include <vector>

#include "app/state/app_state.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::app {

// "(a choisir)" / "(to pick)" for id 0, the feature's name, else "F" and the id.
std::string construction_label(const AppState& app, doc::FeatureId id);

// The feature's name, or "F" and the id when it is gone: a stale reference still reads.
std::string feature_label(const doc::Feature* feature, doc::FeatureId id);

// "A | B": the names of an edge's two faces.
std::string edge_text(const doc::EdgeRef& edge);
std::string plane_ref_label(const AppState& app, const doc::PlaneRef& plane);
std::string axis_ref_label(const AppState& app, const doc::AxisRef& axis);
std::string point_ref_label(const AppState& app, const doc::PointRef& point);
// An edge path, a sketch path with its curve count, "(a choisir)" / "(to pick)" for sketch 0.
std::string path_ref_label(const AppState& app, const doc::PathRef& path);

struct FeatureChoice {
  std::string name;
  doc::FeatureId id{};
  bool operator==(const FeatureChoice&) const = default;
};

// The name of a feature among `choices`, "F" and the id when absent, "(a choisir)" / "(to pick)" for 0.
std::string feature_choice_label(const std::vector<FeatureChoice>& choices, doc::FeatureId id);

template <class Ref>
struct RefChoice {
  std::string label;
  Ref value;
  bool operator==(const RefChoice&) const = default;
};

// What a dialog's drop-downs offer for the feature `self`: nothing at or after it in the history.
struct DialogChoices {
  std::vector<FeatureChoice> sketches;       // 2D sketches
  std::vector<FeatureChoice> path_sketches;  // 2D and 3D sketches
  std::vector<RefChoice<doc::PlaneRef>> planes;  // base planes, construction planes
  std::vector<RefChoice<doc::AxisRef>> axes;     // base axes, construction axes
  std::vector<RefChoice<doc::PathRef>> paths;    // sketches as whole paths
};
DialogChoices dialog_choices(const AppState& app, doc::FeatureId self);

// "Face {name}".
std::string face_choice_label(const doc::FaceRef& face);
// A coordinate system's axis direction: "Automatique" / "Automatic" when none, "Face {name}" for a face
// normal, else the axis's label.
std::string axis_direction_label(const AppState& app, const std::optional<doc::AxisRef>& axis);

// What a construction's drop-downs offer: the base references, the constructions before `self` (none:
// the whole history, for one not inserted yet) and what the view's selection can stand for; a picked
// edge is "Arete {n}" / "Edge {n}", n counting the picked edges from 1.
struct ConstructionChoices {
  std::vector<RefChoice<doc::PlaneRef>> planes;
  std::vector<RefChoice<doc::AxisRef>> axes;
  std::vector<RefChoice<doc::PointRef>> points;
  std::vector<RefChoice<doc::FaceRef>> faces;
  std::vector<RefChoice<doc::EdgeRef>> edges;
  std::vector<RefChoice<doc::PathRef>> paths;
};
ConstructionChoices construction_choices(const AppState& app, std::optional<doc::FeatureId> self);

}  // namespace vx::app
