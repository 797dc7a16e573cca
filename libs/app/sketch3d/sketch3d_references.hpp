#pragma once
// What of the model a 3D sketch may use, gathered once when its edit opens from the evaluation of the
// model as it stands before the sketch: the construction planes offered as work planes, the named points sketch points snap and anchor to (the origin,
// construction points, other 3D sketches' points, the model's vertices, circle centres and edge
// midpoints), the reference curves (construction axes, other 3D sketches' curves, the model's edges) and
// the model's size.
#include <optional>
#include <string>
#include <vector>

#include "app/sketch3d/sketch3d_state.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

struct ModelReferences3d {
  std::vector<PlaneChoice> planes;
  std::vector<PointTarget3d> point_targets;
  std::vector<CurveElement> curve_elements;
  std::vector<std::string> face_names;  // by face index of the evaluated body
  std::vector<doc::Vec3> face_hints;
  std::vector<std::optional<FacePlane>> face_planes;
  double model_size = 60.0;
};

// Nothing evaluated: the origin alone. The features from `sketch` on offer nothing.
ModelReferences3d gather_model_references(const AppState& app, doc::FeatureId sketch);

}  // namespace vx::app
