/*
 * Applies what the user changed on the ribbon to the application state and writes it to the
 * preferences, and tells the help sheet which context it is in.
 */
#include "app/frame/ribbon_answers.hpp"

#include <algorithm>
#include <cmath>

#include "app/settings/settings.hpp"
#include "persist/preferences.hpp"

namespace vx::app {

float ribbon_scale_step(float requested) {
  if (!std::isfinite(requested)) return 1.0f;
  // 1.04 becomes 16.64 sixteenths, rounds to 17 and gives 1.0625. Both limits are whole sixteenths
  // (10 and 32), so clamping never leaves the grid.
  return std::clamp(std::round(requested * 16.0f) / 16.0f, 0.625f, 2.0f);
}

bool set_ribbon_scale(AppState& app, float requested) {
  const float scale = ribbon_scale_step(requested);
  if (std::abs(scale - app.ribbon_scale) < 0.0001f) return false;
  app.ribbon_scale = scale;
  update_preference(app, [&](persist::Preferences& p) { p.ribbon_scale = scale; });
  return true;
}

std::vector<std::string> merged_ribbon_order(std::span<const std::string> stored, std::span<const std::string> order) {
  std::vector<std::string> merged;
  // Stored B, A, C with a new order C, A gives B, C, A: names the new order doesn't mention move
  // to the front instead of being lost.
  for (const std::string& name : stored)
    if (std::ranges::find(order, name) == order.end()) merged.push_back(name);
  merged.insert(merged.end(), order.begin(), order.end());
  return merged;
}

void apply_ribbon_answers(AppState& app, std::string_view key, const RibbonAnswers& answers) {
  if (answers.scale) (void)set_ribbon_scale(app, *answers.scale);
  const auto write_order = [&] {
    update_preference(app, [&](persist::Preferences& p) {
      p.ribbon_order = app.ribbon_order;
    });
  };
  if (answers.order) {
    // A key seen for the first time gets an empty entry, so the merge yields just the new order.
    std::vector<std::string>& stored = app.ribbon_order[std::string(key)];
    stored = merged_ribbon_order(stored, *answers.order);
    write_order();
  }
  if (answers.reset) {
    // Erasing the entry also discards an order merged just above.
    app.ribbon_order.erase(std::string(key));
    write_order();
  }
}

std::uint8_t help_context(const AppState& app) {
  if (app.edit_mode == EditMode::Sketch || app.edit_mode == EditMode::Sketch3d) return 2;
  if (app.edit_mode != EditMode::Part) return 0;
  // These workspaces run with the edit mode still at Part, so they must be ruled out before the
  // tab is read.
  if (app.inspect_workspace || app.render_workspace || app.simulation_workspace) return 0;
  return static_cast<std::uint8_t>(app.part_workspace_tab);
}

}  // namespace vx::app
