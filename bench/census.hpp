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
  for (const pennox::WidgetInfo& w : ctx.widgets()) c.widgets.push_back({"##w" + std::to_string(c.widgets.size()), w.rect});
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
    ImGui::Begin(("bare" + std::to_string(w)).c_str(), nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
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
