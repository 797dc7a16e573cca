// The inspect pane's read-only sections in the widget harness, on the 40 x 30 x 10 plate.
#include "gui/interaction/inspect_figures.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/start/app_start.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/interaction/body_summary.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::interaction {
namespace {

using pennox::Ui;

// A harness window and an app state around the plate, with the language held to English for the
// pane's lifetime, since the tests compare whole English texts.
struct Pane {
  pennox::Harness h{{360.0f, 900.0f}};
  app::AppState app;
  i18n::LanguageScope english{true};
  Pane() {
    // The part is swapped in before the state is made, so the evaluation the tests read straight
    // away is the plate's and no edit or rebuild is needed first.
    doc::Document d = doc::new_document();
    d.parts[0] = features::testing::plate();
    app = app::init_app_state(doc::Settings{}, std::move(d));
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  }
  // Draws the block in a column over two frames, then gathers the painted texts in paint order.
  // Order tests rely on that, and the harness keeps the widgets for lookups afterwards.
  std::vector<std::string> texts(const std::function<void(Ui&)>& block) {
    h.frames(2, [&](Ui& root) {
      Ui column = root.child(root.max_rect(), pennox::Layout::column());
      block(column);
    });
    std::vector<std::string> out;
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text)) out.push_back(s.text);
    return out;
  }
  // Matches a whole painted text, not a part of one: looking for "Mass" does not find a longer
  // label that contains it.
  static bool has(const std::vector<std::string>& texts, std::string_view t) {
    return std::ranges::find(texts, t) != texts.end();
  }
};

// Walks one pane through four states: no totals, totals without a material, a material, and a
// material without inertia. It then changes the totals and the language to check that kept texts
// are renewed.
TEST(InspectFigures, PhysicalPropertiesWithAndWithoutAMaterial) {
  Pane p;
  const auto physical = [&](Ui& ui) { physical_properties_section(p.app, ui); };
  p.app.mass_properties.reset();
  EXPECT_TRUE(Pane::has(p.texts(physical), "No solid built."));

  // Totals written by hand, so the expected figures follow from known numbers: 40 x 30 x 10 gives
  // 12000, and the centre is half of each side.
  app::MassTotals m;
  m.mass = 12000;  // mm³ at unit density
  m.centre = {20, 15, 5};
  m.inertia = {{{1e6, 0, 0}, {0, 2e6, 0}, {0, 0, 3e6}}};
  m.principal = app::PrincipalAxes{{1e6, 2e6, 3e6}, {}};
  m.bounds = app::Box3{{0, 0, 0}, {40, 30, 10}};
  p.app.mass_properties = m;
  auto shown = p.texts(physical);
  EXPECT_TRUE(Pane::has(shown, "Pick a material (under the part choice) for mass and inertia."));
  EXPECT_TRUE(Pane::has(shown, "12000.0 mm3"));
  EXPECT_TRUE(Pane::has(shown, "40.00 x 30.00 x 10.00 mm"));
  // The totals set above carry no face count; the six must come from the plate itself.
  EXPECT_TRUE(Pane::has(shown, "6"));  // faces
  EXPECT_FALSE(Pane::has(shown, "Mass"));
  EXPECT_FALSE(Pane::has(shown, "Ixx ; Iyy ; Izz"));

  // Steel: 12 000 mm³ at 7 850 kg/m³ weigh 94.2 g; the inertia scales by the same 7.85e-6.
  p.app.document->parts[0].material = doc::Material{"Steel", 7850};
  shown = p.texts(physical);
  EXPECT_TRUE(Pane::has(shown, "Steel"));
  EXPECT_TRUE(Pane::has(shown, "7850 kg/m3"));
  EXPECT_TRUE(Pane::has(shown, "94.20 g"));
  // 1e6, 2e6 and 3e6 times 7.85e-6 give 7.85, 15.7 and 23.55, shown with three decimals.
  EXPECT_TRUE(Pane::has(shown, "7.850 ; 15.700 ; 23.550"));
  // A part measured for its volume and centre alone shows no inertia rather than a zero one.
  p.app.mass_properties->inertia = {};
  // The principal axes go too, as they are a second source of inertia figures beside the tensor.
  p.app.mass_properties->principal.reset();
  shown = p.texts(physical);
  EXPECT_TRUE(Pane::has(shown, "94.20 g"));
  EXPECT_FALSE(Pane::has(shown, "Ixx ; Iyy ; Izz"));
  EXPECT_FALSE(Pane::has(shown, "0.000 ; 0.000 ; 0.000"));
  p.app.mass_properties = m;

  // The texts are kept from frame to frame, yet follow new totals and the language.
  p.app.mass_properties->mass = 24000;
  // Only the volume changed: 24000 mm³ times 7.85e-6 is 0.1884 kg, shown as 188.40 g. Texts kept
  // from the 12000 state would fail here.
  shown = p.texts(physical);
  EXPECT_TRUE(Pane::has(shown, "24000.0 mm3"));
  EXPECT_TRUE(Pane::has(shown, "188.40 g"));
  {
    // The totals stay the same in this scope, so only the language can make the kept texts stale.
    // French writes the decimal comma.
    i18n::LanguageScope french(false);
    shown = p.texts(physical);
    EXPECT_TRUE(Pane::has(shown, "24000,0 mm3"));
    EXPECT_FALSE(Pane::has(shown, "24000.0 mm3"));
  }
}

TEST(InspectFigures, PickedFacesThenEdgesInTheirOrderOrTheHint) {
  Pane p;
  const auto selection = [&](Ui& ui) { selection_section(p.app, ui); };
  EXPECT_TRUE(Pane::has(p.texts(selection), "Click a face or an edge in the view (Ctrl or Shift: add / remove)."));
  // This reference points into the evaluation's snapshot; it stays good because the test edits
  // nothing that would replace the evaluation.
  const auto& t = p.app.evaluation->snapshot->topology;
  // The edge is picked first on purpose: the faces must still be listed before it. Face 99 checks
  // that an index beyond the topology is skipped instead of read.
  p.app.viewport.selection.picks = {{render::kEdgePick, 0}, {render::kFacePick, 3}, {render::kFacePick, 99}};
  const auto shown = p.texts(selection);
  EXPECT_TRUE(Pane::has(shown, "Face #3"));
  EXPECT_TRUE(Pane::has(shown, t.names[3]));
  EXPECT_TRUE(Pane::has(shown, "Edge #0"));
  EXPECT_FALSE(Pane::has(shown, "Face #99"));  // past the model's faces
  // Both texts were found above, so these are real positions in one vector and comparing them
  // compares the paint order.
  const auto face = std::ranges::find(shown, "Face #3"), edge = std::ranges::find(shown, "Edge #0");
  EXPECT_LT(face, edge);
  // The edge is named by its two faces through edge_key, the same way the pane is expected to
  // write it. Both face fields are dereferenced, so edge 0 must have a face on each side.
  const auto [a, b] = features::edge_key(t.names[*t.edges[0].face_a], t.names[*t.edges[0].face_b]);
  EXPECT_TRUE(Pane::has(shown, a + " | " + b));
}

TEST(InspectFigures, TheFeatureHintShowsOnlyWithNoFeatureOfThePartSelected) {
  Pane p;
  const auto hint = [&](Ui& ui) { feature_hint_section(p.app, ui); };
  const std::string text = "Select a feature in the timeline, a sketch or the body in the browser.";
  p.app.selected_feature.reset();
  EXPECT_TRUE(Pane::has(p.texts(hint), text));
  // A set id is not enough to hide the hint: it must also belong to a feature of the part. 999
  // does not, while 2 below does.
  p.app.selected_feature = doc::FeatureId{999};
  EXPECT_TRUE(Pane::has(p.texts(hint), text)) << "an id the part does not hold";
  p.app.selected_feature = doc::FeatureId{2};
  EXPECT_FALSE(Pane::has(p.texts(hint), text));
}

// The two 10 mm blocks as one part named "Bracket", the second body selected.
struct Blocks : Pane {
  // Pane's constructor has already loaded the plate; this replaces the whole state. The at(1) call
  // throws if the fixture ever builds fewer than two bodies, instead of selecting a body that is
  // not there.
  Blocks() {
    doc::Document d = doc::new_document();
    d.parts[0] = features::testing::two_blocks();
    d.parts[0].name = "Bracket";
    app = app::init_app_state(doc::Settings{}, std::move(d));
    app.body_selected = true;
    app.selected_body = app.evaluation->bodies.at(1).id;
  }
  // Runs before Pane's members are destroyed, so a rebuild started by an edit is waited for while
  // app still exists.
  ~Blocks() { app::wait_for_rebuild(app); }
  std::vector<std::string> draw() {
    return texts([&](Ui& ui) { (void)body_section(app, ui); });
  }
  // Looks the widget up in the frames already drawn, so a draw must come first; the draw after the
  // click lets the section handle it. A failed assertion leaves this helper only, and the test
  // goes on.
  void click(std::string_view role, std::string_view label) {
    const auto* w = h.widget(role, label);
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
    (void)draw();
  }
};

TEST(InspectFigures, TheBodyGroupNamesSizesAndDeletesTheSelectedBody) {
  Blocks p;
  const std::string second = p.app.evaluation->bodies[1].name;
  auto shown = p.draw();
  EXPECT_TRUE(Pane::has(shown, "BODY"));
  EXPECT_TRUE(Pane::has(shown, "Bracket \u00B7 " + second));
  EXPECT_TRUE(Pane::has(shown, second));
  EXPECT_TRUE(Pane::has(shown, "6 faces \u00B7 10.0 x 10.0 x 10.0"));
  // Both blocks have the same size, so the count tells one row from two where a plain search could
  // not.
  EXPECT_EQ(std::ranges::count(shown, "6 faces \u00B7 10.0 x 10.0 x 10.0"), 1) << "the selected body's row alone";

  // No body chosen: every body's row; a body the rebuild removed: the count, and no row of its own.
  p.app.selected_body.reset();
  shown = p.draw();
  EXPECT_TRUE(Pane::has(shown, "Bracket \u00B7 Bodies (2)"));
  EXPECT_EQ(std::ranges::count(shown, "6 faces \u00B7 10.0 x 10.0 x 10.0"), 2);
  EXPECT_FALSE(p.h.widget("button", "delete-body"));
  p.app.selected_body = doc::BodyId{doc::FeatureId{77}, 0};
  shown = p.draw();
  EXPECT_TRUE(Pane::has(shown, "Bracket \u00B7 Bodies (2)"));
  EXPECT_EQ(std::ranges::count(shown, "6 faces \u00B7 10.0 x 10.0 x 10.0"), 0);

  // Without a built model the block is not there and the hint takes its place.
  p.app.selected_body = p.app.evaluation->bodies[1].id;
  // Kept for two uses: to put the model back after the reset, and to name the deleted body further
  // down, when the app's own evaluation may have been replaced by a rebuild.
  const auto evaluation = p.app.evaluation;
  p.app.evaluation.reset();
  EXPECT_TRUE(p.draw().empty());
  p.app.evaluation = evaluation;

  (void)p.draw();
  const std::size_t features = p.app.document->parts[0].features.size();
  const std::size_t steps = p.app.journal->done.size();
  p.click("button", "delete-body");
  // Deleting a body does not take features away: it appends a RemoveBody feature that names the
  // body, as a single undo step.
  ASSERT_EQ(p.app.document->parts[0].features.size(), features + 1);
  const auto* removal = std::get_if<doc::feature_kind::RemoveBody>(&p.app.document->parts[0].features.back().kind);
  ASSERT_TRUE(removal);
  EXPECT_EQ(removal->value.bodies, (std::vector{evaluation->bodies[1].id}));
  EXPECT_EQ(p.app.journal->done.size(), steps + 1);
  // The selection must go with the body, or it would still name one that the part no longer
  // builds.
  EXPECT_FALSE(p.app.body_selected);
  EXPECT_FALSE(p.app.selected_body);
}

// The tick gives the part the default colour, the button opens the editor, and clearing the tick
// takes the colour off again.
TEST(InspectFigures, ThePartColourIsTickedOnAndEditedByTheColourButton) {
  Blocks p;
  (void)p.draw();
  EXPECT_FALSE(p.h.widget("colour-button", "part-color-value"));
  const std::size_t steps = p.app.journal->done.size();
  p.click("check-box", "part-color");
  EXPECT_EQ(p.app.document->parts[0].color, app::kDefaultPartColor);
  EXPECT_EQ(p.app.journal->done.size(), steps + 1);
  (void)p.draw();
  // The toolkit's colour button: its swatch first, the editor's fields once it is clicked.
  ASSERT_TRUE(p.h.widget("colour-button", "part-color-value"));
  EXPECT_FALSE(p.h.widget("drag-field", "part-color-value-r"));
  p.click("colour-button", "part-color-value");
  (void)p.draw();
  ASSERT_TRUE(p.h.widget("drag-field", "part-color-value-r"));
  p.click("drag-field", "part-color-value-r");
  // The field needs frames between click, typing and Enter so that each input is handled before
  // the next one arrives.
  for (int i = 0; i < 2; ++i) (void)p.draw();
  p.h.type("255");
  (void)p.draw();
  p.h.key(GLFW_KEY_ENTER);
  for (int i = 0; i < 3; ++i) (void)p.draw();
  ASSERT_TRUE(p.app.document->parts[0].color);
  // 255 in the red field is stored as 1.0; green must keep its default, which shows that one
  // channel is edited alone.
  EXPECT_EQ((*p.app.document->parts[0].color)[0], 1.0f);
  EXPECT_EQ((*p.app.document->parts[0].color)[1], app::kDefaultPartColor[1]);
  p.click("check-box", "part-color");
  EXPECT_FALSE(p.app.document->parts[0].color);
}

// The material rows follow the body group's colour when it shows, else they close the physical properties,
// built or not.
TEST(InspectFigures, TheMaterialRowsShowOnceUnderTheBodyOrTheProperties) {
  Blocks p;
  const auto physical = [&](Ui& ui) { physical_properties_section(p.app, ui); };
  // Draws both sections in the same frame, as two separate calls of texts would leave only the
  // later section's widgets to look up.
  const auto both = [&](Ui& ui) {
    (void)body_section(p.app, ui);
    physical_properties_section(p.app, ui);
  };
  (void)p.draw();
  ASSERT_TRUE(p.h.widget("drop-down", "material-choice")) << "under the body's colour";
  (void)p.texts(physical);
  // The properties decide from the selection and the model, not from what was drawn: the body
  // group is absent from these frames, yet they still leave the rows to it.
  EXPECT_FALSE(p.h.widget("drop-down", "material-choice")) << "the body group has them";
  (void)p.texts(both);
  const auto* choice = p.h.widget("drop-down", "material-choice");
  const auto* colour = p.h.widget("check-box", "part-color");
  ASSERT_TRUE(choice && colour);
  EXPECT_GT(choice->rect.y0, colour->rect.y0);

  p.app.body_selected = false;
  (void)p.texts(physical);
  EXPECT_TRUE(p.h.widget("drop-down", "material-choice"));
  p.app.mass_properties.reset();
  EXPECT_TRUE(Pane::has(p.texts(physical), "No solid built."));
  EXPECT_TRUE(p.h.widget("drop-down", "material-choice"));
  // A body chosen while nothing is built: no body group, so the properties keep the rows.
  p.app.body_selected = true;
  const auto evaluation = p.app.evaluation;
  p.app.evaluation.reset();
  (void)p.texts(physical);
  EXPECT_TRUE(p.h.widget("drop-down", "material-choice"));
  p.app.evaluation = evaluation;
}

TEST(InspectFigures, TheMeasureShowsItsFrameAndTheReportOrTheHint) {
  Pane p;
  const auto measure = [&](Ui& ui) { measure_section(p.app, ui); };
  auto shown = p.texts(measure);
  EXPECT_TRUE(Pane::has(shown, "MEASURE"));
  EXPECT_TRUE(p.h.widget("drop-down", "part-measure-frame"));
  EXPECT_TRUE(Pane::has(shown, "Part origin"));
  // The hint, wrapped over its lines.
  const auto hinted = [](const std::vector<std::string>& texts) {
    // Wrapped lines are painted as separate texts, so the whole sentence would never match; the
    // start of its first line does.
    return std::ranges::any_of(texts, [](const std::string& t) { return t.starts_with("Click a face, an edge or a point"); });
  };
  EXPECT_TRUE(hinted(shown));
  // One picked face is enough to swap the hint for a report with its area.
  p.app.viewport.selection.picks = {{render::kFacePick, 0}};
  shown = p.texts(measure);
  EXPECT_TRUE(Pane::has(shown, "Area"));
  EXPECT_FALSE(hinted(shown));
}

}  // namespace
}  // namespace vx::gui::interaction
