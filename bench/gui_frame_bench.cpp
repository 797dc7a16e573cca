// One frame of the whole window against one bare ImGui frame of the same items, in pairs; then the same
// with the extra pass a frame takes when a new menu is measured (target 3× or less), asked for at the end
// of the first pass and at its start. The bare frame is a census of one frame of ours, drawn by ImGui
// alone in as many windows: an invisible button on every widget the window registers, and every text,
// icon, fill, outline and line ours painted, where it painted it. Both frames' vertices are counted
// (ours_vtx, imgui_vtx), and ours hashed (draw_hash: the same in two builds, the same frame drawn).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "census.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "gui/frame/frame.hpp"
#include "paired.hpp"
#include "pennox/core/ui.hpp"
#include "window_frames.hpp"

namespace {

using namespace vx;

void BM_WindowFrame(benchmark::State& state) {
  const bench::InstalledTextures textures;
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  gui::FrameState frame;
  bench::StillHost host;
  pennox::Context ours, stock;
  for (pennox::Context* c : {&ours, &stock}) bench::window_context(*c);
  auto now = pennox::Context::Clock::now();
  // 1: the pass is asked for at the end of the first, as a menu drawn last asks; 2: before the window is
  // laid out, so that the first pass paints nothing (it is not drawn).
  const int extra_pass = static_cast<int>(state.range(0));
  auto our_frame = [&] {
    now += std::chrono::milliseconds(16);
    int pass = 0;
    ours.frame(now, [&](pennox::Ui& root) {
      if (extra_pass == 2 && pass == 0) root.ctx().request_pass();
      gui::draw_frame_ui(app, frame, host, root);
      if (extra_pass == 1 && pass == 0) root.ctx().request_pass();
      ++pass;
    });
  };
  for (int i = 0; i < 3; ++i) our_frame();  // fonts and icons baked before timing
  // The window at rest: the status bar's note of the opening rebuild goes after a while, and a census
  // taken while it shows would give the bare side a text that ours stops painting early in the timing.
  now += std::chrono::minutes(10);
  for (int i = 0; i < 3; ++i) our_frame();
  const bench::Census census = bench::census_of(ours, our_frame);
  // The hashed frame is drawn as the timed ones are: the second after the census, which the parts kept
  // between frames (the ribbon's record) draw again.
  our_frame();
  our_frame();
  const int our_vertices = bench::rendered_vertices(ours);
  // The operation log's panel shows the wall clock's times of its entries: left out of the hash.
  const std::uint32_t our_draw = bench::draw_hash(ours, "vextrel-operation-log");
  auto stock_frame = [&] {
    now += std::chrono::milliseconds(16);
    stock.frame(now, [&](pennox::Ui&) { bench::bare_frame(census); });
  };
  for (int i = 0; i < 3; ++i) stock_frame();
  state.counters["widgets"] = static_cast<double>(census.widgets.size());
  state.counters["shapes"] = static_cast<double>(census.shapes.size());
  state.counters["texts"] = static_cast<double>(census.texts);
  state.counters["icons"] = static_cast<double>(census.images);
  state.counters["windows"] = census.windows;
  state.counters["ours_vtx"] = our_vertices;
  state.counters["imgui_vtx"] = bench::rendered_vertices(stock);
  bench::pair_counters(state, bench::time_pairs(state, our_frame, stock_frame, [] {}), "imgui");
  // The draw data of the same frame of a run, to compare between builds.
  state.counters["draw_hash"] = static_cast<double>(our_draw);
}
BENCHMARK(BM_WindowFrame)
    ->ArgName("extra_pass")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
