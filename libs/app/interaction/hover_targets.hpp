#pragma once
// What the part view may hover and what lies under the pointer besides the model: the rule that lets the
// view hover the model's edges and faces, and the base planes XY, XZ and YZ drawn as squares about the
// part origin that look 110 points wide there.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "doc-model/records/reference_records.hpp"

#include "render/viewport.hpp"

namespace vx::app {

struct AppState;
class ScreenProjector;

using ScreenPoint = std::array<float, 2>;

struct HoverPermissions {
  bool edges = true;
  bool faces = true;
  bool operator==(const HoverPermissions&) const = default;
};

// Nothing while a plane is awaited; faces only while a point-on-face or a hole dialog is open; with the measure
// tool open its filter decides (vertices: neither).
HoverPermissions hover_permissions(const AppState& app);

// A feature dialog takes the view's clicks from the tools that awaited them, before each frame's click:
// the measure tool left open shuts (opening it shuts the dialog in turn), and a plane awaited for a new
// sketch or a section is awaited no more once a dialog opens after it (the section keeps its plane, as
// Escape leaves it). Either would take every click from the new dialog and leave it empty without a word.
// The section's pick asked for while the dialog is open keeps the clicks it asked for.
void yield_view_to_dialog(AppState& app);

// Whether `p` lies inside the quadrilateral of `corners` given in order around it: on the same side of
// every edge that has length; false when every edge is degenerate.
bool inside_quadrilateral(const std::array<ScreenPoint, 4>& corners, ScreenPoint p);

inline constexpr std::uint8_t kNoBasePlane = 255;
// The first of XY, XZ, YZ whose square holds the pointer, or kNoBasePlane. A square with a corner behind
// the eye is not picked.
std::uint8_t pick_base_plane_at(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer);
std::uint8_t pick_base_plane_at(const AppState& app, const ScreenProjector& view, ScreenPoint pointer);

// The construction feature under the pointer: axes within 6 points (scored one more), points and
// coordinate systems within 8, the lowest score first and the earlier in history on a tie; then, unless
// `no_planes`, the planes from the last in history to the first, whose rectangle holds the pointer.
// Suppressed, hidden and rolled-back features and those without geometry are never picked.
std::optional<doc::FeatureId> pick_construction_at(const AppState& app, const render::ScreenRect& rect,
                                                   ScreenPoint pointer, bool no_planes);
std::optional<doc::FeatureId> pick_construction_at(const AppState& app, const ScreenProjector& view,
                                                   ScreenPoint pointer, bool no_planes);

inline constexpr std::uint8_t kNoOriginAxis = 255;
// The origin axis (0 X, 1 Y, 2 Z; each 18 units from the origin) within 7 points of the pointer, 14 once
// touch input was seen, the nearest and the earlier on a tie; kNoOriginAxis when the origin's axes are
// hidden (`axes_shown` false) or none is near.
std::uint8_t origin_axis_at(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer,
                            bool axes_shown);

// A plane a click may choose while a plane is awaited.
namespace plane_choice {
struct Base {
  std::uint8_t plane = 0;  // 0 XY, 1 XZ, 2 YZ
  bool operator==(const Base&) const = default;
};
struct Construction {
  doc::FeatureId feature{};
  bool operator==(const Construction&) const = default;
};
struct Face {
  std::uint32_t face = 0;
  bool operator==(const Face&) const = default;
};
}  // namespace plane_choice
using PlaneChoice = std::variant<plane_choice::Base, plane_choice::Construction, plane_choice::Face>;

// The plane the pointer's view ray meets first: a planar face of the model, a shown base plane inside
// its square, a shown construction plane inside its rectangle. A plane wins over the face only when
// strictly nearer; one edge-on or behind the eye is never met.
std::optional<PlaneChoice> plane_under_pointer(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer);

// Decides `hover_target` for the pointer (none: the pointer is off the view), only when what it
// depends on changed since the last decision. While a plane is awaited, the base or construction plane
// a click would choose. Otherwise a sketch under the pointer first (while a dialog takes
// picks, only when no reference is under it), then a construction feature (no plane behind a model
// face or edge), then a base plane over empty space.
void update_hover(AppState& app, const render::ScreenRect& rect, const std::optional<ScreenPoint>& pointer);

// The hovered item as the screen segments that light it: a sketch's curves, a construction axis, point
// cross, frame or plane rectangle, a base plane's square. Segments behind the eye are clipped.
std::vector<std::pair<ScreenPoint, ScreenPoint>> hover_outline(const AppState& app, const render::ScreenRect& rect);

// A click the view's other pickers left: a construction feature, an origin axis or a base plane under
// it goes to the open dialog as a reference; else the construction feature or base plane becomes the
// selection. Axes and base planes are passed over while a model element lies under the pointer. True
// when the click was taken.
bool part_view_construction_click(AppState& app, const render::ScreenRect& rect, ScreenPoint click,
                                  bool origin_axes_shown);

}  // namespace vx::app
