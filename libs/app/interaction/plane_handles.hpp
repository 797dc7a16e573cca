#pragma once
// The selected construction plane's five handles in the part view: its display rectangle's corners
// resize it about the opposite corner, its centre moves it. A drag shows as it goes and is kept as one
// undo step when the button is let go.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "doc-model/records/feature_records.hpp"
#include "render/viewport.hpp"

namespace vx::app {

struct AppState;

using PlaneScreenPoint = std::array<float, 2>;

struct SelectedPlane {
  doc::FeatureId id{};
  std::array<double, 3> origin{}, x{}, y{};
};
// The selected feature when it is a shown construction plane before the roll-back marker with an
// evaluated plane.
std::optional<SelectedPlane> selected_plane(const AppState& app);

inline constexpr std::uint8_t kPlaneCentre = 4;
struct PlaneHandle {
  std::uint8_t kind = kPlaneCentre;  // corners 0..3 (−−, +−, ++, −+), then the centre
  PlaneScreenPoint at{};
  bool operator==(const PlaneHandle&) const = default;
};
// Corners then the centre; a handle behind the eye is left out.
std::vector<PlaneHandle> plane_handles(const AppState& app, const render::ScreenRect& rect);
// Within 9 points (18 after touch), the nearest, the earlier on a tie.
std::optional<PlaneHandle> plane_handle_at(const AppState& app, const render::ScreenRect& rect, PlaneScreenPoint p);
// Where the view ray under `p` meets the plane, in its own (u, v); none edge-on.
std::optional<std::array<double, 2>> pointer_on_plane(const AppState& app, const render::ScreenRect& rect,
                                                      PlaneScreenPoint p, const SelectedPlane& plane);

struct PlaneHandleDrag;
// A press on a handle starts its drag; true when it did.
bool start_plane_handle_drag(AppState& app, const render::ScreenRect& rect, PlaneScreenPoint press);
// The rectangle follows the pointer (a corner's opposite stays put; each half size at least 0.001 of
// the larger one at the start).
void drag_plane_handle_to(AppState& app, const render::ScreenRect& rect, PlaneScreenPoint p);
// The button let go: the new rectangle becomes one "Plane frame" undo step of the part (none when it did
// not change); a refused step leaves the part as it was and says why on the status line.
void end_plane_handle_drag(AppState& app);
bool plane_handle_dragging(const AppState& app);
// The handle being dragged, none between drags.
std::optional<std::uint8_t> dragged_plane_handle(const AppState& app);

}  // namespace vx::app
