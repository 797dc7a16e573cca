#pragma once
// The references picked in the part view (sketch and 3D-sketch points, sketch lines and curves, model
// vertices), kept by the interaction state and read by the layers below it through
// `view_reference_picks`.
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "doc-model/records/reference_records.hpp"

namespace vx::app {

struct AppState;

// One picked reference. Points: sketch and 3D-sketch points, model vertices; axes: sketch lines; curves:
// sketch splines and the 3D-sketch curves that are not lines.
namespace element_ref {
struct Point {
  doc::PointRef value;
  bool operator==(const Point&) const = default;
};
struct Axis {
  doc::AxisRef value;
  bool operator==(const Axis&) const = default;
};
struct Curve {
  doc::FeatureId sketch{};
  std::string curve;
  bool operator==(const Curve&) const = default;
};
}  // namespace element_ref
using ElementRef = std::variant<element_ref::Point, element_ref::Axis, element_ref::Curve>;

// A sketch line or curve as the path of one curve of its sketch; none for any other reference.
std::optional<doc::PathRef> path_ref_of_pick(const ElementRef& pick);

// The references picked in the part view, in pick order (defined beside the interaction state).
std::span<const ElementRef> view_reference_picks(const AppState& app);
void clear_view_reference_picks(AppState& app);

}  // namespace vx::app
