// The Solid ribbon of a part at 1280 points, fitted (its groups compact), one steady frame of layout and
// draw lists, against a bare ImGui row of the same tools (image button with the same icon textures, label
// in the same font), in pairs; target 2× or less. Beside it, the frame that measures the ribbon anew and
// takes the extra pass.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "app/ribbon/ribbon.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "gui/chrome/ribbon_bar.hpp"
#include "gui/chrome/ribbon_frame.hpp"
#include "gui/kit/app_icons.hpp"
#include "paired.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/icons/icon_texture.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "no_upload.hpp"

namespace {

using namespace vx;

using bench::NoUpload;

void BM_SolidRibbon(benchmark::State& state) {
  i18n::LanguageScope english(true);
  NoUpload uploader;
  pennox::TextureCache cache(uploader);
  pennox::install_texture_cache(&cache);
  const app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  const app::RibbonContent solid = app::ribbon_content(app);
  const bool measured = state.range(0) != 0;
  pennox::Context ours, stock;
  for (pennox::Context* c : {&ours, &stock}) {
    c->set_window({1280, 800});
    theme::apply_theme(*c, theme::Settings{theme::ThemeChoice::Paper});
  }
  auto now = pennox::Context::Clock::now();
  // The measured frame sees another ribbon key each time, as after a change of workspace.
  int key = 0;
  app::RibbonContent content = solid;
  std::vector<std::string> keys;
  for (int i = 0; i < 2; ++i) keys.push_back("Solid" + std::to_string(i));
  auto our_frame = [&] {
    now += std::chrono::milliseconds(16);
    if (measured) {
      gui::chrome::store_ribbon_measures(ours, keys[static_cast<std::size_t>(key)], {});
      content.key = keys[static_cast<std::size_t>(key)];
      key ^= 1;
    }
    ours.frame(now, [&](pennox::Ui& root) {
      gui::chrome::publish_ribbon_scale(root.ctx(), gui::chrome::ribbon_scale_id(), 1.0f);
      pennox::Ui strip = root.child({0, 0, 1280, gui::chrome::ribbon_height(1.0f, true)}, pennox::Layout::column());
      benchmark::DoNotOptimize(gui::chrome::ribbon_bar(strip, content, {}));
    });
  };
  for (int i = 0; i < 4; ++i) our_frame();  // fonts and icons baked, measures stored

  struct Row {
    std::string label;
    ImTextureID texture = nullptr;
  };
  std::vector<Row> rows;
  for (const app::RibbonGroup& g : solid.groups)
    for (const app::RibbonTool& t : g.tools) {
      const icons::IconImage image = kit::app_icon_image(t.icon, 20.0f, pennox::kWhite);
      const auto texture = icons::icon_texture(image.source, 20);
      rows.push_back({t.label, texture ? reinterpret_cast<ImTextureID>(texture->id) : nullptr});
    }
  const pennox::FontId label_font = theme::font(stock, theme::PROPORTIONAL, 11.0f);
  auto stock_frame = [&] {
    now += std::chrono::milliseconds(16);
    stock.frame(now, [&](pennox::Ui&) {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({1280, 90});
      ImGui::Begin("bare-ribbon", nullptr, ImGuiWindowFlags_NoDecoration);
      if (ImFont* f = stock.fonts().lookup(label_font)) ImGui::PushFont(f);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        ImGui::BeginGroup();
        ImGui::PushID(static_cast<int>(i));
        ImGui::ImageButton(rows[i].texture, {20, 20});
        ImGui::TextUnformatted(rows[i].label.c_str());
        ImGui::PopID();
        ImGui::EndGroup();
      }
      if (stock.fonts().lookup(label_font) != nullptr) ImGui::PopFont();
      ImGui::End();
    });
  };
  for (int i = 0; i < 4; ++i) stock_frame();
  state.counters["tools"] = static_cast<double>(rows.size());
  bench::pair_counters(state, bench::time_pairs(state, our_frame, stock_frame, [] {}), "imgui");
  pennox::install_texture_cache(nullptr);
}
BENCHMARK(BM_SolidRibbon)->ArgName("measured")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
