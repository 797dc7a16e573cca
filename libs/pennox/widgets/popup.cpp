#include "pennox/widgets/popup.hpp"
#include "pennox/widgets/menu_escape.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "pennox/core/context.hpp"
#include "pennox/core/panels.hpp"

namespace vx::widgets {
namespace {

// Kept in the id memory by type, so that callers can read and close a menu through its bool.
struct MenuState {
  bool& open;
  Rect& last;  // the menu's rectangle as last shown
  Vec2& at;    // a context menu's corner
  MenuState(pennox::Memory& memory, pennox::Id id)
      : open(memory.get<bool>(id, false)), last(memory.get<Rect>(id, Rect{})), at(memory.get<Vec2>(id, Vec2{})) {}
};

// The open menu at (x, y), kept on the screen: one that would leave at the right moves left, one that
// would leave at the bottom opens upwards from `flip_y`. The size is the one measured last frame (the
// sizing pass gives it at once).
void show_menu(Ui& ui, pennox::Id id, MenuState& state, Vec2 at, float flip_y, float min_width,
               pennox::FunctionRef<void(Ui&)> content) {
  const ImGuiIO& io = ImGui::GetIO();
  const pennox::Visuals& vis = ui.style().visuals;
  pennox::AreaOptions area;
  area.id = id;
  const float width = std::max(min_width, state.last.width());
  const float height = state.last.height();
  float x = at.x;
  if (x + width > io.DisplaySize.x) x = std::max(0.0f, io.DisplaySize.x - width);
  float y = at.y;
  if (height > 0.0f && y + height > io.DisplaySize.y && flip_y - height >= 0.0f) y = flip_y - height;
  area.rect = {x, y, x, y};
  area.layer = pennox::Layer::Popup;
  area.auto_size = true;
  area.min_size = {min_width, 0.0f};
  const Response shown = pennox::show_area(ui.ctx(), area, pennox::Layout::column(), [&](Ui& body) {
    // ImGui measures a new menu in a hidden first pass: run the frame again so that it shows at once.
    if (body.sizing_pass()) ui.ctx().request_pass();
    Frame frame;
    frame.fill = vis.window_fill;
    frame.stroke_width = vis.window_stroke.width;
    frame.stroke = vis.window_stroke.color;
    frame.radius = vis.menu_radius;
    frame.margin = ui.style().spacing.menu_margin;
    body.expand_min({min_width, 0.0f});
    frame.show(body, pennox::Layout::column(), [&](Ui& inner) {
      inner.set_spacing({inner.spacing().x, 0.0f});
      if (!inner.sizing_pass()) inner.expand_min({inner.available_size().x, 0.0f});
      content(inner);
    });
  });
  state.last = shown.rect;
  const Vec2 mouse{io.MousePos.x, io.MousePos.y};
  // A click inside (a row chosen) closes the menu from the next frame on, unless a widget in it kept it.
  const int* kept = ui.ctx().memory().find<int>(pennox::hash_id<"widgets-menu-kept">(0));
  const bool keep = kept != nullptr && *kept == ui.ctx().imgui()->FrameCount - ui.ctx().pass();
  if (!keep && io.MouseReleased[0] && shown.rect.contains(mouse) &&
      state.last.contains({io.MouseClickedPos[0].x, io.MouseClickedPos[0].y})) {
    state.open = false;
    ui.ctx().took_menu_click({io.MouseClickedPos[0].x, io.MouseClickedPos[0].y});
  }
  // Only a menu still open next frame keeps the next press from what lies outside it.
  if (state.open) ui.ctx().shut_on_press_outside(shown.rect);
}

// The menus opened and not known to be shut since, so that Escape can find them, each with the frame it
// was last shown in. Frames are told by ImGui's count at their first pass; `previous` is the frame before
// the latest one these functions saw (the window's frame asks any_menu_open in every one).
struct OpenMenu {
  pennox::Id id = 0;
  int shown = 0;
};
struct OpenMenus {
  std::vector<OpenMenu> menus;
  int frame = -1;
  int previous = -1;
};
OpenMenus& open_menus(pennox::Context& ctx) {
  OpenMenus& open = ctx.memory().get<OpenMenus>(pennox::hash_id<"widgets-open-menus">(0));
  if (const int frame = ctx.imgui()->FrameCount - ctx.pass(); frame != open.frame) {
    open.previous = open.frame;
    open.frame = frame;
  }
  return open;
}

void note_open(pennox::Context& ctx, pennox::Id id) {
  OpenMenus& open = open_menus(ctx);
  const auto known = std::ranges::find(open.menus, id, &OpenMenu::id);
  if (known == open.menus.end()) open.menus.push_back({id, open.frame});
  else known->shown = open.frame;
}

void note_shown(pennox::Context& ctx, pennox::Id id) {
  OpenMenus& open = open_menus(ctx);
  if (const auto known = std::ranges::find(open.menus, id, &OpenMenu::id); known != open.menus.end())
    known->shown = open.frame;
}

}  // namespace

void keep_menu_open(pennox::Context& ctx) {
  ctx.memory().get<int>(pennox::hash_id<"widgets-menu-kept">(0), -1) = ctx.imgui()->FrameCount - ctx.pass();
}

bool any_menu_open(pennox::Context& ctx) {
  // A menu shown in neither this frame nor the one before lost its owner while open (a pane closed, a
  // row gone): it is shut, as a click elsewhere would, instead of counting as open with nothing on screen.
  OpenMenus& open = open_menus(ctx);
  std::erase_if(open.menus, [&](const OpenMenu& m) {
    bool* is_open = ctx.memory().find<bool>(m.id);
    if (is_open == nullptr || !*is_open) return true;
    if (m.shown >= open.previous) return false;
    *is_open = false;
    return true;
  });
  return !open.menus.empty();
}

bool menu_listed_open(pennox::Context& ctx) {
  return std::ranges::any_of(open_menus(ctx).menus, [&](const OpenMenu& m) {
    const bool* is_open = ctx.memory().find<bool>(m.id);
    return is_open != nullptr && *is_open;
  });
}

bool inside_open_menu(pennox::Context& ctx, pennox::Rect rect) {
  const Vec2 centre{(rect.x0 + rect.x1) * 0.5f, (rect.y0 + rect.y1) * 0.5f};
  for (const OpenMenu& m : open_menus(ctx).menus) {
    const bool* is_open = ctx.memory().find<bool>(m.id);
    const Rect* last = ctx.memory().find<Rect>(m.id);
    if (is_open != nullptr && *is_open && last != nullptr && last->contains(centre)) return true;
  }
  return false;
}

bool close_menus_on_escape(pennox::Context& ctx) {
  if (!any_menu_open(ctx) || !ctx.frame_input().consume({GLFW_KEY_ESCAPE, 0})) return false;
  OpenMenus& open = open_menus(ctx);
  for (const OpenMenu& m : open.menus)
    if (bool* is_open = ctx.memory().find<bool>(m.id)) *is_open = false;
  open.menus.clear();
  return true;
}

bool menu_below(Ui& ui, const Response& anchor, pennox::Id id, float min_width,
                pennox::FunctionRef<void(Ui&)> content) {
  MenuState state(ui.ctx().memory(), id);
  const ImGuiIO& io = ImGui::GetIO();
  const Vec2 mouse{io.MousePos.x, io.MousePos.y};
  if (anchor.clicked) {
    state.open = !state.open;
    if (state.open) note_open(ui.ctx(), id);
  } else if (state.open && (ui.ctx().pressed_outside() || (io.MouseClicked[0] && !anchor.rect.contains(mouse) &&
                                                           !state.last.contains(mouse)))) {
    // A press outside every open menu reached no widget; one in another open menu reaches that menu.
    state.open = false;
  }
  if (!state.open) return false;
  note_shown(ui.ctx(), id);
  show_menu(ui, id, state, {anchor.rect.x0, anchor.rect.y1}, anchor.rect.y0, min_width, content);
  return true;
}

bool context_menu(Ui& ui, std::string_view id, const Response& target, pennox::FunctionRef<void(Ui&)> content,
                  float min_width) {
  const pennox::Id key = pennox::hash_id(ui.id(), id);
  MenuState state(ui.ctx().memory(), key);
  const ImGuiIO& io = ImGui::GetIO();
  const Vec2 mouse{io.MousePos.x, io.MousePos.y};
  if (target.hovered && io.MouseClicked[1]) {
    state.open = true;
    state.at = mouse;
    state.last = {};
    note_open(ui.ctx(), key);
  } else if (state.open && (ui.ctx().pressed_outside() ||
                             ((io.MouseClicked[0] || io.MouseClicked[1]) && !state.last.contains(mouse)))) {
    state.open = false;
  }
  if (!state.open) return false;
  note_shown(ui.ctx(), key);
  show_menu(ui, key, state, state.at, state.at.y, min_width, content);
  return true;
}

}  // namespace vx::widgets
