#pragma once
// The click that places a construction point on its plane, while the point editor's placement is on: where
// the pointer's ray meets the plane, taken to a round step that follows the zoom.
#include <array>
#include <optional>
#include <utility>

#include "doc-model/records/reference_records.hpp"
#include "features/profile_curves.hpp"
#include "render/viewport.hpp"

namespace vx::app {

struct AppState;

// 1, 2, 5 or 10 times the power of ten below `size`, whichever `size` lies nearest to on that scale
// (below 1.5, 3.5, 7.5 times it); 0.01 when `size` is not a finite positive number.
double plane_snap_step(double size);

struct PlaneSnap {
  doc::Vec2 uv{};                 // along the plane's x and y axes
  std::array<double, 3> point{};  // on the plane
};
// Where the pointer's ray meets the plane, each coordinate taken to the nearest multiple (halves away from
// zero) of the step of what 8 points cover at that place; none when the ray runs along the plane.
std::optional<PlaneSnap> snap_on_plane(const AppState& app, const features::PlaneFrame& frame,
                                       const render::ScreenRect& rect, float x, float y);

// The point on a plane awaiting its click, with its plane's frame: none while no placement is on, the point
// is gone or its plane is not chosen or not found in the model.
std::optional<std::pair<doc::FeatureId, features::PlaneFrame>> plane_point_target(const AppState& app);

// While the placement is on for a point on a plane of the active part, a click where the pointer's ray
// meets that plane sets the point's x and y there, snapped, (one step), and the placement ends. True when
// the click was taken; a click along the plane, or with the plane unresolved, leaves the placement on.
bool place_plane_point(AppState& app, const render::ScreenRect& rect, float x, float y);

}  // namespace vx::app
