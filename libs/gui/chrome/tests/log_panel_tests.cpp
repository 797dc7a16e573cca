#include "gui/chrome/log_panel.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "persist/config.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::chrome {
namespace {

using pennox::Ui;

// The panel at the bottom of a window, over the process's one operation log, emptied first.
struct LogPanel {
  pennox::Harness h;
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  LogPanel() {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    app::clear_operation_log();
    draw(2);
  }
  void draw(int n = 1) {
    h.frames(n, [&](Ui& root) { operation_log_panel(app, root); });
  }
  void click(std::string_view role, std::string_view label) {
    const auto* w = h.widget(role, label);
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
    draw(3);
  }
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (const pennox::WidgetInfo& w : h.ctx().widgets())
      if (w.role == "log-row") out.push_back(w.label);
    return out;
  }
};

TEST(LogPanel, RowsCountRepeatsAndTheEraserEmptiesTheList) {
  i18n::LanguageScope english(true);
  LogPanel t;
  EXPECT_TRUE(t.rows().empty());
  app::log_operation("Browser", "Select(2)");
  for (int i = 0; i < 3; ++i) app::log_operation("Browser", "Flip");
  t.draw(2);
  EXPECT_EQ(t.rows(), (std::vector<std::string>{"Select(2)", "Flip (x3)"}));
  // A repeat keeps the count of entries and the rows in view: the row still follows it.
  app::log_operation("Browser", "Flip");
  t.draw();
  EXPECT_EQ(t.rows(), (std::vector<std::string>{"Select(2)", "Flip (x4)"}));
  const auto* first = t.h.widget("log-row", "Select(2)");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->rect.height(), t.h.ctx().style().spacing.interact_size.y + 16.0f) << "the style's height and 16 px";
  const auto* panel = t.h.widget("panel", "vextrel-operation-log");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->rect.height(), 118.0f);
  EXPECT_EQ(panel->rect.y1, 800.0f);

  // Emptied, then the same operation again: one entry, counted afresh.
  t.click("button", "Clear the panel");
  EXPECT_TRUE(t.rows().empty());
  app::log_operation("Browser", "Flip");
  t.draw(2);
  EXPECT_EQ(t.rows(), (std::vector<std::string>{"Flip"}));
}

// A source too long for its column (a long part name) ends with "…" before the message column starts;
// a short one stands whole.
TEST(LogPanel, ALongSourceEndsBeforeTheMessage) {
  i18n::LanguageScope english(true);
  LogPanel t;
  const std::string long_source = "Sketch · Bracket with a very long name for the parts list and the drawing";
  app::log_operation(long_source, "Extrude1");
  app::log_operation("Browser", "Flip");
  t.draw(2);
  const auto texts = t.h.shapes(pennox::ShapeKind::Text);
  const auto find = [&](auto&& match) -> const pennox::Shape* {
    for (const pennox::Shape& s : texts)
      if (match(s.text)) return &s;
    return nullptr;
  };
  const pennox::Shape* message = find([](const std::string& x) { return x == "Extrude1"; });
  const pennox::Shape* source = find([](const std::string& x) { return x.starts_with("Sketch · Bracket"); });
  ASSERT_TRUE(message && source);
  EXPECT_TRUE(source->text.ends_with("…")) << source->text;
  EXPECT_TRUE(long_source.starts_with(source->text.substr(0, source->text.size() - std::string_view("…").size())));
  EXPECT_LE(source->rect.x1, message->rect.x0 - 4.0f) << "the source runs into the message";
  EXPECT_TRUE(find([](const std::string& x) { return x == "Browser"; })) << "a short source stands whole";
}

TEST(LogPanel, OnlyTheRowsInViewAreDrawnTheNewestShown) {
  i18n::LanguageScope english(true);
  LogPanel t;
  for (int i = 0; i < 500; ++i) app::log_operation("Test", "entry " + std::to_string(i));
  t.draw(3);
  const std::vector<std::string> rows = t.rows();
  EXPECT_LT(rows.size(), 12u);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), "entry 499");
}

// In a short window the log takes at most a sixth of the height, never less than its least height.
TEST(LogPanel, AShortWindowKeepsItsHeightForTheView) {
  i18n::LanguageScope english(true);
  for (const auto& [height, expected] : {std::pair{800.0f, 118.0f}, std::pair{480.0f, 80.0f}, std::pair{240.0f, 52.0f}}) {
    LogPanel t;
    t.h.ctx().set_window({760.0f, height}, 1.0f);
    t.draw(3);
    const auto* panel = t.h.widget("panel", "vextrel-operation-log");
    ASSERT_TRUE(panel) << height;
    EXPECT_EQ(panel->rect.height(), expected) << height;
    EXPECT_EQ(panel->rect.y1, height);
  }
}

// The user's drag of the log's top edge reaches 600 px in a window of any height, and 52 the other way;
// a short window's log starts low all the same.
TEST(LogPanel, TheTopEdgeDragsFrom52To600Px) {
  i18n::LanguageScope english(true);
  for (const float height : {800.0f, 480.0f}) {
    SCOPED_TRACE(height);
    LogPanel t;
    t.h.ctx().set_window({1280.0f, height}, 1.0f);
    t.draw(3);
    const auto height_now = [&] { return t.h.widget("panel", "vextrel-operation-log")->rect.height(); };
    const auto drag_edge_to = [&](float y) {
      const float edge = t.h.widget("panel", "vextrel-operation-log")->rect.y0;
      t.h.move({400.0f, edge + 1.0f});
      t.draw();
      t.h.press();
      t.draw();
      t.h.move({400.0f, y});
      t.draw(2);
      t.h.release();
      t.draw(2);
    };
    drag_edge_to(height - 700.0f);
    if (height > 700.0f) EXPECT_EQ(height_now(), 600.0f);
    else EXPECT_GT(height_now(), 300.0f) << "the drag stopped at a sixth of the window";
    drag_edge_to(height - 10.0f);
    EXPECT_EQ(height_now(), 52.0f);
  }
}

TEST(LogPanel, HideButtonClosesThePanelAndNoFileShowsNoPath) {
  i18n::LanguageScope french(false);
  LogPanel t;
  EXPECT_TRUE(t.h.widget("label", "Journal des operations"));
  if (!app::operation_log_path()) {
    for (const pennox::WidgetInfo& w : t.h.ctx().widgets()) EXPECT_NE(w.role, "log-path");
  }
  t.click("button", "Masquer le journal");
  EXPECT_FALSE(t.app.log_panel_visible);
  EXPECT_FALSE(t.h.widget("panel", "vextrel-operation-log"));
}

// The header reads the path again once a file is opened under a panel already drawn without one.
TEST(LogPanel, HeaderShowsTheFileOpenedAfterItWasDrawn) {
  i18n::LanguageScope english(true);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vx-log-panel-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  LogPanel t;
  const auto shown_path = [&]() -> std::optional<std::string> {
    for (const pennox::WidgetInfo& w : t.h.ctx().widgets()) {
      if (w.role == "log-path") return w.label;
    }
    return std::nullopt;
  };
  if (!app::operation_log_path()) {
    EXPECT_FALSE(shown_path());
  }
  const auto file = app::open_operation_log(folder);
  ASSERT_TRUE(file);
  t.draw(2);
  EXPECT_EQ(shown_path(), persist::path_text(*file));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vx::gui::chrome
