// The construction editor in the floating feature window: its rows per kind, the path ratio held to
// [0, 1], the point placement toggle, a coordinate system's reverse boxes and reset, an external
// reference's link.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dialogs/reference_labels.hpp"
#include "app/interaction/interaction_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/dialogs/feature_rows.hpp"
#include "gui/dialogs/tests/window_harness.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::gui::dialogs {
namespace {

using testing::Window;
namespace cs = doc::construction;
namespace fk = doc::feature_kind;

// The plate with the construction as feature 3, its editor open.
struct Editor {
  i18n::LanguageScope french{false};
  Window w;
  explicit Editor(doc::Construction c) : w(with(std::move(c))) {
    w.open(3);
    w.frames(4);
  }
  static doc::Part with(doc::Construction c) {
    doc::Part part = features::testing::plate();
    testing::add_feature(part, "Construction1", fk::Construction{std::move(c)});
    return part;
  }
  doc::Construction record() { return std::get<fk::Construction>(w.feature(3).kind).value; }
};

TEST(ConstructUi, AnOffsetPlaneShowsItsPlaneAndDistanceAndTakesATypedValue) {
  Editor e(cs::OffsetPlane{doc::plane_ref::Base{doc::BasePlane::XY}, 10});
  EXPECT_TRUE(e.w.h.widget("drop-down", "construct-plane:3"));
  e.w.type_into("number-field", "distance", "15");
  EXPECT_DOUBLE_EQ(std::get<cs::OffsetPlane>(e.record()).distance, 15);
  EXPECT_TRUE(e.w.h.widget("callout", "Les faces et aretes selectionnees dans la vue s'ajoutent aux choix."));
}

TEST(ConstructUi, APathRatioIsKeptBetweenNoughtAndOne) {
  Editor e(cs::PathPlane{doc::path_ref::Sketch{doc::FeatureId{1}, {}}, 0.5});
  e.w.type_into("number-field", "ratio", "1.7");
  EXPECT_DOUBLE_EQ(std::get<cs::PathPlane>(e.record()).ratio, 1.0);
  e.w.type_into("number-field", "ratio", "-0.2");
  EXPECT_DOUBLE_EQ(std::get<cs::PathPlane>(e.record()).ratio, 0.0);
}

TEST(ConstructUi, ThePlacementToggleNeedsAPlaneAndSwitchesTheModeForThisFeature) {
  {
    Editor waiting(cs::PlanePoint{doc::plane_ref::Datum{}, 0, 0});
    waiting.w.click("button", "Placer dans la vue");
    EXPECT_FALSE(waiting.w.app.commands.point_placement) << "no plane chosen: the button is off";
  }
  Editor e(cs::PlanePoint{doc::plane_ref::Base{doc::BasePlane::XY}, 0, 0});
  e.w.click("button", "Placer dans la vue");
  EXPECT_EQ(e.w.app.commands.point_placement, doc::FeatureId{3});
  e.w.frames(2);  // the window lays its rows out again with the new text
  e.w.click("button", "Cliquez dans la vue...");
  EXPECT_FALSE(e.w.app.commands.point_placement);
}

// The box is the application's, shared by every point on a face: ticking it is no edit of the point.
TEST(ConstructUi, APointOnAFaceTicksEachClickAddsAPointWithoutAStep) {
  Editor e(cs::FacePoint{});
  const std::size_t steps = e.w.app.journal->done.size();
  ASSERT_TRUE(e.w.h.widget("check-box", "construct-repeat:3"));
  e.w.click("check-box", "construct-repeat:3");
  EXPECT_TRUE(e.w.app.interaction->repeat_face_points);
  EXPECT_EQ(e.w.app.journal->done.size(), steps);
  EXPECT_EQ(e.record(), doc::Construction{cs::FacePoint{}});
  e.w.click("check-box", "construct-repeat:3");
  EXPECT_FALSE(e.w.app.interaction->repeat_face_points);
}

TEST(ConstructUi, ACoordinateSystemResetsItsPlacementAndReversesOnlyChosenAxes) {
  cs::CoordinateSystem system;
  system.origin = doc::point_ref::Origin{};
  system.z = doc::axis_ref::Base{doc::BaseAxis::Z};
  Editor e(system);
  EXPECT_FALSE(e.w.h.widget("button", "Remettre a zero"));
  EXPECT_FALSE(e.w.h.widget("check-box", "construct-flip0:3")) << "X automatic";
  EXPECT_TRUE(e.w.h.widget("check-box", "construct-flip2:3"));
  e.w.type_into("number-field", "ry", "5");
  EXPECT_DOUBLE_EQ(std::get<cs::CoordinateSystem>(e.record()).rotation[1], 5);
  e.w.click("button", "Remettre a zero");
  const auto after = std::get<cs::CoordinateSystem>(e.record());
  EXPECT_EQ(after.rotation, (doc::Vec3{}));
  EXPECT_EQ(after.offset, (doc::Vec3{}));
  e.w.frames(2);
  EXPECT_FALSE(e.w.h.widget("button", "Remettre a zero"));
}

// A coordinate system's axis rows list only the candidates: an axis none of them equals is named closed
// and checks none.
TEST(ConstructUi, ACoordinateSystemsAxisOutsideTheListChecksNone) {
  cs::CoordinateSystem system;
  system.origin = doc::point_ref::Origin{};
  system.x = doc::axis_ref::SketchLine{doc::FeatureId{1}, "L0"};
  system.z = doc::axis_ref::Base{doc::BaseAxis::Z};
  Editor e(system);
  const std::string line = app::axis_direction_label(e.w.app, system.x);
  const auto texts = e.w.h.shapes(pennox::ShapeKind::Text);
  EXPECT_TRUE(std::ranges::any_of(texts, [&](const pennox::Shape& t) { return t.text == line; })) << "the closed text";
  e.w.click("drop-down", "construct-axis0:3");
  EXPECT_TRUE(e.w.h.widget("menu_check", "Automatique"));
  EXPECT_FALSE(e.w.h.widget("menu_check", line)) << "not listed";
  for (const pennox::WidgetInfo& w : e.w.h.ctx().widgets()) {
    if (w.role == "menu_check") {
      EXPECT_FALSE(w.selected) << w.label;
    }
  }
}

TEST(ConstructUi, AnExternalReferenceBreaksItsLinkOnce) {
  cs::External linked;
  linked.value.assembly = "Banc";
  linked.value.label = "Plan du banc";
  linked.value.source = doc::MateRef{};
  linked.value.geometry = doc::external_geometry::Plane{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  Editor e(linked);
  EXPECT_TRUE(e.w.h.widget("label", "Banc"));
  EXPECT_TRUE(e.w.h.widget("label", "Plan du banc"));
  e.w.click("button", "Rompre le lien");
  EXPECT_FALSE(std::get<cs::External>(e.record()).value.source);
  e.w.frames(2);
  EXPECT_FALSE(e.w.h.widget("button", "Rompre le lien"));
}

// A plane row over two texts for the same plane and one other: both equal texts show checked and picking
// either changes nothing; a value none of them equals shows closed under its own text with none checked.
TEST(ReferenceChoices, EqualCandidatesShowCheckedAndAValueOutsideTheListChecksNone) {
  using doc::plane_ref::Base;
  const std::vector<app::RefChoice<doc::PlaneRef>> choices{
      {"XY", Base{doc::BasePlane::XY}}, {"Top", Base{doc::BasePlane::XY}}, {"YZ", Base{doc::BasePlane::YZ}}};
  pennox::Harness h;
  doc::PlaneRef value = Base{doc::BasePlane::XY};
  bool changed = false;
  auto frames = [&](int n) {
    h.frames(n, [&](pennox::Ui& root) {
      changed = ref_choice_row(root, "plane", "Plan", value, choices, "Elsewhere", false) || changed;
    });
  };
  auto checked = [&](std::string_view item) {
    const pennox::WidgetInfo* w = h.widget("menu_check", item);
    return w && w->selected;
  };
  frames(2);
  h.click(h.widget("drop-down", "plane")->rect.center());
  frames(3);
  EXPECT_TRUE(checked("XY"));
  EXPECT_TRUE(checked("Top"));
  EXPECT_FALSE(checked("YZ"));
  h.click(h.widget("menu_check", "Top")->rect.center());
  frames(3);
  EXPECT_FALSE(changed);
  EXPECT_EQ(value, doc::PlaneRef{Base{doc::BasePlane::XY}});

  value = doc::plane_ref::Datum{doc::FeatureId{9}};
  frames(2);
  const auto texts = h.shapes(pennox::ShapeKind::Text);
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const pennox::Shape& t) { return t.text == "Elsewhere"; }))
      << "the closed text";
  h.click(h.widget("drop-down", "plane")->rect.center());
  frames(3);
  EXPECT_FALSE(h.widget("menu_check", "Elsewhere"));  // only the candidates are listed
  EXPECT_FALSE(checked("XY") || checked("Top") || checked("YZ"));
  h.click(h.widget("menu_check", "YZ")->rect.center());
  frames(3);
  EXPECT_TRUE(changed);
  EXPECT_EQ(value, doc::PlaneRef{Base{doc::BasePlane::YZ}});
}

}  // namespace
}  // namespace vx::gui::dialogs
