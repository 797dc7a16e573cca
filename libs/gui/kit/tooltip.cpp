#include "gui/kit/tooltip.hpp"

#include <imgui.h>

#include <string>

#include "pennox/core/touch.hpp"
#include "pennox/widgets/menu_escape.hpp"

namespace vx::kit {

namespace {

pennox::Id menu_flag() { return pennox::hash_id<"vextrel-menu-open">(0); }

// The widget last clicked, known by its id (its rectangle when it has none): its text stays away until
// the pointer has left it, so that it covers neither the menu nor the window the click opened.
struct Clicked {
  pennox::Id id = 0;
  pennox::Rect rect{};
  bool set = false;
  bool is(const pennox::Response& r) const {
    return set && (r.id != 0 ? r.id == id : id == 0 && r.rect == rect);
  }
};

Clicked& last_clicked(pennox::Context& ctx) {
  return ctx.memory().get<Clicked>(pennox::hash_id<"vextrel-tooltip-clicked">(0), Clicked{});
}

}  // namespace

void set_menu_open(pennox::Context& ctx, bool open) { ctx.memory().get<bool>(menu_flag(), false) = open; }

bool menu_open(pennox::Context& ctx) { return ctx.memory().get<bool>(menu_flag(), false); }

void tooltip(pennox::Ui& ui, const pennox::Response& response, std::string_view text) {
  Clicked& clicked = last_clicked(ui.ctx());
  // A secondary click or a long press counts as a click: the context menu or the help sheet it opens is
  // what the pointer shows then, not the hover text beside it.
  const bool secondary = response.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  if (response.clicked || response.held || secondary || pennox::long_pressed(response.rect)) {
    clicked = {response.id, response.rect, true};
    return;
  }
  if (clicked.is(response)) {
    if (response.hovered) return;
    clicked = {};
  }
  if (!response.hovered || menu_open(ui.ctx())) return;
  // A drop-down open anywhere (a ribbon tool's variants, a context menu) keeps every hover text but its
  // own rows' off it.
  if (widgets::any_menu_open(ui.ctx()) && !widgets::inside_open_menu(ui.ctx(), response.rect)) return;
  const std::string owned(text);
  ImGui::SetTooltip("%s", owned.c_str());
  // Registered too: the window's control tools read what the pointer shows.
  ui.ctx().register_widget({0, "tooltip", owned, response.rect, true});
}

}  // namespace vx::kit
