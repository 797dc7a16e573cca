// One frame of the Appearances window over a 2,000-entry library filtered by "a" against a bare ImGui
// window of the same collapsing headers and selectables in a 460-point scroll area, in pairs.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "app/render/material_downloads.hpp"
#include "app/render/render_panel_state.hpp"
#include "app/settings/material_library.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "gui/render/render_panel.hpp"
#include "paired.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/theme/theme.hpp"
#include "no_upload.hpp"

namespace {

using namespace vx;

using bench::NoUpload;

// Should stay a multiple of kCategories: big_library makes kEntries / kCategories entries for each
// category, here 100, and a remainder would be lost while the counter still showed kEntries.
constexpr std::size_t kEntries = 2000;
constexpr std::size_t kCategories = 20;

materials::MaterialLibrary big_library() {
  materials::MaterialLibrary entries;
  for (std::size_t c = 0; c < kCategories; ++c)
    for (std::size_t i = 0; i < kEntries / kCategories; ++i) {
      materials::LibraryEntry e;
      e.category = "Category " + std::to_string(c);
      // With fewer than 1000 entries to a category the numbers never meet: category 3, entry 7 is
      // "Material a3007". Each name contains the searched letter.
      e.name = "Material a" + std::to_string(c * 1000 + i);
      e.path = e.category + "/" + e.name + ".mtlx";
      // Half of the entries are textured, so both kinds of row are drawn.
      e.material.textured = i % 2 == 0;
      entries.push_back(std::move(e));
    }
  return entries;
}

void BM_AppearancesWindow(benchmark::State& state) {
  // Declared before the cache that refers to it, so it is destroyed after it.
  NoUpload uploader;
  pennox::TextureCache cache(uploader);
  pennox::install_texture_cache(&cache);
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  app.render_workspace = true;
  app.material_library->folder = std::filesystem::path("/nonexistent/materials");
  app.material_library->materials = big_library();
  app.render_panel->library_open = true;
  app.render_panel->library_search = "a";
  // Worked out once before timing, so the bare side walks ready-made groups and does no filtering
  // in its frames.
  const auto groups = app::library_categories(app.material_library->materials, "a");
  // Separate contexts keep the two interfaces' state apart; both get the same window size and
  // theme.
  pennox::Context ours, stock;
  for (pennox::Context* c : {&ours, &stock}) {
    c->set_window({1280, 800});
    theme::apply_theme(*c, theme::Settings{theme::ThemeChoice::Paper});
  }
  auto now = pennox::Context::Clock::now();
  auto our_frame = [&] {
    // Time is simulated in steps of 16 ms. Both sides advance the same clock, so when they take
    // turns each context sees 32 ms between its own frames.
    now += std::chrono::milliseconds(16);
    ours.frame(now, [&](pennox::Ui& root) { gui::render_ui::show_appearances_window(app, root.ctx()); });
  };
  auto stock_frame = [&] {
    now += std::chrono::milliseconds(16);
    stock.frame(now, [&](pennox::Ui&) {
      ImGui::SetNextWindowSize({330.0f, 0.0f});
      ImGui::Begin("bare appearances");
      ImGui::BeginChild("list", ImVec2(0.0f, 460.0f));
      for (const app::FilteredGroup& g : groups) {
        // Repeated in each frame so that no header is ever closed and all rows are submitted.
        ImGui::SetNextItemOpen(true);
        if (!ImGui::CollapsingHeader((g.name + " (" + std::to_string(g.items.size()) + ")").c_str())) continue;
        for (const std::size_t i : g.items) {
          // The library index gives each row its own ID, even if two materials had the same name.
          ImGui::PushID(static_cast<int>(i));
          (void)ImGui::Selectable(app.material_library->materials[i].name.c_str());
          ImGui::PopID();
        }
      }
      // ImGui wants EndChild and End called whatever BeginChild and Begin returned, so neither
      // depends on a condition.
      ImGui::EndChild();
      ImGui::End();
    });
  };
  for (int i = 0; i < 3; ++i) our_frame(), stock_frame();  // fonts and swatches baked before timing
  state.counters["entries"] = static_cast<double>(kEntries);
  bench::pair_counters(state, bench::time_pairs(state, our_frame, stock_frame, [] {}), "imgui");
  // The installed pointer refers to a local cache; clearing it before the function returns keeps
  // it from dangling.
  pennox::install_texture_cache(nullptr);
}
BENCHMARK(BM_AppearancesWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
