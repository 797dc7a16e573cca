#include "pennox/widgets/popup.hpp"

#include <algorithm>

#include <imgui.h>

#include "pennox/core/panels.hpp"

namespace vx::widgets {

bool menu_below(Ui& ui, const Response& anchor, pennox::Id id, float min_width, const std::function<void(Ui&)>& content) {
  pennox::Memory& memory = ui.ctx().memory();
  bool& open = memory.get<bool>(id, false);
  Rect& last = memory.get<Rect>(id, Rect{});
  const ImGuiIO& io = ImGui::GetIO();
  const Vec2 mouse{io.MousePos.x, io.MousePos.y};
  if (anchor.clicked) {
    open = !open;
  } else if (open && io.MouseClicked[0] && !anchor.rect.contains(mouse) && !last.contains(mouse)) {
    open = false;
  }
  if (!open) return false;
  const pennox::Visuals& vis = ui.style().visuals;
  pennox::AreaOptions area;
  area.id = id;
  // Kept on the screen: a menu under a button at the right edge opens leftwards, one near the bottom
  // opens above its anchor. The size is the one measured last frame (the sizing pass gives it at once).
  const float width = std::max(min_width, last.width());
  const float height = last.height();
  float x = anchor.rect.x0;
  if (x + width > io.DisplaySize.x) x = std::max(0.0f, io.DisplaySize.x - width);
  float y = anchor.rect.y1;
  if (height > 0.0f && y + height > io.DisplaySize.y && anchor.rect.y0 - height >= 0.0f) y = anchor.rect.y0 - height;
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
  last = shown.rect;
  // A click inside (a row chosen) closes the menu from the next frame on.
  if (io.MouseReleased[0] && shown.rect.contains(mouse) && last.contains({io.MouseClickedPos[0].x, io.MouseClickedPos[0].y}))
    open = false;
  return true;
}

}  // namespace vx::widgets
