#pragma once
// The ribbon drawn from its windowless content: one pass lays every group out from the measures of the
// last finished pass of the same ribbon (what is on screen, so this pass's clicks count), measures it
// anew and, when the measures changed, asks the toolkit for another pass of the frame ("ribbon
// measured"). That pass gets no new input edges, so nothing clicked in the first runs twice. Groups get
// their title menus, tools their drop-downs; a secondary click on the ribbon's background opens its
// context menu (ribbon size, original tool order); Ctrl + wheel over the ribbon changes its size.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/commands/app_command.hpp"
#include "app/ribbon/ribbon.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::chrome {

struct RibbonBarSettings {
  bool labelled = true;
  bool fit = true;
  bool stacking = true;
  std::span<const std::string> order{};  // the user's tool order of this ribbon
};

struct RibbonBarAnswer {
  std::vector<app::AppCommand> commands{};  // in group order, then click order
  std::optional<std::vector<std::string>> order{};  // the dragged run's new order
  std::optional<float> scale{};
  bool reset_order = false;
  bool measured = false;  // this pass asked for another
};

// The ribbon of the state, kept in the toolkit's memory between frames and made again only when what it
// reads of the state changes.
const app::RibbonContent& kept_ribbon_content(pennox::Context& ctx, const app::AppState& app);

// The ribbon's height at scale s (the tool row and the title row).
float ribbon_height(float s, bool labelled);

RibbonBarAnswer ribbon_bar(pennox::Ui& ui, const app::RibbonContent& content, const RibbonBarSettings& settings);

// The ribbon in a touch layout's strip: its tools keep their size and the strip scrolls sideways by the
// wheel instead of compacting them (a drag still reorders a run, as on the desktop).
RibbonBarAnswer ribbon_strip(pennox::Ui& ui, const app::RibbonContent& content, RibbonBarSettings settings);

// The ribbon size's label and its Larger, Smaller and Normal size rows; the new scale when one was clicked
// (the last clicked when several were).
std::optional<float> ribbon_size_buttons(pennox::Ui& ui, float scale);

// The ribbon background's context menu: the ribbon size and "Original tool order" (enabled while the
// tools are not in their first order).
struct RibbonContextAnswer {
  std::optional<float> scale{};
  bool reset_order = false;
};
RibbonContextAnswer ribbon_context_menu(pennox::Ui& ui, float scale, bool custom_order);

}  // namespace vx::gui::chrome
