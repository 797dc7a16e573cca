// One frame of the whole window against one bare ImGui frame of the same items, in pairs; then the same
// with the extra pass a frame takes when a new menu is measured (target 3× or less). The bare frame is a
// census of one frame of ours, drawn by ImGui alone in as many windows: an invisible button on every
// widget the window registers, and every text, icon, fill, outline and line ours painted, where it
// painted it. Both frames' vertices are counted (ours_vtx, imgui_vtx).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "gui/frame/frame.hpp"
#include "paired.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/theme/theme.hpp"
#include "no_upload.hpp"

namespace {

using namespace vx;

using bench::NoUpload;

struct StillHost : gui::WindowHost {
  void set_title(std::string_view) override {}
  bool close_requested() override { return false; }
  void cancel_close() override {}
  void close() override {}
};

// What one frame of ours draws, as items a bare ImGui frame can draw the same way.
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

Census take_census(pennox::Context& ctx) {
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

int rendered_vertices(pennox::Context& ctx) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui());
  const int n = ImGui::GetIO().MetricsRenderVertices;
  ImGui::SetCurrentContext(previous);
  return n;
}

ImU32 colour(pennox::Color c) { return c.to_imgui(); }

// The census drawn by ImGui alone, in as many windows as ours shows: an invisible button where each
// widget of ours senses the pointer, and every shape ours painted where it painted it (texts and icons
// as items, the rest straight into the window's draw list).
void bare_frame(const Census& c) {
  const auto chunk = [&](std::size_t n, int w) {
    const std::size_t k = static_cast<std::size_t>(c.windows);
    return std::pair{n * static_cast<std::size_t>(w) / k, n * static_cast<std::size_t>(w + 1) / k};
  };
  for (int w = 0; w < c.windows; ++w) {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({1280, 800});
    ImGui::Begin(("bare" + std::to_string(w)).c_str(), nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (auto [i, end] = chunk(c.widgets.size(), w); i < end; ++i) {
      const pennox::Rect& r = c.widgets[i].rect;
      ImGui::SetCursorScreenPos({r.x0, r.y0});
      (void)ImGui::InvisibleButton(c.widgets[i].id.c_str(), {std::max(r.x1 - r.x0, 1.0f), std::max(r.y1 - r.y0, 1.0f)});
    }
    for (auto [i, end] = chunk(c.shapes.size(), w); i < end; ++i) {
      const pennox::Shape& s = c.shapes[i];
      const ImVec2 a{s.rect.x0, s.rect.y0}, b{s.rect.x1, s.rect.y1};
      switch (s.kind) {
        case pennox::ShapeKind::Fill: list->AddRectFilled(a, b, colour(s.color), s.radius); break;
        case pennox::ShapeKind::Stroke: list->AddRect(a, b, colour(s.color), s.radius, 0, s.width); break;
        case pennox::ShapeKind::Line: list->AddLine(a, b, colour(s.color), s.width); break;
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

void BM_WindowFrame(benchmark::State& state) {
  NoUpload uploader;
  pennox::TextureCache cache(uploader);
  pennox::install_texture_cache(&cache);
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  gui::FrameState frame;
  StillHost host;
  pennox::Context ours, stock;
  for (pennox::Context* c : {&ours, &stock}) {
    c->set_window({1280, 800});
    theme::apply_theme(*c, theme::Settings{theme::ThemeChoice::Paper});
  }
  auto now = pennox::Context::Clock::now();
  const bool extra_pass = state.range(0) != 0;
  auto our_frame = [&] {
    now += std::chrono::milliseconds(16);
    int pass = 0;
    ours.frame(now, [&](pennox::Ui& root) {
      gui::draw_frame_ui(app, frame, host, root);
      if (extra_pass && pass++ == 0) root.ctx().request_pass();
    });
  };
  for (int i = 0; i < 3; ++i) our_frame();  // fonts and icons baked before timing
  ours.set_record_shapes(true);
  our_frame();
  ours.set_record_shapes(false);
  const Census census = take_census(ours);
  our_frame();
  const int our_vertices = rendered_vertices(ours);
  auto stock_frame = [&] {
    now += std::chrono::milliseconds(16);
    stock.frame(now, [&](pennox::Ui&) { bare_frame(census); });
  };
  for (int i = 0; i < 3; ++i) stock_frame();
  state.counters["widgets"] = static_cast<double>(census.widgets.size());
  state.counters["shapes"] = static_cast<double>(census.shapes.size());
  state.counters["texts"] = static_cast<double>(census.texts);
  state.counters["icons"] = static_cast<double>(census.images);
  state.counters["windows"] = census.windows;
  state.counters["ours_vtx"] = our_vertices;
  state.counters["imgui_vtx"] = rendered_vertices(stock);
  bench::pair_counters(state, bench::time_pairs(state, our_frame, stock_frame, [] {}), "imgui");
  pennox::install_texture_cache(nullptr);
}
BENCHMARK(BM_WindowFrame)->ArgName("extra_pass")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
