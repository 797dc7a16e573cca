#pragma once
// What a harness frame gave the screen, for comparing a part of the window given again from its record
// with the same part drawn live: the draw data's hash and the widgets registered.
#include <imgui.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "pennox/core/context.hpp"

namespace vx::gui::chrome::testing {

// The last frame's draw data, hashed: every list's vertices, indices and commands.
inline std::uint64_t drawn(pennox::Context& ctx) {
  ImGuiContext* before = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui());
  const ImDrawData* data = ImGui::GetDrawData();
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&](const void* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
  };
  for (int i = 0; data != nullptr && i < data->CmdListsCount; ++i) {
    const ImDrawList& list = *data->CmdLists[i];
    mix(list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
    mix(list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& c : list.CmdBuffer) {
      mix(&c.ClipRect, sizeof c.ClipRect);
      mix(&c.TextureId, sizeof c.TextureId);
      for (const unsigned int v : {c.VtxOffset, c.IdxOffset, c.ElemCount}) mix(&v, sizeof v);
    }
  }
  ImGui::SetCurrentContext(before);
  return h;
}

using Registered = std::tuple<pennox::Id, std::string, std::string, pennox::Rect, bool, bool, bool>;
inline std::vector<Registered> registered(const pennox::Context& ctx) {
  std::vector<Registered> out;
  for (const pennox::WidgetInfo& w : ctx.widgets()) out.emplace_back(w.id, w.role, w.label, w.rect, w.hovered, w.enabled, w.selected);
  return out;
}

}  // namespace vx::gui::chrome::testing
