#pragma once
// The view cube in the top-right corner of a 3D view and the view's title lines, drawn over the view's
// image. They return at most one command of this frame for the view's owner to apply; they never move
// the camera themselves.
#include <optional>
#include <string_view>

#include "app/view/view_commands.hpp"
#include "gui/chrome/cube_hover.hpp"
#include "pennox/core/ui.hpp"
#include "render/viewport.hpp"

namespace vx::gui::chrome {

// The cube turned as the camera is, its labelled faces, the axes along its edges and the home button:
// a click on a face asks for that face's view, a drag (held outside the cube too) orbits, home wins.
// `key` tells the views apart ("part", "assembly", ...).
std::optional<app::ViewCommand> view_cube(pennox::Ui& ui, pennox::Rect view, const render::OrbitCamera& camera,
                                          std::string_view key);

// The same in two halves, for a view whose own widget lies under the cube: the cube's and the home
// button's input first (so that they, not the view, take the pointer over them), the painting after
// the view's image.
struct CubeInput {
  std::optional<app::ViewCommand> command;
  CubeHover hover;
};
CubeInput view_cube_input(pennox::Ui& ui, pennox::Rect view, const render::OrbitCamera& camera, std::string_view key);
void view_cube_paint(pennox::Ui& ui, pennox::Rect view, const render::OrbitCamera& camera, const CubeHover& hover);

// The view's title upper-cased at its top left and "View : {label}" under it, when the label names a view.
void view_titles(pennox::Ui& ui, pennox::Rect view, std::string_view title, std::string_view label);

}  // namespace vx::gui::chrome
