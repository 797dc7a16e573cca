// Two frames of the touch layouts without a renderer, each in pairs against bare ImGui:
// - the tablet's "All tools" sheet open on the solid tools with "e" typed in its search, against a bare
//   window of the same cards (a button and two texts each); target 1.5× or less;
// - the help sheet of the sweep, its drawing animated, against a bare draw list of the same shapes and
//   the same text; target 1.3× or less.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "app/commands/workspace_commands.hpp"
#include "app/commands/workspace_tabs.hpp"
#include "app/help/help_illustrations.hpp"
#include "app/help/help_window.hpp"
#include "app/start/app_start.hpp"
#include "app/state/interface_state.hpp"
#include "app/touch/tool_sheet.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "gui/menus/help_sheet.hpp"
#include "gui/menus/tablet.hpp"
#include "no_upload.hpp"
#include "paired.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"

namespace {

using namespace vx;

using bench::NoUpload;

// The two sides get the same window size and theme, so a difference in their times comes from what
// they draw.
struct Contexts {
  pennox::Context ours, stock;
  // Read once, then moved on by hand 16 ms per frame of either side, so animations don't depend on
  // the machine's speed. As the pairs alternate, one side's own steps vary: ours runs at ticks 1,
  // 4 and 5, which is 48 ms and then 16 ms.
  pennox::Context::Clock::time_point now = pennox::Context::Clock::now();
  Contexts() {
    for (pennox::Context* c : {&ours, &stock}) {
      c->set_window({1280, 800});
      theme::apply_theme(*c, theme::Settings{theme::ThemeChoice::Paper});
    }
  }
};

void BM_ToolSheetSearch(benchmark::State& state) {
  i18n::LanguageScope english(true);
  NoUpload uploader;
  pennox::TextureCache cache(uploader);
  // The cache is installed by pointer and holds on to the uploader, so both are locals declared
  // before anything draws, and the pointer is cleared at the end while the cache still lives.
  pennox::install_texture_cache(&cache);
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  app.menus->tool_sheet_open = true;
  app.menus->tool_search = "e";
  Contexts c;
  auto our_frame = [&] {
    c.now += std::chrono::milliseconds(16);
    c.ours.frame(c.now, [&](pennox::Ui& root) { gui::menus::tablet_overlays(app, root.ctx()); });
  };
  // Untimed frames first, so that one-time work such as fonts and icons stays out of the pairs.
  for (int i = 0; i < 4; ++i) our_frame();
  // A closed sheet would leave next to nothing to time. After the error the function still runs to
  // its end, but the timing loop makes no iteration.
  if (!app.menus->tool_sheet_open) state.SkipWithError("the sheet closed");

  const std::vector<app::ToolEntry> all = *app::workspace_commands(app, app::WorkspaceTab::Solid);
  // Filtered once, outside the timing, with the search and category the sheet itself holds: the
  // bare side pays only for drawing the cards.
  const std::vector<app::ToolEntry> shown = app::tool_sheet_entries(all, app.menus->tool_search, app.menus->tool_category);
  const pennox::FontId name_font = theme::font(c.stock, theme::GEIST_SEMIBOLD, 14.0f);
  const pennox::FontId small_font = theme::font(c.stock, theme::PROPORTIONAL, 11.0f);
  // The cards share 1,060 of the window's 1,280 pixels; the bare frame takes its columns and card
  // width from this grid.
  const app::CardGrid grid = app::tool_card_grid(1280.0f - 220.0f);
  auto stock_frame = [&] {
    c.now += std::chrono::milliseconds(16);
    c.stock.frame(c.now, [&](pennox::Ui&) {
      ImGui::SetNextWindowPos({0, 800.0f - 568.0f});
      ImGui::SetNextWindowSize({1280, 568});
      ImGui::Begin("bare-sheet", nullptr, ImGuiWindowFlags_NoDecoration);
      // Either font may be missing; each push and its pop test the same pointer, so the font stack
      // stays balanced.
      ImFont* names = c.stock.fonts().lookup(name_font);
      ImFont* small = c.stock.fonts().lookup(small_font);
      for (std::size_t i = 0; i < shown.size(); ++i) {
        // Every card but the first of a row continues the line: with 4 columns, cards 0, 4 and 8
        // start new rows.
        if (i % static_cast<std::size_t>(grid.columns) != 0) ImGui::SameLine();
        // The group turns a button and its two texts into one item, so the next SameLine lands
        // beside the whole card and not beside its last text.
        ImGui::BeginGroup();
        // All the buttons have the same label, so the index is what gives each its own ImGui
        // identity.
        ImGui::PushID(static_cast<int>(i));
        (void)ImGui::Button("##card", {grid.card_width, 48.0f});
        if (names) ImGui::PushFont(names);
        ImGui::TextUnformatted(shown[i].name.c_str());
        if (names) ImGui::PopFont();
        if (small) ImGui::PushFont(small);
        // Passed as a begin and an end, so the description needs no terminating zero.
        ImGui::TextUnformatted(shown[i].description.data(), shown[i].description.data() + shown[i].description.size());
        if (small) ImGui::PopFont();
        ImGui::PopID();
        ImGui::EndGroup();
      }
      ImGui::End();
    });
  };
  for (int i = 0; i < 4; ++i) stock_frame();
  state.counters["cards"] = static_cast<double>(shown.size());
  // Nothing to reset between frames, and time_pairs is called directly, without the memory runs of
  // alternate. The bare side's median appears as imgui_ms.
  bench::pair_counters(state, bench::time_pairs(state, our_frame, stock_frame, [] {}), "imgui");
  // Before the cache is destroyed on return, or the installed pointer would dangle.
  pennox::install_texture_cache(nullptr);
}
// With manual time, pairs are added until their summed times reach one second.
BENCHMARK(BM_ToolSheetSearch)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_SweepHelpSheet(benchmark::State& state) {
  i18n::LanguageScope english(true);
  NoUpload uploader;
  pennox::TextureCache cache(uploader);
  pennox::install_texture_cache(&cache);
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  Contexts c;
  const app::HelpAsk ask{.name = "Sweep", .icon = "sweep", .hover = std::nullopt, .rect = {40, 60, 94, 114}};
  // Opened at second 0, the same origin that the bare side passes to help_sheet_phase.
  app.menus->help_sheet = app::OpenHelpSheet{.request = ask, .opened_at = 0.0, .context = app::kHelpSolid};
  auto our_frame = [&] {
    c.now += std::chrono::milliseconds(16);
    c.ours.frame(c.now, [&](pennox::Ui& root) { gui::menus::help_sheet_step(app, root.ctx()); });
  };
  for (int i = 0; i < 4; ++i) our_frame();
  if (!app.menus->help_sheet) state.SkipWithError("the sheet closed");

  // The same request and context as the open sheet, resolved once, so the bare frame shows the
  // same illustration and text.
  const app::HelpSheetContent content = app::help_sheet_content(ask, app::kHelpSolid);
  const theme::Palette& p = theme::active_palette();
  const app::HelpPalette colours{{p.text_secondary().r, p.text_secondary().g, p.text_secondary().b, 255},
                                 {p.accent().r, p.accent().g, p.accent().b, 255},
                                 {p.text_muted().r, p.text_muted().g, p.text_muted().b, 255}};
  // The bare drawing's own animation clock, 16 ms per bare frame, so its phase moves on and the
  // shapes are made anew each time.
  double seconds = 0.0;
  auto stock_frame = [&] {
    c.now += std::chrono::milliseconds(16);
    seconds += 0.016;
    c.stock.frame(c.now, [&](pennox::Ui&) {
      ImGui::SetNextWindowPos({40, 120});
      ImGui::SetNextWindowSize({324, 0});
      ImGui::Begin("bare-help", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
      ImGui::TextUnformatted("Sweep");
      // Taken before the Dummy, which moves the cursor below the drawing. Draw list calls don't
      // move it, so the Dummy is what keeps room for the shapes.
      const ImVec2 at = ImGui::GetCursorScreenPos();
      ImGui::Dummy({app::kHelpSheetWidth, app::kHelpIllustrationHeight});
      ImDrawList& draw = *ImGui::GetWindowDrawList();
      const float phase = app::help_sheet_phase(seconds, 0.0);
      for (const app::HelpShape& s : app::draw_help_illustration(
               {at.x, at.y, at.x + app::kHelpSheetWidth, at.y + app::kHelpIllustrationHeight}, content.illustration,
               phase, colours)) {
        const ImU32 stroke = IM_COL32(s.stroke.r, s.stroke.g, s.stroke.b, s.stroke.a);
        const ImU32 fill = IM_COL32(s.fill.r, s.fill.g, s.fill.b, s.fill.a);
        // A path may have a fill and an outline: the fill goes first so that the outline stays on
        // top. A line needs two points, a fill a closed path of at least three.
        if (s.kind == app::HelpShape::Kind::Path && s.points.size() >= 2) {
          std::vector<ImVec2> points;
          for (const app::HelpPoint& pt : s.points) points.push_back({pt.x, pt.y});
          if (s.closed && s.fill.a != 0 && points.size() >= 3)
            draw.AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), fill);
          if (s.width > 0.0f && s.stroke.a != 0)
            draw.AddPolyline(points.data(), static_cast<int>(points.size()), stroke,
                             s.closed ? ImDrawFlags_Closed : ImDrawFlags_None, s.width);
        } else if (s.kind == app::HelpShape::Kind::Circle) {
          // A circle is filled or outlined, never both; a fill that isn't fully transparent wins.
          if (s.fill.a != 0) draw.AddCircleFilled({s.centre.x, s.centre.y}, s.radius, fill, 32);
          else draw.AddCircle({s.centre.x, s.centre.y}, s.radius, stroke, 32, s.width);
        } else if (s.kind == app::HelpShape::Kind::Text) {
          draw.AddText({s.centre.x, s.centre.y}, fill, s.text.c_str());
        }
      }
      // The wrap position is counted from the window's left edge, so the cursor's offset is added
      // to the text width.
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + app::kHelpSheetWidth);
      ImGui::TextUnformatted(content.text.c_str());
      ImGui::PopTextWrapPos();
      ImGui::End();
    });
  };
  for (int i = 0; i < 4; ++i) stock_frame();
  // Records which illustration was drawn, since the cost depends on its shapes.
  state.counters["illustration"] = static_cast<double>(content.illustration);
  bench::pair_counters(state, bench::time_pairs(state, our_frame, stock_frame, [] {}), "imgui");
  pennox::install_texture_cache(nullptr);
}
BENCHMARK(BM_SweepHelpSheet)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
