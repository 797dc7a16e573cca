// One frame of the feature tree of a 2,000-feature part in the browser pane against one frame of a bare
// ImGui tree of the same rows, in pairs.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "app/browser/browser_action.hpp"
#include "app/start/app_start.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/browser/feature_tree.hpp"
#include "paired.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/theme/theme.hpp"
#include "no_upload.hpp"
#include "plate_history.hpp"

namespace {

using namespace vx;

using bench::NoUpload;

constexpr std::uint32_t kFeatures = 2000;

// Both sides are lambdas over state built once here, so the timed pairs cover drawing alone: the
// document, the contexts and the bare side's labels are ready before the first frame.
void BM_BrowserTreeFrame(benchmark::State& state) {
  NoUpload uploader;
  pennox::TextureCache cache(uploader);
  pennox::install_texture_cache(&cache);
  // The rows only, without an evaluation running beside them.
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  app::wait_for_rebuild(app);
  *app.document = bench::plate_history(kFeatures);
  // Taken after the assignment above, which replaces the document's contents; a reference to a
  // part taken before it could dangle.
  const doc::Part& part = app.document->parts[0];
  pennox::Context ours, stock;
  for (pennox::Context* c : {&ours, &stock}) {
    c->set_window({1280, 800});
    theme::apply_theme(*c, theme::Settings{theme::ThemeChoice::Paper});
  }
  const pennox::Rect pane{0, 98, 272, 774};
  // A simulated clock shared by both sides. Each frame moves it on 16 ms, so when the sides
  // alternate a context sees 32 ms between its own frames, and time never runs backwards for
  // either.
  auto now = pennox::Context::Clock::now();
  std::size_t rows = 0;
  auto our_frame = [&] {
    now += std::chrono::milliseconds(16);
    ours.frame(now, [&](pennox::Ui& root) {
      pennox::Ui ui = root.child(pane, pennox::Layout::column());
      ui.set_clip(pane);
      rows = browser::feature_tree_rows(app, *app.browser, ui).size() + rows * 0;
    });
  };
  std::vector<std::string> labels;
  // ImGui hides what follows "##" but hashes it into the item's id, so features with equal names
  // still get distinct rows.
  for (const doc::Feature& f : part.features) labels.push_back(f.name + "##" + std::to_string(f.id.value));
  auto stock_frame = [&] {
    now += std::chrono::milliseconds(16);
    stock.frame(now, [&](pennox::Ui&) {
      ImGui::SetNextWindowPos({pane.x0, pane.y0});
      ImGui::SetNextWindowSize({pane.width(), pane.height()});
      ImGui::Begin("bare tree", nullptr, ImGuiWindowFlags_NoDecoration);
      if (ImGui::TreeNodeEx(part.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
        if (ImGui::TreeNodeEx("Sketches", ImGuiTreeNodeFlags_DefaultOpen)) {
          // Even indices go here and odd ones under the second node, so each label is submitted
          // once a frame, with no list clipper to skip rows outside the pane.
          for (std::size_t i = 0; i < labels.size(); i += 2) ImGui::Selectable(labels[i].c_str());
          ImGui::TreePop();
        }
        if (ImGui::TreeNodeEx("Other features", ImGuiTreeNodeFlags_DefaultOpen)) {
          for (std::size_t i = 1; i < labels.size(); i += 2) ImGui::Selectable(labels[i].c_str());
          ImGui::TreePop();
        }
        ImGui::TreePop();
      }
      ImGui::End();
    });
  };
  for (int i = 0; i < 3; ++i) our_frame(), stock_frame();  // fonts and icons baked before timing
  state.counters["features"] = kFeatures;
  // The empty last callable is the reset step: neither side needs its state restored between
  // frames.
  bench::pair_counters(state, bench::time_pairs(state, our_frame, stock_frame, [] {}), "imgui");
  benchmark::DoNotOptimize(rows);
  // The cache is a local, so the installed pointer is cleared before it goes out of scope.
  pennox::install_texture_cache(nullptr);
}
BENCHMARK(BM_BrowserTreeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
