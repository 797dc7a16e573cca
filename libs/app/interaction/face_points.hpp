#pragma once
// A construction point on a face placed where the part view is clicked while its dialog is open: the
// face under the pointer becomes its face and the hit its position, and a marker with the face's name
// follows the pointer meanwhile; so does one with the snapped coordinates while a point on a plane awaits
// its click.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "render/viewport.hpp"

namespace vx::app {

struct AppState;

struct FaceHit {
  std::uint32_t face = 0;
  std::string name;
  std::array<double, 3> at{};
};

// The model face the view ray meets at the pointer (hidden and cut-away faces skipped), with its name.
std::optional<FaceHit> face_under_pointer(const AppState& app, const render::ScreenRect& rect, std::array<float, 2> pointer);

// While the open dialog is a point on a face: the clicked face and position go into it, merged into the
// dialog's last step of that point. With "each click adds a point" on and the point already on a face, the
// click adds a new point there instead (its own step) and the dialog goes on with that one. True when the
// click was taken; a click beside the model is not.
bool place_face_point_click(AppState& app, const render::ScreenRect& rect, std::array<float, 2> pointer);

// While the open dialog is a hole's: a click on a face of the model drills there. The clicked place becomes a
// construction point on that face, put just before the hole, and one of the hole's points, in one step. True
// when the click was taken; a click beside the model is not.
bool place_hole_face_click(AppState& app, const render::ScreenRect& rect, std::array<float, 2> pointer);

// What the marker shows under the pointer: "Face" and the face's name at the hit while the open dialog is a
// point on a face; the snapped place and its coordinates ("X 1.50  Y -2.00") while a point on a plane awaits
// its click; only when that place shows inside the view.
struct PointHover {
  std::array<float, 2> at{};
  std::string label;
};
std::optional<PointHover> face_point_hover(const AppState& app, const render::ScreenRect& rect, std::array<float, 2> pointer);

}  // namespace vx::app
