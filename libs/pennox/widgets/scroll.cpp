/*
 * Hosts content in ImGui child windows that scroll, one kind vertical and one sideways. Each area
 * opens its child at the place left in the parent, runs the content in a Ui bound to that child,
 * and stores the content's extent in the context's memory under its key for the next frame's
 * layout. The parent is then advanced by the visible rectangle only, after the child has ended.
 */
#include "pennox/widgets/scroll.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "pennox/core/child_window.hpp"
#include "pennox/core/context.hpp"

namespace vx::widgets {

// `top` and `bottom` already include the current scroll, so the distance to the target is added to
// it. In a view from 100 to 300, a span from 400 to 440 aims for 100 + (200 - 40) / 2 = 180, so
// the scroll grows by 220. ImGui applies the new offset when the window next begins, not in the
// frame being drawn.
void scroll_into_sight(Ui& pane, float top, float bottom) {
  ImGuiWindow* w = pane.window();
  if (!w) return;
  const float view_top = pane.clip().y0, view_bottom = pane.clip().y1;
  if (top >= view_top && bottom <= view_bottom) return;
  const float room = view_bottom - view_top, block = bottom - top;
  const float target = block >= room ? view_top : view_top + (room - block) * 0.5f;
  ImGui::SetScrollY(w, std::max(0.0f, w->Scroll.y + top - target));
}

void scroll_area(Ui& ui, std::string_view id, float max_height, pennox::FunctionRef<void(Ui&)> content) {
  const pennox::Id key = pennox::hash_id(ui.id(), id);
  // The content's height as last measured; the first frame takes the whole room and measures.
  float& measured = ui.ctx().memory().get<float>(key, max_height);
  const Rect room = ui.available_rect();
  // The inner maximum keeps the upper bound at 1 or more, since std::clamp needs its bounds in
  // order. With a limit of 300, content 150 high gets 150 and content 500 high gets 300 and
  // scrolls.
  const float height = std::clamp(measured, 1.0f, std::max(1.0f, max_height));
  ImGui::SetCursorScreenPos(ImVec2(room.x0, room.y0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  pennox::begin_child(static_cast<ImGuiID>(key), ImVec2(std::max(1.0f, room.width()), height), false,
                      ImGuiWindowFlags_NoBackground);
  // The zero padding is read when the child begins; popping it here keeps it away from windows
  // opened by the content.
  ImGui::PopStyleVar();
  ImGuiWindow* child = ImGui::GetCurrentWindow();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  // Practically unbounded downwards, so content taller than the view can report its true height;
  // the clip below limits what shows.
  Ui body(ui.ctx(), child, key, Rect{start.x, start.y, start.x + width, start.y + 1.0e6f}, pennox::Layout::column());
  body.set_clip(Rect{room.x0, room.y0, room.x1, room.y0 + height}.intersect(ui.clip()));
  content(body);
  // `start` moves with the scroll just as the content does, so the difference does not depend on
  // the scroll position.
  measured = std::max(1.0f, body.min_rect().y1 - start.y);
  ImGui::EndChild();
  pennox::Response area;
  area.rect = {room.x0, room.y0, room.x1, room.y0 + height};
  ui.allocate_rect(area.rect);
  register_widget(ui, "scroll-area", id, area);
}

void horizontal_scroll_area(Ui& ui, std::string_view id, float max_width, bool drag_scrolls,
                            pennox::FunctionRef<void(Ui&)> content) {
  const pennox::Id key = pennox::hash_id(ui.id(), id);
  // Kept between frames: a press over the area arms it, passing the drag threshold turns it into a
  // drag, and letting go ends both.
  struct Swipe {
    bool armed = false, dragging = false;
    float start_scroll = 0.0f;
    float content_width = 0.0f;  // as last measured
  };
  Swipe& swipe = ui.ctx().memory().get<Swipe>(key);
  const Rect room = ui.available_rect();
  const Rect area{room.x0, room.y0, room.x0 + std::max(1.0f, std::min(room.width(), max_width)),
                  room.y0 + std::max(1.0f, room.height())};
  ImGui::SetCursorScreenPos(ImVec2(area.x0, area.y0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  pennox::begin_child(static_cast<ImGuiID>(key), ImVec2(area.width(), area.height()), false,
                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleVar();
  ImGuiWindow* child = ImGui::GetCurrentWindow();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  // The content's own width as last measured, so that what it spans stays finite; the first frame
  // measures it.
  const float span = std::max(area.width(), swipe.content_width);
  Ui body(ui.ctx(), child, key, Rect{start.x, start.y, start.x + span, start.y + area.height()}, pennox::Layout::row());
  body.set_clip(area.intersect(ui.clip()));
  content(body);
  swipe.content_width = std::max(1.0f, body.min_rect().x1 - start.x);
  const ImGuiIO& io = ImGui::GetIO();
  // Asked before EndChild, while the child is still the current window. The flag matters because a
  // button pressed inside is the active item and would otherwise make the area count as not
  // hovered.
  const bool hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  // Either wheel axis moves the row: a mouse without a sideways wheel scrolls it too.
  const float wheel = io.MouseWheelH != 0.0f ? io.MouseWheelH : io.MouseWheel;
  // A step of the wheel is 48 points: from 100, a wheel value of -1 goes to 148.
  if (hovered && wheel != 0.0f) ImGui::SetScrollX(child, child->Scroll.x - wheel * 48.0f);
  if (drag_scrolls) {
    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) swipe.armed = true, swipe.dragging = false, swipe.start_scroll = child->Scroll.x;
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) swipe.armed = swipe.dragging = false;
    if (swipe.armed) {
      const float dx = io.MousePos.x - io.MouseClickedPos[ImGuiMouseButton_Left].x;
      if (std::abs(dx) > io.MouseDragThreshold) swipe.dragging = true;
      if (swipe.dragging) {
        // Measured from the scroll at the press, so the content follows the pointer: starting at
        // 100, a pull of 30 points to the left gives 130. Once dragging, it keeps following even
        // when the pointer comes back within the threshold.
        ImGui::SetScrollX(child, swipe.start_scroll - dx);
        // The press became a swipe: the button under it is let go without a click.
        ImGui::ClearActiveID();
      }
    }
  }
  ImGui::EndChild();
  pennox::Response r;
  r.rect = area;
  ui.allocate_rect(area);
  register_widget(ui, "scroll-area", id, r);
}

}  // namespace vx::widgets
