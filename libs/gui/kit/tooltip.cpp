#include "gui/kit/tooltip.hpp"

#include <imgui.h>

#include <string>

namespace vx::kit {

namespace {
pennox::Id menu_flag() { return pennox::hash_id<"vextrel-menu-open">(0); }
}  // namespace

void set_menu_open(pennox::Context& ctx, bool open) { ctx.memory().get<bool>(menu_flag(), false) = open; }

bool menu_open(pennox::Context& ctx) { return ctx.memory().get<bool>(menu_flag(), false); }

void tooltip(pennox::Ui& ui, const pennox::Response& response, std::string_view text) {
  if (!response.hovered || response.clicked || menu_open(ui.ctx())) return;
  const std::string owned(text);
  ImGui::SetTooltip("%s", owned.c_str());
  // Registered too: the window's control tools read what the pointer shows.
  ui.ctx().register_widget({0, "tooltip", owned, response.rect, true});
}

}  // namespace vx::kit
