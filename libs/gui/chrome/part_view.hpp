#pragma once
// The chrome over the part's 3D view: the view cube, taking the pointer before the view's widget does
// and turning the part view's camera, then the titles and the cube painted over the view's image.
#include "app/state/app_state.hpp"
#include "gui/chrome/cube_hover.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::chrome {

CubeHover part_view_cube(app::AppState& app, pennox::Ui& view, pennox::Rect room);
void part_view_overlay(app::AppState& app, pennox::Ui& view, pennox::Rect room, const CubeHover& hover);

}  // namespace vx::gui::chrome
