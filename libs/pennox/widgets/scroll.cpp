#include "pennox/widgets/scroll.hpp"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "pennox/core/context.hpp"

namespace vx::widgets {

void scroll_area(Ui& ui, std::string_view id, float max_height, const std::function<void(Ui&)>& content) {
  const pennox::Id key = pennox::hash_id(ui.id(), id);
  // The content's height as last measured; the first frame takes the whole room and measures.
  float& measured = ui.ctx().memory().get<float>(key, max_height);
  const Rect room = ui.available_rect();
  const float height = std::clamp(measured, 1.0f, std::max(1.0f, max_height));
  ImGui::SetCursorScreenPos(ImVec2(room.x0, room.y0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::BeginChild(static_cast<ImGuiID>(key), ImVec2(std::max(1.0f, room.width()), height), false,
                    ImGuiWindowFlags_NoBackground);
  ImGui::PopStyleVar();
  ImGuiWindow* child = ImGui::GetCurrentWindow();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  Ui body(ui.ctx(), child, key, Rect{start.x, start.y, start.x + width, start.y + 1.0e6f}, pennox::Layout::column());
  body.set_clip(Rect{room.x0, room.y0, room.x1, room.y0 + height}.intersect(ui.clip()));
  content(body);
  measured = std::max(1.0f, body.min_rect().y1 - start.y);
  ImGui::EndChild();
  pennox::Response area;
  area.rect = {room.x0, room.y0, room.x1, room.y0 + height};
  ui.allocate_rect(area.rect);
  register_widget(ui, "scroll-area", id, area);
}

}  // namespace vx::widgets
