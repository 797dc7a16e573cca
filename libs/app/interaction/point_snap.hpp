#pragma once
// Point snapping for the feature dialogs that wait for a point (a hole's positions, a scale's centre,
// the points of a point-to-point move): the pointer snaps to a construction point, else a model vertex,
// else a sketch point of an earlier feature, and a click hands the snapped point to the dialog.
#include <optional>
#include <string>

#include "app/interaction/interaction_state.hpp"
#include "render/viewport.hpp"

namespace vx::app {

struct AppState;

using ScreenPoint = std::array<float, 2>;

struct SnapTarget {
  std::string label;
  doc::PointRef point;
  ScreenPoint at{};
  bool operator==(const SnapTarget&) const = default;
};

// The selected feature when its open dialog takes a point: a hole, a scale whose centre is not yet
// set, or a kind with a point input still unset.
std::optional<doc::FeatureId> point_pick_feature(const AppState& app);

// Within 14 points (28 once touch input was seen), by stages, the first stage with a candidate
// winning even over a nearer one of a later stage: construction points and coordinate systems shown
// before the dialog's feature, then the model's vertices while the bodies are shown, then the points of
// the sketches before it. The nearest within a stage, the earlier on a tie.
std::optional<SnapTarget> snap_target_at(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer);

// A click: the snapped point goes to the open dialog; true when it took it (the reference picks are
// then emptied).
bool click_snap_point(AppState& app, const render::ScreenRect& rect, ScreenPoint pointer);

// The snap under the pointer, searched again only when the camera, pointer, view, model, selection or
// roll-back marker changed since the last search.
std::optional<SnapTarget> snap_hover(AppState& app, const render::ScreenRect& rect, ScreenPoint pointer);

}  // namespace vx::app
