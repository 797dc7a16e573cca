/*
 * Handles the view cube of the part's 3D view in two steps. The first reads the cube's input and
 * applies its command to the viewport's camera; the second paints the titles, the cube and the
 * band from that same camera, with the hover that the first step returned.
 */
#include "gui/chrome/part_view.hpp"

#include <string>

#include "app/dialogs/feature_window.hpp"
#include "app/frame/workspace_texts.hpp"
#include "app/view/view_commands.hpp"
#include "app/view/view_names.hpp"
#include "gui/chrome/view_band.hpp"
#include "gui/chrome/view_cube.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::gui::chrome {

CubeHover part_view_cube(app::AppState& app, pennox::Ui& view, pennox::Rect room) {
  const CubeInput in = view_cube_input(view, room, app.viewport.camera, "part");
  if (!in.command) return in.hover;
  // The view keeps its current name when the command yields no label.
  if (const auto label = app::apply_view_command(app.viewport, *in.command)) app.view_name = std::string(*label);
  // Home frames what the part shows: its solid, else its sketches.
  if (std::holds_alternative<app::view_command::Home>(*in.command)) (void)app::fit_part_view(app);
  return in.hover;
}

void part_view_overlay(app::AppState& app, pennox::Ui& view, pennox::Rect room, const CubeHover& hover) {
  view_titles(view, room, app::part_view_title(app), app::shown_view_name(app.view_name, app.viewport.camera));
  view_cube_paint(view, room, app.viewport.camera, hover);
  part_view_band(app, view, room);
}

}  // namespace vx::gui::chrome
