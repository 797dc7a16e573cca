// The part's material rows: the choice and its mark, the density dragged as one step within its
// range, the name row of a custom material only, the undo steps they make.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "app/dialogs/material_rows.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "doc-model/tables/builtin_materials.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/dialogs/material_rows.hpp"
#include "jobs/thread.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::dialogs {
namespace {

using namespace std::chrono_literals;
using pennox::Ui;

// Works the material rows as a user would: input on the widgets goes through material_rows into
// the document's first part, and the tests read back its material and the number of undo steps in
// the journal. The fixture owns the harness and the app state, lets the first rebuild finish and
// draws two frames, so that widgets can be looked up at once. Its input helpers run frames after
// what they send, so the next lookup sees the result. The first test needs no drawing and checks
// the entries behind the drop-down directly.
struct Panel {
  pennox::Harness h;
  app::AppState app;
  float width = 320.0f;  // the pane's
  explicit Panel(doc::Part part, float pane = 320.0f) : app(make(std::move(part))), width(pane) {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    frames(2);
  }
  ~Panel() {
    // This body runs before the members are destroyed, so a rebuild started by the last edit ends
    // while app still exists.
    app::wait_for_rebuild(app);
    EXPECT_TRUE(jobs::wait_for_threads(30s));
  }
  // Static because it runs in the initializer list to produce app itself.
  static app::AppState make(doc::Part part) {
    doc::Document d = doc::new_document();
    // The part is put in place before the app state takes the document, so it is no undoable edit
    // and a test starts with 0 steps.
    d.parts[0] = std::move(part);
    app::AppState app = app::init_app_state(doc::Settings{}, std::move(d));
    app::wait_for_rebuild(app);
    return app;
  }
  void frames(int n) {
    h.frames(n, [&](Ui& root) {
      // The rect is given by its edges, so a pane 180 wide ends at x = 200, the limit the narrow
      // test checks.
      Ui panel = root.child(pennox::Rect{20, 20, 20 + width, 400}, pennox::Layout::column());
      material_rows(app, panel);
      root.take(panel);
    });
  }
  void click(std::string_view role, std::string_view label) {
    const pennox::WidgetInfo* w = h.widget(role, label);
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
    frames(2);
  }
  // Opens the choice and clicks the entry; whether it was the marked one.
  bool choose(std::string_view entry) {
    click("drop-down", "material-choice");
    const pennox::WidgetInfo* w = h.widget("menu_check", entry);
    // EXPECT with a return of its own, since ASSERT can only stand in a function returning void.
    EXPECT_TRUE(w) << entry;
    if (!w) return false;
    // Read before the click, because the frames after it draw the rows anew and the mark may have
    // moved.
    const bool marked = w->selected;
    h.click(w->rect.center());
    frames(2);
    return marked;
  }
  // Opens the list only to read it and closes it without choosing, so asking adds no undo step. An
  // entry that is not found reads as unmarked.
  bool marked(std::string_view entry) {
    click("drop-down", "material-choice");
    const pennox::WidgetInfo* w = h.widget("menu_check", entry);
    const bool on = w && w->selected;
    h.click({1000.0f, 700.0f});  // away from the list: it closes
    frames(2);
    return on;
  }
  // The label pressed, moved `dx` points in four steps, released.
  void drag(std::string_view key, float dx) {
    const pennox::WidgetInfo* label = h.widget("drag-label", key);
    ASSERT_TRUE(label) << key;
    const pennox::Vec2 from = label->rect.center();
    h.move(from);
    h.press();
    frames(2);
    // A frame after each move makes the drag arrive as a series of changes, without which the
    // one-step checks would prove little. For dx = 4000 the offsets are 1000, 2000, 3000 and 4000;
    // the one point down does not affect the value.
    for (int i = 1; i <= 4; ++i) {
      h.move({from.x + dx * float(i) / 4.0f, from.y + 1.0f});
      frames(1);
    }
    h.release();
    frames(2);
  }
  bool painted(std::string_view text) const {
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text))
      if (s.text == text) return true;
    return false;
  }
  const std::optional<doc::Material>& material() const { return app.document->parts[0].material; }
  // A change merged into the step before it leaves this count as it was, which is how the tests
  // see that a drag or a typed name is one step.
  std::size_t steps() const { return app.journal->done.size(); }
};

TEST(MaterialEntries, NoneTheBuiltInMaterialsWithTheirDensitiesThenCustom) {
  i18n::LanguageScope english(true);
  const std::vector<doc::Material> builtin = doc::builtin_materials();
  const std::vector<std::string> entries = app::material_choice_entries();
  // Two more than the table: None stands at 0, built-in material i at i + 1, and Custom at size +
  // 1.
  ASSERT_EQ(entries.size(), builtin.size() + 2);
  EXPECT_EQ(entries.front(), "None");
  EXPECT_EQ(entries[1], builtin[0].name + " (7850 kg/m3)");
  EXPECT_EQ(entries.back(), "Custom...");
  struct Case {
    const char* name;
    std::optional<doc::Material> material;
    std::size_t mark;
  };
  // An entry is marked as built in only when name and density both match. builtin[3] itself gives
  // 3 + 1 = 4; its name at 1234, or its density under another name, gives the last entry.
  const Case cases[] = {
      {"no material", std::nullopt, 0},
      {"a built-in one", builtin[3], 4},
      {"a built-in name at another density", doc::Material{builtin[3].name, 1234}, builtin.size() + 1},
      {"a name of its own", doc::Material{"Resine", builtin[3].density}, builtin.size() + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::material_choice_mark(c.material), c.mark);
  }
  // The second argument is the material held so far. Custom takes over its density, 1240 from PLA,
  // and falls back to 1000 without one; None and the built-in entries pay no heed to it.
  EXPECT_EQ(app::material_of_entry(0, builtin[0]), std::nullopt);
  EXPECT_EQ(app::material_of_entry(2, std::nullopt), builtin[1]);
  EXPECT_EQ(app::material_of_entry(builtin.size() + 1, std::nullopt), (doc::Material{"Custom", 1000}));
  EXPECT_EQ(app::material_of_entry(builtin.size() + 1, doc::Material{"PLA", 1240}), (doc::Material{"Custom", 1240}));
  // Takes over from the English scope until the test ends: a new custom material is named in the
  // language in effect when it is chosen.
  i18n::LanguageScope french(false);
  EXPECT_EQ(app::material_of_entry(builtin.size() + 1, std::nullopt), (doc::Material{"Personnalise", 1000}));
}

TEST(MaterialRows, ABuiltInMaterialThenItsDensityDraggedAsOneStepMovesTheMarkToCustom) {
  i18n::LanguageScope english(true);
  Panel p(features::testing::plate());
  ASSERT_TRUE(p.h.widget("drop-down", "material-choice"));
  EXPECT_EQ(p.h.widget("drop-down", "material-choice")->rect.width(), 170.0f);
  EXPECT_TRUE(p.painted("None"));
  EXPECT_FALSE(p.h.widget("number-field", "material-density")) << "no density without a material";
  EXPECT_FALSE(p.h.widget("text-field", "material-name"));
  EXPECT_TRUE(p.marked("None"));
  EXPECT_EQ(p.steps(), 0u);

  const doc::Material steel = doc::builtin_materials()[0];
  const std::string steel_entry = steel.name + " (7850 kg/m3)";
  EXPECT_FALSE(p.choose(steel_entry));
  EXPECT_EQ(p.material(), steel);
  ASSERT_EQ(p.steps(), 1u);
  // The choice is recorded as a replacement of the whole part; std::get would throw for a step of
  // another kind.
  EXPECT_EQ(std::get<doc::step::ReplacePart>(p.app.journal->done.back()).label, "Material");
  EXPECT_TRUE(p.marked(steel_entry));
  EXPECT_TRUE(p.h.widget("number-field", "material-density"));
  EXPECT_FALSE(p.h.widget("text-field", "material-name")) << "a built-in name is not edited";

  // Dragged 30 points right: 10 kg/m3 per point, one step for the whole drag.
  const pennox::WidgetInfo* label = p.h.widget("drag-label", "material-density");
  ASSERT_TRUE(label);
  const pennox::Vec2 from = label->rect.center();
  p.h.move(from);
  p.h.press();
  p.frames(2);
  // The offsets are 10, 20 and 30 points from the press, so the density goes over 7950 and 8050 to
  // 7850 + 30 * 10 = 8150.
  for (int i = 1; i <= 3; ++i) {
    p.h.move({from.x + 10.0f * float(i), from.y + 1.0f});
    p.frames(1);
  }
  p.h.release();
  p.frames(2);
  ASSERT_TRUE(p.material());
  EXPECT_NEAR(p.material()->density, 8150.0, 1e-9);
  EXPECT_EQ(p.material()->name, steel.name);
  EXPECT_EQ(p.steps(), 2u) << "the drag is one step";
  // The mark goes by name and density together, so steel at 8150 falls under Custom, while the
  // name row goes by the name alone and stays hidden.
  EXPECT_TRUE(p.marked("Custom..."));
  EXPECT_FALSE(p.h.widget("text-field", "material-name")) << "the name is still a built-in one";

  // Choosing the mark again changes nothing; None takes the material away.
  EXPECT_TRUE(p.choose("Custom..."));
  EXPECT_EQ(p.steps(), 2u);
  EXPECT_FALSE(p.choose("None"));
  EXPECT_FALSE(p.material());
  EXPECT_EQ(p.steps(), 3u);
}

TEST(MaterialRows, ACustomMaterialIsNamedAndItsDensityHeldWithinItsRange) {
  i18n::LanguageScope english(true);
  Panel p(features::testing::plate());
  EXPECT_FALSE(p.choose("Custom..."));
  EXPECT_EQ(p.material(), (doc::Material{"Custom", 1000}));
  ASSERT_TRUE(p.h.widget("text-field", "material-name"));
  EXPECT_EQ(p.steps(), 1u);

  // Dragged far either way: held within 1 to 30000 kg/m3, each drag one step.
  for (const auto& [dx, density] : {std::pair{-400.0f, 1.0}, std::pair{4000.0f, 30000.0}}) {
    SCOPED_TRACE(density);
    const std::size_t before = p.steps();
    // Both drags overshoot: 1000 - 400 * 10 = -3000 is held at 1, and from there 1 + 4000 * 10 =
    // 40001 is held at 30000.
    p.drag("material-density", dx);
    ASSERT_TRUE(p.material());
    EXPECT_DOUBLE_EQ(p.material()->density, density);
    EXPECT_EQ(p.steps(), before + 1);
  }
  // Starts from the held 30000, not from the 40001 the last drag pointed at: -2880 points take off
  // 28800.
  p.drag("material-density", -29000.0f / 10.0f + 20.0f);  // back to 1200

  // Typing a name: one step for the whole typing (here after a step it may not merge into), the mark stays
  // on Custom.
  p.app.journal->merge_floor = p.app.journal->done.size();
  // Without the raised merge_floor the typing could join the drag's step and leave this count
  // unchanged.
  const std::size_t before = p.steps();
  p.click("text-field", "material-name");
  // Moves the caret behind "Custom" so that the typed text is added to the name.
  p.h.key(GLFW_KEY_END);
  p.frames(1);
  // One character to a frame, so each can be a change of its own; a step for each would give
  // before + 6.
  for (const char c : std::string_view(" resin")) {
    p.h.type(std::string(1, c));
    p.frames(1);
  }
  p.h.key(GLFW_KEY_ENTER);
  p.frames(2);
  ASSERT_TRUE(p.material());
  EXPECT_EQ(p.material()->name, "Custom resin");
  EXPECT_NEAR(p.material()->density, 1200.0, 1e-6);
  EXPECT_EQ(p.steps(), before + 1);
  EXPECT_TRUE(p.marked("Custom..."));
}

// In a pane too narrow for the density's label beside its field (a phone's properties pane), the label
// stands whole over the field, as the other rows' labels do, and still drags the value.
TEST(MaterialRows, InANarrowPaneTheDensityLabelStandsWholeOverItsField) {
  i18n::LanguageScope english(true);
  doc::Part part = features::testing::plate();
  // Set on the part before the panel is built, so the density row is there without a choice being
  // made.
  part.material = doc::builtin_materials()[0];
  Panel p(std::move(part), 180.0f);
  p.frames(2);
  const pennox::WidgetInfo* field = p.h.widget("number-field", "material-density");
  ASSERT_TRUE(field);
  std::optional<pennox::Rect> label;
  // Reads the text as drawn, not the drag-label widget, so a shortened label would not match.
  for (const pennox::Shape& s : p.h.shapes(pennox::ShapeKind::Text))
    if (s.text == "Density (kg/m3)") label = s.rect;
  ASSERT_TRUE(label) << "the label drawn whole";
  EXPECT_LE(label->y1, field->rect.y0 + 0.5f) << "over its field, not under it";
  EXPECT_LE(label->x1, 200.0f);
  const double before = p.material()->density;
  p.drag("material-density", 30.0f);
  EXPECT_GT(p.material()->density, before) << "the label still drags";
}

}  // namespace
}  // namespace vx::gui::dialogs
