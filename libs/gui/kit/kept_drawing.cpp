/*
 * Answers whether a recorded part of the window may be reused in this pass, by looking for any
 * input that could change it and refusing at the first one found.
 */
#include "gui/kit/kept_drawing.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "pennox/core/touch.hpp"
#include "pennox/widgets/menu_escape.hpp"

namespace vx::kit {

bool untouched(pennox::Context& ctx, std::span<const pennox::Rect> hot, std::span<const pennox::Response> responses) {
  const ImGuiIO& io = ImGui::GetIO();
  const auto over = [&](const ImVec2& p) {
    return std::ranges::any_of(hot, [&](const pennox::Rect& r) { return r.contains({p.x, p.y}); });
  };
  if (ImGui::IsMousePosValid(&io.MousePos) && over(io.MousePos)) return false;
  // A press that began over the part still counts after the pointer has left it, as when a drag
  // runs outside.
  for (int b = 0; b < IM_ARRAYSIZE(io.MouseDown); ++b)
    if (io.MouseDown[b] && over(io.MouseClickedPos[b])) return false;
  const ImGuiContext& g = *ctx.imgui();
  // Id 0 is ImGui's "none" and is skipped, or it would match a response without an id.
  for (const pennox::Id id : {g.ActiveId, g.NavId, g.HoveredIdPreviousFrame})
    if (id != 0 && std::ranges::any_of(responses, [&](const pennox::Response& r) { return r.id == id; })) return false;
  return !widgets::menu_listed_open(ctx) && !pennox::frame_long_press() && !pennox::frame_touch_gesture();
}

}  // namespace vx::kit
