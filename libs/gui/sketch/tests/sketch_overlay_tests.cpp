// The part view's sketch overlay: which points get a dot, the three looks, and the per-sketch mesh that a
// still view reuses and that a camera move, a selection or a deletion renews or drops.
#include "gui/sketch/sketch_overlay.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/interaction/interaction_state.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/sketch3d_edit.hpp"
#include "features/evaluate.hpp"
#include "features/space_curves.hpp"
#include "render/projection.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/theme/theme.hpp"
#include "render/camera_ops.hpp"
#include "sketch/model/model.hpp"

namespace vx::gui::sketch {
namespace {

namespace sk = vx::sketch;

bool has(const std::vector<sk::DVec2>& list, sk::DVec2 p) {
  return std::ranges::any_of(list, [&](sk::DVec2 q) { return q.x == p.x && q.y == p.y; });
}

TEST(SketchMarkers, DotsForSolidAndLonePointsOnly) {
  sk::Sketch s = sk::empty_sketch();
  const auto point = [&](double x, double y) { return sk::add_point(s, x, y); };
  const sk::PointId shared = point(1, 1), only_construction = point(2, 2);
  point(3, 3);  // used by nothing: a dot
  const sk::PointId far = point(4, 4);
  sk::add_line(s, shared, far);  // solid: both ends get a dot
  s.lines[sk::add_line(s, shared, only_construction).index].construction = true;  // its far end gets none
  const sk::PointId control_a = point(5, 5), control_b = point(6, 6);
  sk::Spline control;
  control.points = {control_a, control_b};
  control.control = true;
  s.splines.push_back(control);
  const sk::PointId apex = point(7, 7), c0 = point(8, 8), c1 = point(9, 9);
  sk::Conic conic;
  conic.start = c0;
  conic.end = c1;
  conic.apex = apex;
  s.conics.push_back(conic);
  const auto dots = sketch_marker_points(s);
  struct Case {
    sk::DVec2 at;
    bool dotted;
  };
  const Case cases[] = {{{1, 1}, true},  {{2, 2}, false}, {{3, 3}, true},  {{4, 4}, true}, {{5, 5}, false},
                        {{6, 6}, false}, {{7, 7}, false}, {{8, 8}, true}, {{9, 9}, true}};
  for (const Case& c : cases) EXPECT_EQ(has(dots, c.at), c.dotted) << c.at.x;
  // The axes' far ends never; the origin only as a point nothing solid uses, which it is not here.
  for (const sk::LineId axis : {s.axes.first, s.axes.second})
    EXPECT_FALSE(has(dots, s.points[s.lines[axis.index].b.index].pos));
}

TEST(SketchMarkers, Looks) {
  theme::PALETTE_INDEX = 0;
  EXPECT_EQ(overlay_style(true, true), (OverlayStyle{{240, 140, 32, 255}, 2.4f}));
  const OverlayStyle hovered = overlay_style(false, true);
  EXPECT_EQ(hovered.colour.r, 168);
  EXPECT_EQ(hovered.colour.g, 98);
  EXPECT_NEAR(hovered.colour.a, 179, 1);
  EXPECT_EQ(hovered.width, 2.4f);
  EXPECT_EQ(overlay_style(false, false), (OverlayStyle{pennox::Color::hex(0x3B62C4FF), 1.4f}));
}

// A 3D sketch in the part view: a dot at each point that a drawn curve uses or no curve does, none at the
// points of a construction curve alone; orange when highlighted.
TEST(SketchMarkers, A3dSketchsPointsGetDots) {
  doc::Sketch3dFeature stored;
  doc::add_point3d(stored, {0, 0, 0});
  doc::add_point3d(stored, {30, 0, 0});
  doc::add_curve3d(stored, doc::Curve3dKind::Line, {0, 1});
  doc::add_point3d(stored, {0, 20, 0});  // used by nothing
  doc::add_point3d(stored, {10, 10, 0});
  doc::add_point3d(stored, {20, 10, 0});
  stored.curves[doc::add_curve3d(stored, doc::Curve3dKind::Line, {3, 4})].construction = true;
  doc::Document d = doc::new_document();
  d.parts[0].features = {doc::Feature{doc::FeatureId{1}, "Sketch3D1", false, doc::feature_kind::Sketch3d{stored}, std::nullopt}};
  d.parts[0].next_id = 2;
  const app::AppState app = app::init_app_state(doc::Settings{}, std::move(d));
  ASSERT_TRUE(app.evaluation);
  const auto solved = app.evaluation->sketches3d.find(doc::FeatureId{1});
  ASSERT_TRUE(solved != app.evaluation->sketches3d.end() && solved->second);
  render::OrbitCamera camera;
  camera.target = {10, 10, 0};
  camera.distance = 120.0f;
  const pennox::Rect rect{0, 0, 800, 600};
  for (const bool highlighted : {false, true}) {
    std::vector<std::array<float, 2>> dots;
    for (const SketchShape& shape : plain_sketch3d_shapes(stored, *solved->second, camera, rect, highlighted).list)
      if (shape.kind == ShapeKind::Disc && shape.radius == 2.5f) {
        dots.push_back({shape.points[0].x, shape.points[0].y});
        EXPECT_EQ(shape.color, overlay_style(highlighted, false).colour);
      }
    ASSERT_EQ(dots.size(), 3u) << highlighted;
    for (std::size_t i = 0; i < 3; ++i) {
      const auto& q = stored.points[i].position;
      const render::Point2f at = render::project_point(camera, {0, 0, 800, 600}, {float(q[0]), float(q[1]), float(q[2])});
      EXPECT_NEAR(dots[i][0], at[0], 1e-3) << i;
      EXPECT_NEAR(dots[i][1], at[1], 1e-3) << i;
    }
  }
}

// A plate (its sketch used by the extrusion, hidden) and a free circle sketch on its top.
struct Overlay : ::testing::Test {
  void SetUp() override {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    doc::Document d = doc::new_document();
    d.parts[0] = features::testing::plate();
    d.parts[0].features.push_back(features::testing::sketch_feature(3, features::testing::circle(20, 15, 10),
                                                                    doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
    d.parts[0].next_id = 4;
    app = app::init_app_state(doc::Settings{}, std::move(d));
    app.viewport.camera.target = {20, 15, 5};
  }
  OverlayCacheCounts frame() {
    OverlayCacheCounts counts;
    h.frame([&](pennox::Ui& root) {
      draw_sketch_overlays(app, root, {0, 0, 800, 600});
      counts = overlay_cache_counts(root);
    });
    return counts;
  }
  pennox::Harness h{{800.0f, 600.0f}};
  app::AppState app;
};

TEST_F(Overlay, AStillViewReusesItsMeshAndAnyChangeRenewsIt) {
  ASSERT_TRUE(app.evaluation);
  OverlayCacheCounts c = frame();
  EXPECT_EQ(c.entries, 1u);  // the circle; the plate's sketch is hidden under its extrusion
  EXPECT_EQ(c.built, 1u);
  EXPECT_EQ(frame().built, 0u);
  render::camera_orbit(app.viewport.camera, 0.1f, 0.0f, 0.0f);
  EXPECT_EQ(frame().built, 1u);
  EXPECT_EQ(frame().built, 0u);
  // The view's hover on the circle sketch draws it in the hover style.
  app.interaction->hover_target = app::hover_target::Sketch{doc::FeatureId{3}};
  EXPECT_EQ(frame().built, 1u);
  app.interaction->hover_target = {};
  EXPECT_EQ(frame().built, 1u);
  // Selecting the profile sketch shows it too.
  app.selected_feature = doc::FeatureId{1};
  c = frame();
  EXPECT_EQ(c.entries, 2u);
  EXPECT_EQ(c.built, 1u);
  // The circle sketch deleted: its entry goes.
  app.document->parts[0].features.pop_back();
  EXPECT_EQ(frame().entries, 1u);
}

TEST_F(Overlay, NothingBeforeTheFirstEvaluationNorPastTheRollbackMarker) {
  app.rollback_marker = {true, 2};  // the circle sketch is the third feature
  EXPECT_EQ(frame().entries, 0u);
  app.rollback_marker = {};
  app.evaluation.reset();
  EXPECT_EQ(frame().entries, 0u);
}

}  // namespace
}  // namespace vx::gui::sketch
