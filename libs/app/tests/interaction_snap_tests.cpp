#include <gtest/gtest.h>

#include <cmath>

#include "app/dialogs/dialog_feed.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/point_snap.hpp"
#include "app/start/app_start.hpp"
#include "app/state/dialog_session.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "render/projection.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

const render::ScreenRect kRect{0, 0, 800, 600};

doc::Feature point_feature(std::uint32_t id, double x, double y, double z) {
  return doc::Feature{doc::FeatureId{id}, "Point" + std::to_string(id), false,
                      doc::feature_kind::Construction{doc::construction::CoordinatesPoint{x, y, z}}, std::nullopt};
}

// The 40 x 30 x 10 plate with its sketch shown, a construction point 3 near its top corner at the
// origin, and a hole 4 whose dialog is open.
struct HoleDialog {
  AppState app;
  explicit HoleDialog(double point_offset = 0.5, bool point_after = false) {
    doc::Document d = doc::new_document();
    d.parts[0] = plate();
    doc::Feature hole{doc::FeatureId{4}, "Trou1", false, doc::feature_kind::Hole{}, std::nullopt};
    if (point_after) {
      d.parts[0].features.push_back(hole);
      d.parts[0].features.push_back(point_feature(3, -point_offset, 0, 10));
    } else {
      d.parts[0].features.push_back(point_feature(3, -point_offset, 0, 10));
      d.parts[0].features.push_back(hole);
    }
    d.parts[0].next_id = 5;
    app = init_app_state(doc::Settings{}, std::move(d));
    app.viewport.camera.target = {20, 15, 5};
    app.tree_view->toggled.insert({0, 1});  // the extrusion's sketch, hidden by default
    app.selected_feature = doc::FeatureId{4};
    app.dialog->feature = doc::FeatureId{4};
  }
  ScreenPoint at(double x, double y, double z) const {
    return *render::visible_point(app.viewport.camera, kRect, {float(x), float(y), float(z)});
  }
};

ScreenPoint toward(ScreenPoint from, ScreenPoint to, float points) {
  const float dx = to[0] - from[0], dy = to[1] - from[1], n = std::hypot(dx, dy);
  return {from[0] + points * dx / n, from[1] + points * dy / n};
}

std::string snapped(const AppState& app, ScreenPoint p) {
  const auto s = snap_target_at(app, kRect, p);
  return s ? s->label : "";
}

TEST(PointSnap, StagesConstructionPointsThenVerticesThenSketchPoints) {
  // The construction point's offset that shows 15 points from the corner.
  const HoleDialog probe;
  const ScreenPoint corner = probe.at(0, 0, 10);
  const float per_mm = std::hypot(probe.at(-1, 0, 10)[0] - corner[0], probe.at(-1, 0, 10)[1] - corner[1]);
  HoleDialog h(15.0 / per_mm);
  ASSERT_EQ(point_pick_feature(h.app), doc::FeatureId{4});
  const ScreenPoint point = h.at(-15.0 / per_mm, 0, 10);
  const ScreenPoint pointer = toward(corner, point, 2.0f);
  ASSERT_NEAR(std::hypot(point[0] - pointer[0], point[1] - pointer[1]), 13.0f, 0.2f);
  // 13 points to the construction point beat 2 to the vertex.
  const auto s = snap_target_at(h.app, kRect, pointer);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->label, "Point3");
  EXPECT_EQ(s->point, doc::PointRef{doc::point_ref::Datum{doc::FeatureId{3}}});
  // Without it the vertex, even where a sketch point lies as near (the plate's bottom corner).
  h.app.document->parts[0].features[2].suppressed = true;
  EXPECT_EQ(snapped(h.app, pointer), "Sommet");
  const ScreenPoint bottom = h.at(0, 0, 0);
  EXPECT_EQ(snapped(h.app, {bottom[0] + 1, bottom[1]}), "Sommet");
  // A body hidden by its eye takes its faces out of the view, and its vertices out of the snaps.
  const std::size_t faces = h.app.evaluation->model->topology.faces.size();
  for (std::uint32_t f = 0; f < faces; ++f) h.app.viewport.hidden_faces.push_back(f);
  EXPECT_NE(snapped(h.app, {bottom[0] + 1, bottom[1]}), "Sommet");
  h.app.viewport.hidden_faces = {0};
  EXPECT_EQ(snapped(h.app, {bottom[0] + 1, bottom[1]}), "Sommet") << "a face of the corner still shown";
  h.app.viewport.hidden_faces.clear();
  // With the bodies hidden, the sketch's own point.
  h.app.tree_view->bodies.insert(0);
  const auto sketch = snap_target_at(h.app, kRect, {bottom[0] + 1, bottom[1]});
  ASSERT_TRUE(sketch);
  EXPECT_EQ(sketch->point, (doc::PointRef{doc::point_ref::SketchPoint{doc::FeatureId{1}, 0}}));
}

TEST(PointSnap, ReachDoublesWithTouchAndLaterFeaturesNeverSnap) {
  HoleDialog h(0.5, true);  // the construction point after the hole
  const ScreenPoint corner = h.at(0, 0, 10);
  const ScreenPoint away = toward(corner, h.at(20, -40, 10), 1.0f);
  const ScreenPoint far = toward(corner, away, 15.0f), reach = toward(corner, away, 27.0f);
  EXPECT_EQ(snapped(h.app, far), "");
  h.app.interaction->touch_seen = true;
  EXPECT_EQ(snapped(h.app, reach), "Sommet");
  // Exactly on the later construction point: the vertex still.
  EXPECT_EQ(snapped(h.app, h.at(-0.5, 0, 10)), "Sommet");
}

TEST(PointSnap, OnlyDialogsWaitingForAPoint) {
  HoleDialog h;
  auto& features = h.app.document->parts[0].features;
  features.push_back(doc::Feature{doc::FeatureId{5}, "Echelle1", false, doc::feature_kind::Scale{}, std::nullopt});
  h.app.selected_feature = doc::FeatureId{5};
  h.app.dialog->feature = doc::FeatureId{5};
  EXPECT_EQ(point_pick_feature(h.app), doc::FeatureId{5});
  // A scale whose centre is set anchors there: no snapping.
  std::get<doc::feature_kind::Scale>(features.back().kind).value.point = doc::point_ref::Origin{};
  EXPECT_FALSE(point_pick_feature(h.app));
  EXPECT_FALSE(snap_target_at(h.app, kRect, h.at(0, 0, 10)));
  // No dialog open: nothing.
  h.app.dialog->feature.reset();
  h.app.selected_feature = doc::FeatureId{4};
  EXPECT_FALSE(point_pick_feature(h.app));
}

TEST(PointSnap, AClickFeedsTheHoleAndTheMarkerIsSearchedOncePerKey) {
  HoleDialog h;
  h.app.document->parts[0].features[2].suppressed = true;
  const ScreenPoint corner = h.at(0, 0, 10);
  h.app.interaction->reference_picks = {element_ref::Point{doc::point_ref::Origin{}}};
  ASSERT_TRUE(click_snap_point(h.app, kRect, {corner[0] + 2, corner[1]}));
  EXPECT_TRUE(h.app.interaction->reference_picks.empty());
  const auto& hole = std::get<doc::feature_kind::Hole>(doc::find_feature(h.app.document->parts[0], doc::FeatureId{4})->kind);
  ASSERT_EQ(hole.value.points.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<doc::point_ref::End>(hole.value.points[0]) ||
              std::holds_alternative<doc::point_ref::Start>(hole.value.points[0]));
  // Far from everything: the click is left to the others.
  EXPECT_FALSE(click_snap_point(h.app, kRect, {5, 5}));

  const ScreenPoint near{corner[0] + 2, corner[1]};
  ASSERT_TRUE(snap_hover(h.app, kRect, near));
  // The cached answer stands while the key does, even when the model under it changed.
  h.app.tree_view->bodies.insert(0);
  EXPECT_TRUE(snap_hover(h.app, kRect, near));
  EXPECT_FALSE(snap_hover(h.app, kRect, {near[0], near[1] + 0.5f}).has_value() &&
               snap_hover(h.app, kRect, {near[0], near[1] + 0.5f})->label == "Sommet");
}

// A hole refuses, with a word, a place on its own result (gone once it is rebuilt) and a point of a
// sketch made after it; a click on such a sketch point is not taken as a point on the face under it.
TEST(PointSnap, AHoleRefusesItsOwnResultAndLaterSketchPoints) {
  i18n::LanguageScope english(true);
  const auto own = [](const char* a, const char* b) {
    return doc::PointRef{doc::point_ref::Start{doc::EdgeRef{{a, b}, {}}}};
  };
  struct Case {
    doc::PointRef point;
    bool on_own;
  };
  for (const Case& c : {Case{own("F2/L2", "F4/h1e3"), true}, Case{own("F4/h0e1", "F2/L2"), true},
                        Case{own("F2/L2", "F14/h1e3"), false}, Case{own("F2/L2", "blend(F4/h0e1|F2/L3)"), true},
                        Case{doc::PointRef{doc::point_ref::FaceCenter{doc::FaceRef{"F4/h0e2", {}}}}, true},
                        Case{doc::PointRef{doc::point_ref::Origin{}}, false}})
    EXPECT_EQ(point_on_feature_result(c.point, doc::FeatureId{4}), c.on_own);

  HoleDialog h;
  const PickedElement pick = own("F2/L2", "F4/h1e3");
  ASSERT_TRUE(feed_pick_to_dialog(h.app, {&pick, 1}));
  const auto points = [&] {
    return std::get<doc::feature_kind::Hole>(doc::find_feature(h.app.document->parts[0], doc::FeatureId{4})->kind)
        .value.points;
  };
  EXPECT_TRUE(points().empty());
  ASSERT_TRUE(h.app.status.current);
  EXPECT_EQ(h.app.status.current->text, "This point lies on the hole's own result: pick a point of the model");
  EXPECT_EQ(h.app.status.current->kind, StatusKind::Warn);

  // A sketch on the top face made after the hole, its point drawn over the plate.
  doc::Document d = doc::new_document();
  d.parts[0] = plate();
  d.parts[0].features.push_back(doc::Feature{doc::FeatureId{4}, "Trou1", false, doc::feature_kind::Hole{}, std::nullopt});
  sketch::Sketch later = sketch::empty_sketch();
  sketch::add_point(later, 20, 15);
  d.parts[0].features.push_back(sketch_feature(5, later, doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  d.parts[0].next_id = 6;
  h.app = init_app_state(doc::Settings{}, std::move(d));
  h.app.viewport.camera.target = {20, 15, 5};
  h.app.selected_feature = doc::FeatureId{4};
  h.app.dialog->feature = doc::FeatureId{4};
  h.app.status.current.reset();
  EXPECT_FALSE(snap_target_at(h.app, kRect, h.at(20, 15, 10)));
  ASSERT_TRUE(click_snap_point(h.app, kRect, h.at(20, 15, 10)));
  EXPECT_TRUE(points().empty());
  ASSERT_TRUE(h.app.status.current);
  EXPECT_EQ(h.app.status.current->text, "This point comes after the hole in the history: it cannot place it");
}

}  // namespace
}  // namespace vx::app
