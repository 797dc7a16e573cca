/*
 * Runs the phone's browser sheet and its search results in a pennox harness and checks them
 * through registered widgets, painted text and the app state. The fixtures Sheet and SearchList
 * own the harness and draw on demand. A click is made at the centre of a widget found in the
 * registry, and its effect is read only after further frames have run the drawing code. Evaluation
 * results need wait_for_rebuild as well. Each test sets the language first, because labels are
 * compared as text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/browser/browser_action.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/browser/phone_browser.hpp"
#include "jobs/thread.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::browser {
namespace {

using namespace std::chrono_literals;
using namespace features::testing;
using pennox::Rect;
using pennox::Ui;

// The phone's sheet over a part of five features: two blocks and a last sketch.
struct Sheet {
  pennox::Harness h{{400.0f, 900.0f}};
  app::AppState app;
  bool tapped = false;
  Sheet() : app(make()) {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    // Tab 1 holds the timeline rows that the tests look up; tab 0 holds the tree.
    app.browser->phone_tab = 1;
    frames(2);
  }
  ~Sheet() {
    // Members are destroyed after this body, so a rebuild that a test left running is finished
    // while app still exists. A job thread still alive after 30 s then fails the test.
    app::wait_for_rebuild(app);
    EXPECT_TRUE(jobs::wait_for_threads(30s));
  }
  // Static because it runs in app's initialiser. It returns with the first rebuild finished, so
  // the first frames already draw an evaluated part.
  static app::AppState make() {
    doc::Part part = two_blocks();
    part.features.push_back(sketch_feature(5, circle(0, 0, 3)));
    doc::Document d = doc::new_document();
    d.parts[0] = std::move(part);
    app::AppState a = app::init_app_state(doc::Settings{}, std::move(d));
    app::request_rebuild(a);
    app::wait_for_rebuild(a);
    return a;
  }
  void frames(int n) {
    h.frames(n, [&](Ui& root) {
      Ui sheet = root.child({0, 0, 400, 900}, pennox::Layout::column());
      // The sheet call stands left of || so that it runs on every frame; the other way round,
      // drawing would stop after the first tap. The flag stays true once set.
      tapped = phone_browser_sheet(app, sheet) || tapped;
    });
  }
  void tap(std::string_view role, std::string_view label) {
    const auto* w = h.widget(role, label);
    // ASSERT_TRUE returns from this helper only, so the calling test goes on after a missing
    // widget.
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
    frames(3);
  }
  const pennox::WidgetInfo* row(std::string_view name) const { return h.widget("timeline-row", name); }
  const pennox::WidgetInfo* marker() const { return h.widget("rollback-marker", "Rebuilt up to here"); }
  // Whether the row's name is painted in the muted colour.
  bool muted(std::string_view name) const {
    // A row that is not painted also gives false, so a false answer says something only about a
    // row known to be on the sheet.
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text, theme::active_palette().text_muted()))
      if (s.text == name) return true;
    return false;
  }
};

TEST(PhoneBrowser, TheArrowRollsBackAfterItsRowAndTheMarkerRebuildsEverything) {
  i18n::LanguageScope english(true);
  Sheet s;
  ASSERT_TRUE(s.row("Sketch1") && s.row("Sketch5"));
  EXPECT_EQ(s.row("Sketch1")->rect.height(), 52.0f);
  // No roll-back: the marker after the last row, no row muted, and a tap on it asks nothing.
  ASSERT_TRUE(s.marker());
  EXPECT_EQ(s.marker()->rect.y0, s.row("Sketch5")->rect.y1);
  EXPECT_FALSE(s.muted("Sketch5"));
  s.tap("rollback-marker", "Rebuilt up to here");
  EXPECT_FALSE(s.app.rollback_marker.active);

  // The number in the button's name is the position of the last feature kept: 3 keeps Sketch1 to
  // Sketch3 and leaves out Extrude4 and Sketch5.
  s.tap("button", "phone-rollback/3");
  EXPECT_EQ(s.app.rollback_marker, (app::RollbackMarker{true, 3}));
  EXPECT_FALSE(s.tapped) << "the arrow is not a tap on the row";
  // The tap only asks for the rebuild; the evaluation has its three statuses once the wait
  // returns, and the frames after it redraw the sheet.
  app::wait_for_rebuild(s.app);
  ASSERT_TRUE(s.app.evaluation);
  EXPECT_EQ(s.app.evaluation->statuses.size(), 3u) << "the rebuild stops after the third feature";
  s.frames(2);
  ASSERT_TRUE(s.marker());
  // The marker takes its own 32-point strip between rows: its top is the bottom of Sketch3 and its
  // bottom is the top of Extrude4.
  EXPECT_EQ(s.marker()->rect.y0, s.row("Sketch3")->rect.y1);
  EXPECT_EQ(s.row("Extrude4")->rect.y0, s.marker()->rect.y1);
  EXPECT_EQ(s.marker()->rect.height(), 32.0f);
  EXPECT_FALSE(s.muted("Sketch3"));
  EXPECT_TRUE(s.muted("Extrude4"));
  EXPECT_TRUE(s.muted("Sketch5"));

  // The last row's arrow leaves nothing out: no roll-back.
  s.tap("button", "phone-rollback/5");
  // Position 5 of five features is stored as an inactive marker, not as {true, 5}.
  EXPECT_FALSE(s.app.rollback_marker.active);
  s.tap("button", "phone-rollback/2");
  EXPECT_EQ(s.app.rollback_marker, (app::RollbackMarker{true, 2}));
  s.tap("rollback-marker", "Rebuilt up to here");
  EXPECT_FALSE(s.app.rollback_marker.active);
  app::wait_for_rebuild(s.app);
  EXPECT_EQ(s.app.evaluation->statuses.size(), 5u);

  // A position past the end: the marker after the last row.
  s.app.rollback_marker = {true, 9};
  s.frames(2);
  EXPECT_EQ(s.marker()->rect.y0, s.row("Sketch5")->rect.y1);
  EXPECT_FALSE(s.muted("Sketch5"));
}

TEST(PhoneBrowser, ATappedRowIsTheSelectedFeatureAndEditorsShowTheTreeAlone) {
  i18n::LanguageScope english(true);
  Sheet s;
  // Set beforehand so that the check after the tap proves that selecting a feature clears the body
  // selection.
  s.app.body_selected = true;
  s.tap("timeline-row", "Extrude4");
  EXPECT_TRUE(s.tapped);
  EXPECT_EQ(s.app.selected_feature, doc::FeatureId{4});
  EXPECT_FALSE(s.app.body_selected);
  EXPECT_TRUE(s.row("Extrude4")->selected);
  EXPECT_FALSE(s.app.rollback_marker.active);

  // The tabs switch the content; in a sketch there are no tabs, only the tree.
  ASSERT_TRUE(s.h.widget("segment", "Tree"));
  s.tap("segment", "Tree");
  EXPECT_EQ(s.app.browser->phone_tab, 0);
  EXPECT_TRUE(s.h.widget("tree-row", "p0"));
  EXPECT_FALSE(s.row("Sketch1"));
  // Back to the timeline tab, so that the tree seen below comes from the sketch mode and not from
  // the tab chosen earlier.
  s.app.browser->phone_tab = 1;
  s.app.edit_mode = app::EditMode::Sketch;
  s.frames(2);
  EXPECT_TRUE(s.h.widget("tree-row", "p0"));
  EXPECT_FALSE(s.row("Sketch1"));
  EXPECT_FALSE(s.h.widget("segment", "Tree")) << "no tabs in an editor";
  s.app.edit_mode = app::EditMode::Part;
}

// --- search results

app::CommandResult command(std::string name, std::uint8_t workspace, std::uint8_t category, bool enabled = true) {
  app::ToolEntry e;
  // The id copies the name before the next line moves it away; swapped, the id would be empty.
  e.id = name;
  e.name = std::move(name);
  e.icon = "box";
  e.category = category;
  e.enabled = enabled;
  return {e, workspace};
}

TEST(PhoneSearch, RowTexts) {
  i18n::LanguageScope english(true);
  const std::vector<std::pair<std::uint8_t, std::string>> workspaces{{0, "Solid"}, {1, "Surface"}};
  // The last value is the current workspace: a command of workspace 0 reads "Here", while one of
  // workspace 1 reads "Surface".
  const SearchInputs inputs{{}, "x", workspaces, 0};
  struct Case {
    app::SearchResult result;
    SearchRowTexts texts;
  };
  const Case cases[] = {
      {command("Extrude", 0, 0), {"Extrude", "Solid · Create", "Here"}},
      {command("Patch", 1, 1), {"Patch", "Surface · Modify", "Surface"}},
      {command("Measure", 5, 4), {"Measure", " · Inspect", ""}},  // a workspace the table does not know
      {app::FeatureResult{"Extrude2", "box", doc::FeatureId{2}}, {"Extrude2", "In the part", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(search_row_texts(c.result, inputs), c.texts) << c.texts.title;
  // This inner scope switches to French for the rest of the test. "Solid" stays as it is because
  // it comes from the table, while the category and "Ici" are translated.
  i18n::LanguageScope french(false);
  EXPECT_EQ(search_row_texts(command("Extrude", 0, 2), inputs), (SearchRowTexts{"Extrude", "Solid · Construire", "Ici"}));
  EXPECT_EQ(search_category_word(3), "Inserer");
  EXPECT_EQ(search_category_word(9), "");
}

struct SearchList {
  pennox::Harness h{{400.0f, 600.0f}};
  std::vector<app::SearchResult> results;
  std::string query = "e";
  SearchChoice choice;
  SearchList() { theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper}); }
  void frames(int n) {
    const std::vector<std::pair<std::uint8_t, std::string>> workspaces{{0, "Solid"}};
    h.frames(n, [&](Ui& root) {
      // Cleared before each draw, so a choice lasts for one frame and must be read before the
      // next.
      choice = {};
      Ui list = root.child({0, 0, 400, 600}, pennox::Layout::column());
      phone_search_results(list, {results, query, workspaces, 0}, choice);
    });
  }
  void tap(std::string_view label) {
    const auto* w = h.widget("search-result", label);
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
    h.frame([&](Ui&) {});
    frames(1);
  }
};

TEST(PhoneSearch, TapsDisabledRowsAndNoResult) {
  i18n::LanguageScope english(true);
  SearchList s;
  s.results = {command("Extrude", 0, 0), command("Shell", 0, 1, false), app::FeatureResult{"Edge", "box", doc::FeatureId{7}}};
  s.frames(2);
  const auto* extrude = s.h.widget("search-result", "Extrude");
  ASSERT_TRUE(extrude);
  EXPECT_EQ(extrude->rect.height(), 56.0f);

  s.h.click(s.h.widget("search-result", "Shell")->rect.center());
  bool chosen = false;
  // Frames are run one at a time and the answers gathered, since a later frame would wipe a choice
  // made in an earlier one.
  for (int i = 0; i < 3; ++i) {
    s.frames(1);
    chosen = chosen || s.choice.command || s.choice.feature;
  }
  EXPECT_FALSE(chosen) << "a disabled command takes no tap";

  s.h.click(extrude->rect.center());
  std::optional<ChosenCommand> command;
  for (int i = 0; i < 3 && !command; ++i) {
    s.frames(1);
    command = s.choice.command;
  }
  ASSERT_TRUE(command);
  // The position is the index in results, where Extrude comes first.
  EXPECT_EQ(command->position, 0u);
  EXPECT_EQ(command->workspace, 0);

  s.h.click(s.h.widget("search-result", "Edge")->rect.center());
  std::optional<doc::FeatureId> feature;
  for (int i = 0; i < 3 && !feature; ++i) {
    s.frames(1);
    feature = s.choice.feature;
  }
  EXPECT_EQ(feature, doc::FeatureId{7});

  // No result: the label for a real query, nothing for blanks.
  s.results.clear();
  s.frames(1);
  EXPECT_TRUE(s.h.widget("label", "No result"));
  // Three spaces count as no query: neither the label nor any other widget is registered.
  s.query = "   ";
  s.frames(1);
  EXPECT_FALSE(s.h.widget("label", "No result"));
  EXPECT_TRUE(s.h.ctx().widgets().empty());
}

}  // namespace
}  // namespace vx::browser
