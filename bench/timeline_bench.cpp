// One frame of the timeline bar of a 300-feature part against one bare ImGui row of 300 icon buttons, in
// pairs.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "app/start/app_start.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/chrome/timeline_bar.hpp"
#include "paired.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/theme/theme.hpp"
#include "no_upload.hpp"
#include "plate_history.hpp"

namespace {

using namespace vx;

using bench::NoUpload;

// Sizes both the part's history and the stock row, so the two sides grow together.
constexpr std::uint32_t kFeatures = 300;

void BM_TimelineFrame(benchmark::State& state) {
  NoUpload uploader;
  pennox::TextureCache cache(uploader);
  pennox::install_texture_cache(&cache);
  // The rows only, without an evaluation running beside them.
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  // Waits before the document is replaced below, so the rebuild has ended by the time frames are
  // timed.
  app::wait_for_rebuild(app);
  *app.document = bench::plate_history(kFeatures);
  // Each side has a context of its own, with equal window size and theme, so neither inherits the
  // other's widget state.
  pennox::Context ours, stock;
  for (pennox::Context* c : {&ours, &stock}) {
    c->set_window({1280, 800});
    theme::apply_theme(*c, theme::Settings{theme::ThemeChoice::Paper});
  }
  const pennox::Rect view{272, 98, 1012, 656};
  auto now = pennox::Context::Clock::now();
  auto our_frame = [&] {
    // Frames are told that 16 ms have passed, however long they really took, so time-dependent
    // behaviour does not vary with the machine's speed.
    now += std::chrono::milliseconds(16);
    ours.frame(now, [&](pennox::Ui& root) {
      pennox::Ui ui = root.child(view, pennox::Layout::column());
      gui::chrome::timeline_bar(app, ui, false);
    });
  };
  auto stock_frame = [&] {
    now += std::chrono::milliseconds(16);
    stock.frame(now, [&](pennox::Ui&) {
      // Puts the stock row in a strip 38 high along the bottom of the same view.
      ImGui::SetNextWindowPos({view.x0, view.y1 - 38.0f});
      ImGui::SetNextWindowSize({view.width(), 38.0f});
      ImGui::Begin("bare timeline", nullptr, ImGuiWindowFlags_NoDecoration);
      for (std::uint32_t i = 0; i < kFeatures; ++i) {
        // Keeps all buttons on one line. The images and gaps alone take 300 × 14 + 299 × 3 = 5097
        // across, so the row runs far past the window's edge.
        if (i > 0) ImGui::SameLine(0.0f, 3.0f);
        // The buttons share one texture, so the index is what keeps their ids apart.
        ImGui::PushID(static_cast<int>(i));
        ImGui::ImageButton(reinterpret_cast<ImTextureID>(std::uintptr_t{1}), ImVec2(14.0f, 14.0f));
        ImGui::PopID();
      }
      ImGui::End();
    });
  };
  for (int i = 0; i < 3; ++i) our_frame(), stock_frame();  // fonts and icons baked before timing
  state.counters["features"] = kFeatures;
  bench::pair_counters(state, bench::time_pairs(state, our_frame, stock_frame, [] {}), "imgui");
  // The cache is a local, so it is uninstalled before it goes out of scope.
  pennox::install_texture_cache(nullptr);
}
BENCHMARK(BM_TimelineFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
