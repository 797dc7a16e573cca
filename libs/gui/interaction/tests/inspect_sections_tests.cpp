// The inspect pane's read-only sections in the widget harness, on the 40 x 30 x 10 plate.
#include "gui/interaction/inspect_sections.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::interaction {
namespace {

using pennox::Ui;

// Sets up the plate in an English pane. Each test makes its own, so changes to the totals, the
// material or the selection do not carry over from one test to another.
struct Pane {
  pennox::Harness h{{360.0f, 900.0f}};
  app::AppState app;
  i18n::LanguageScope english{true};
  Pane() {
    doc::Document d = doc::new_document();
    d.parts[0] = features::testing::plate();
    app = app::init_app_state(doc::Settings{}, std::move(d));
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  }
  // Returns the painted texts in paint order, which the test of faces before edges depends on.
  std::vector<std::string> texts(const std::function<void(Ui&)>& block) {
    h.frames(2, [&](Ui& root) {
      Ui column = root.child(root.max_rect(), pennox::Layout::column());
      block(column);
    });
    std::vector<std::string> out;
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text)) out.push_back(s.text);
    return out;
  }
  static bool has(const std::vector<std::string>& texts, std::string_view t) {
    return std::ranges::find(texts, t) != texts.end();
  }
};

// Starts with no totals, then adds hand-written ones, then a material. Mass and inertia may only
// appear at the last stage, as both need a density.
TEST(InspectSections, PhysicalPropertiesWithAndWithoutAMaterial) {
  Pane p;
  const auto physical = [&](Ui& ui) { physical_properties_section(p.app, ui); };
  p.app.mass_properties.reset();
  EXPECT_TRUE(Pane::has(p.texts(physical), "No solid built."));

  app::MassTotals m;
  // The volume agrees with the bounds below: 40 x 30 x 10 is 12000. At unit density the mass field
  // holds that same number, which is why it is shown in mm3.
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
  EXPECT_TRUE(Pane::has(shown, "6"));  // faces
  EXPECT_FALSE(Pane::has(shown, "Mass"));
  EXPECT_FALSE(Pane::has(shown, "Ixx ; Iyy ; Izz"));

  // Steel: 12 000 mm³ at 7 850 kg/m³ weigh 94.2 g; the inertia scales by the same 7.85e-6.
  p.app.document->parts[0].material = doc::Material{"Steel", 7850};
  shown = p.texts(physical);
  EXPECT_TRUE(Pane::has(shown, "Steel"));
  EXPECT_TRUE(Pane::has(shown, "7850 kg/m3"));
  EXPECT_TRUE(Pane::has(shown, "94.20 g"));
  // The diagonal 1e6, 2e6, 3e6 times 7.85e-6, in the order of the three axes.
  EXPECT_TRUE(Pane::has(shown, "7.850 ; 15.700 ; 23.550"));
}

TEST(InspectSections, PickedFacesThenEdgesInTheirOrderOrTheHint) {
  Pane p;
  const auto selection = [&](Ui& ui) { selection_section(p.app, ui); };
  EXPECT_TRUE(Pane::has(p.texts(selection), "Click a face or an edge in the view (Ctrl or Shift: add / remove)."));
  const auto& t = p.app.evaluation->snapshot->topology;
  // Picked in the opposite order to the one shown, with one face index out of range, so both the
  // sorting and the bounds check are exercised.
  p.app.viewport.selection.picks = {{render::kEdgePick, 0}, {render::kFacePick, 3}, {render::kFacePick, 99}};
  const auto shown = p.texts(selection);
  EXPECT_TRUE(Pane::has(shown, "Face #3"));
  EXPECT_TRUE(Pane::has(shown, t.names[3]));
  EXPECT_TRUE(Pane::has(shown, "Edge #0"));
  EXPECT_FALSE(Pane::has(shown, "Face #99"));  // past the model's faces
  const auto face = std::ranges::find(shown, "Face #3"), edge = std::ranges::find(shown, "Edge #0");
  EXPECT_LT(face, edge);
  // Builds the expected label from the names of the two faces that meet at the edge, so the test
  // does not depend on how the fixture names them.
  const auto [a, b] = features::edge_key(t.names[*t.edges[0].face_a], t.names[*t.edges[0].face_b]);
  EXPECT_TRUE(Pane::has(shown, a + " | " + b));
}

// The same pane is drawn with the selection empty and then set, so the selected feature alone
// accounts for the hint going away.
TEST(InspectSections, TheFeatureHintShowsOnlyWithNothingSelected) {
  Pane p;
  const auto hint = [&](Ui& ui) { feature_hint_section(p.app, ui); };
  p.app.selected_feature.reset();
  EXPECT_TRUE(Pane::has(p.texts(hint), "Select a feature: its properties open in a floating window."));
  p.app.selected_feature = doc::FeatureId{2};
  EXPECT_FALSE(Pane::has(p.texts(hint), "Select a feature: its properties open in a floating window."));
}

}  // namespace
}  // namespace vx::gui::interaction
