// One frame of the whole window against one bare ImGui frame of as many items, in pairs; then the same
// with the extra pass a frame takes when a new menu is measured (target 3× or less).
#include <benchmark/benchmark.h>
#include <imgui.h>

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
  const std::size_t items = ours.widgets().size();
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < items; ++i) labels.push_back("Element " + std::to_string(i));
  auto stock_frame = [&] {
    now += std::chrono::milliseconds(16);
    stock.frame(now, [&](pennox::Ui&) {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({1280, 800});
      ImGui::Begin("bare", nullptr, ImGuiWindowFlags_NoDecoration);
      for (std::size_t i = 0; i < items; ++i) {
        if (i % 2 == 0) ImGui::Button(labels[i].c_str());
        else ImGui::TextUnformatted(labels[i].c_str());
      }
      ImGui::End();
    });
  };
  for (int i = 0; i < 3; ++i) stock_frame();
  state.counters["items"] = static_cast<double>(items);
  bench::pair_counters(state, bench::time_pairs(state, our_frame, stock_frame, [] {}), "imgui");
  pennox::install_texture_cache(nullptr);
}
BENCHMARK(BM_WindowFrame)->ArgName("extra_pass")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
