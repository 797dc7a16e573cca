#pragma once
// The bare side of a frame pair: a census of one frame of ours, drawn by ImGui alone in as many windows:
// an invisible button on every widget ours registers, and every text, icon, fill, outline and line ours
// painted, where it painted it. A pair whose frame also writes straight into the draw list adds those
// items to the bare frame itself.
#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pennox/core/context.hpp"
#include "pennox/core/shapes.hpp"

namespace vx::bench {

struct Census {
  struct Widget {
    std::string id;  // unique for ImGui
    pennox::Rect rect;
  };
  std::vector<Widget> widgets;
  std::vector<pennox::Shape> shapes;
  std::size_t texts = 0, images = 0;
  int windows = 1;
};

// The census of the frame `ctx` drew last, with its shapes recorded (Context::set_record_shapes).
inline Census take_census(pennox::Context& ctx) {
  Census c;
  for (const pennox::WidgetInfo& w : ctx.widgets())
    c.widgets.push_back({"##w" + std::to_string(c.widgets.size()), w.rect});
  c.shapes = ctx.shapes();
  for (const pennox::Shape& shape : c.shapes) {
    c.texts += shape.kind == pennox::ShapeKind::Text;
    c.images += shape.kind == pennox::ShapeKind::Image;
  }
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui());
  c.windows = std::max(1, ImGui::GetIO().MetricsRenderWindows - 1);  // the root is the bare frame's too
  ImGui::SetCurrentContext(previous);
  return c;
}

// The census of one frame of ours: `frame` is run once with the shapes recorded.
template <class Frame>
Census census_of(pennox::Context& ctx, Frame&& frame) {
  ctx.set_record_shapes(true);
  frame();
  ctx.set_record_shapes(false);
  return take_census(ctx);
}

inline int rendered_vertices(pennox::Context& ctx) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui());
  const int n = ImGui::GetIO().MetricsRenderVertices;
  ImGui::SetCurrentContext(previous);
  return n;
}

// A hash of the draw data `ctx` left for the renderer (every list's vertices and indices, each command's
// count, offsets, clip and texture), so that a change meant to spare work can show it draws the same.
// Folded to 32 bits, exact in a benchmark's counter. The windows whose name or a child's holds `skip`
// are left out (a panel that shows the wall clock).
inline std::uint32_t draw_hash(pennox::Context& ctx, std::string_view skip = {}) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui());
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  if (const ImDrawData* d = ImGui::GetDrawData(); d != nullptr && d->Valid) {
    const auto name = [&](int l) {
      return std::string_view(d->CmdLists[l]->_OwnerName ? d->CmdLists[l]->_OwnerName : "");
    };
    std::vector<std::string_view> skipped;  // the top windows' names
    for (int l = 0; l < d->CmdListsCount && !skip.empty(); ++l)
      if (name(l).find(skip) != std::string_view::npos) skipped.push_back(name(l).substr(0, name(l).find('/')));
    for (int l = 0; l < d->CmdListsCount; ++l) {
      if (std::any_of(skipped.begin(), skipped.end(),
                      [&](std::string_view top) { return name(l).substr(0, name(l).find('/')) == top; }))
        continue;
      const ImDrawList& list = *d->CmdLists[l];
      mix(list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
      mix(list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
      for (const ImDrawCmd& cmd : list.CmdBuffer) {
        const unsigned int counts[3] = {cmd.ElemCount, cmd.IdxOffset, cmd.VtxOffset};
        mix(counts, sizeof counts);
        mix(&cmd.ClipRect, sizeof cmd.ClipRect);
        const auto texture = reinterpret_cast<std::uintptr_t>(cmd.TextureId);
        mix(&texture, sizeof texture);
        const bool callback = cmd.UserCallback != nullptr;
        mix(&callback, 1);
      }
    }
  }
  ImGui::SetCurrentContext(previous);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// The census drawn by ImGui alone, within a frame of a bare context: an invisible button where each
// widget of ours senses the pointer, and every shape ours painted where it painted it (texts and icons
// as items, the rest straight into the window's draw list). `extra(list)` draws into the first window.
template <class Extra>
void bare_frame(const Census& c, Extra&& extra) {
  const auto chunk = [&](std::size_t n, int w) {
    const std::size_t k = static_cast<std::size_t>(c.windows);
    return std::pair{n * static_cast<std::size_t>(w) / k, n * static_cast<std::size_t>(w + 1) / k};
  };
  for (int w = 0; w < c.windows; ++w) {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin(("bare" + std::to_string(w)).c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (w == 0) extra(*list);
    for (auto [i, end] = chunk(c.widgets.size(), w); i < end; ++i) {
      const pennox::Rect& r = c.widgets[i].rect;
      ImGui::SetCursorScreenPos({r.x0, r.y0});
      (void)ImGui::InvisibleButton(c.widgets[i].id.c_str(), {std::max(r.x1 - r.x0, 1.0f), std::max(r.y1 - r.y0, 1.0f)});
    }
    for (auto [i, end] = chunk(c.shapes.size(), w); i < end; ++i) {
      const pennox::Shape& s = c.shapes[i];
      const ImVec2 a{s.rect.x0, s.rect.y0}, b{s.rect.x1, s.rect.y1};
      switch (s.kind) {
        case pennox::ShapeKind::Fill: list->AddRectFilled(a, b, s.color.to_imgui(), s.radius); break;
        case pennox::ShapeKind::Stroke: list->AddRect(a, b, s.color.to_imgui(), s.radius, 0, s.width); break;
        case pennox::ShapeKind::Line: list->AddLine(a, b, s.color.to_imgui(), s.width); break;
        case pennox::ShapeKind::Text:
          ImGui::SetCursorScreenPos(a);
          ImGui::TextUnformatted(s.text.data(), s.text.data() + s.text.size());
          break;
        case pennox::ShapeKind::Image:
          ImGui::SetCursorScreenPos(a);
          ImGui::Image(reinterpret_cast<ImTextureID>(s.texture), {b.x - a.x, b.y - a.y});
          break;
      }
    }
    ImGui::End();
  }
}

inline void bare_frame(const Census& c) {
  bare_frame(c, [](ImDrawList&) {});
}

}  // namespace vx::bench
