// One frame of 500 of the framework's widgets against one frame of 500 stock ImGui widgets, in pairs.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "paired.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/rows.hpp"
#include "no_upload.hpp"

namespace {

using namespace vx;

using bench::NoUpload;

// Ten columns of 50; both frames have that 50 written into their column breaks.
constexpr int kWidgets = 500;
const char* const kIcons[] = {"save", "folder-open", "copy", "trash-2", "settings"};

void BM_WidgetFrame(benchmark::State& state) {
  std::vector<std::string> labels;
  // Made once, so that building strings is not part of either side's time. The numbers also keep
  // the stock buttons' identities apart, as ImGui derives them from the label.
  for (int i = 0; i < kWidgets; ++i) labels.push_back("Commande " + std::to_string(i));

  NoUpload uploader;
  pennox::TextureCache cache(uploader);
  pennox::install_texture_cache(&cache);
  pennox::Context ours, stock;
  for (pennox::Context* c : {&ours, &stock}) {
    // Wide enough for ten columns 300 apart, the last ending at 2,990: a widget off the screen
    // could be skipped and cost less.
    c->set_window({3000, 1600});
    theme::apply_theme(*c, theme::Settings{theme::ThemeChoice::Paper});
  }
  auto now = pennox::Context::Clock::now();
  auto our_frame = [&] {
    now += std::chrono::milliseconds(16);
    ours.frame(now, [&](pennox::Ui& root) {
      // Ten columns of fifty, all on the screen, as the stock side.
      pennox::Ui column = root.child(pennox::Rect{0, 0, 290, 1600}, pennox::Layout::column());
      for (int i = 0; i < kWidgets; ++i) {
        // Widget 150 opens the fourth column, from x = 900 to 1,190. At i = 0 this replaces the
        // column made above with an identical one.
        if (i % 50 == 0) {
          const float x = 300.0f * static_cast<float>(i / 50);
          column = root.child(pennox::Rect{x, 0, x + 290, 1600}, pennox::Layout::column());
        }
        const std::string& label = labels[static_cast<std::size_t>(i)];
        const char* icon = kIcons[i % 5];
        // Four kinds, 125 of each. As 4 and 5 share no factor, each kind that takes an icon meets
        // all five within 20 widgets.
        switch (i % 4) {
          case 0: widgets::menu_item(column, icon, label, "Ctrl S"); break;
          case 1: widgets::command_item(column, icon, label, "Ctrl G", i % 8 == 1); break;
          case 2: widgets::icon_text_button(column, icon, label); break;
          default: widgets::small_caption(column, label); break;
        }
      }
    });
  };
  auto stock_frame = [&] {
    now += std::chrono::milliseconds(16);
    stock.frame(now, [&](pennox::Ui&) {
      for (int i = 0; i < kWidgets; ++i) {
        const std::string& label = labels[static_cast<std::size_t>(i)];
        if (i % 50 == 0) {
          // Closes the previous column, of which there is none at i = 0; the tenth is closed after
          // the loop.
          if (i > 0) ImGui::EndGroup();
          ImGui::SetCursorScreenPos(ImVec2(300.0f * static_cast<float>(i / 50), 0.0f));
          // Inside the group each new line starts at the column's x; without it the second widget
          // would fall back to the window's left edge.
          ImGui::BeginGroup();
        }
        // 250 buttons and 250 plain texts.
        if (i % 2 == 0)
          ImGui::Button(label.c_str());
        else
          ImGui::TextUnformatted(label.c_str());
      }
      ImGui::EndGroup();
    });
  };
  // Fonts and icons baked before timing.
  for (int i = 0; i < 3; ++i) our_frame(), stock_frame();
  // The reset is empty: the caches stay warm from one frame to the next, as in a running window.
  bench::pair_counters(state, bench::time_pairs(state, our_frame, stock_frame, [] {}), "imgui");
  pennox::install_texture_cache(nullptr);
}
BENCHMARK(BM_WidgetFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
