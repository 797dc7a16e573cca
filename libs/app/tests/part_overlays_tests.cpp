#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/interaction/part_overlays.hpp"
#include "app/interaction/reference_overlay.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/made/hole_geometry.hpp"
#include "features/tests/fixtures.hpp"
#include "render/projection.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

double dot3(const CirclePoint& a, const CirclePoint& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
CirclePoint minus(const CirclePoint& a, const CirclePoint& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Every point at the radius from the centre, across the axis, the circle closed: also for an axis along X,
// whose in-plane directions cannot be built from X.
TEST(ThreadCircles, ClosedCirclesAcrossTheAxis) {
  struct Case {
    CirclePoint centre, axis;
    double radius;
  };
  for (const Case& c : {Case{{1, 2, 3}, {0, 0, 5}, 3}, Case{{0, 0, 0}, {-2, 0, 0}, 1.5},
                        Case{{5, 0, 0}, {1, 0.2, 0}, 2}, Case{{0, 0, 0}, {1, 1, 1}, 0.5}}) {
    SCOPED_TRACE(c.axis[0]);
    const ThreadCircle circle = thread_circle(c.centre, c.axis, c.radius);
    const double along = std::sqrt(dot3(c.axis, c.axis));
    for (const CirclePoint& p : circle) {
      const CirclePoint d = minus(p, c.centre);
      EXPECT_NEAR(std::sqrt(dot3(d, d)), c.radius, 1e-9);
      EXPECT_NEAR(dot3(d, c.axis) / along, 0.0, 1e-9);
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(circle.front()[k], circle.back()[k], 1e-9);
    // A quarter of the way round is a quarter turn: the segments are 5 degrees each.
    const CirclePoint a = minus(circle[0], c.centre), b = minus(circle[18], c.centre);
    EXPECT_NEAR(dot3(a, b), 0.0, 1e-9);
  }
}

// A plate with one tapped M6 hole whose thread is drawn, not cut.
doc::Part tapped_plate() {
  doc::Part part = plate();
  sketch::Sketch points = sketch::empty_sketch();
  sketch::add_point(points, 20, 15);
  part.features.push_back(sketch_feature(3, points, doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  doc::HoleFeature hole;
  hole.sketch = doc::FeatureId{3};
  hole.through = true;
  hole.standard = doc::HoleStandard{doc::HoleFit::Tapped, 6, 1, false};
  part.features.push_back(doc::Feature{doc::FeatureId{4}, "Hole", false, doc::feature_kind::Hole{hole}, std::nullopt});
  part.next_id = 5;
  return part;
}

TEST(ThreadCircles, EachDrawnThreadGivesItsTwoEndsUnlessHidden) {
  doc::Document d = doc::new_document();
  d.parts[0] = tapped_plate();
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  ASSERT_TRUE(app.evaluation);
  const auto threads = features::cosmetic_threads(app.document->parts[0], *app.evaluation);
  ASSERT_EQ(threads.size(), 1u);
  const std::vector<ThreadCircle> circles = cosmetic_thread_circles(app);
  ASSERT_EQ(circles.size(), 2u);
  const features::CosmeticThread& t = threads[0];
  const CirclePoint ends[] = {{t.start.x, t.start.y, t.start.z}, {t.end.x, t.end.y, t.end.z}};
  for (int e = 0; e < 2; ++e) {
    const CirclePoint d0 = minus(circles[e][0], ends[e]);
    EXPECT_NEAR(std::sqrt(dot3(d0, d0)), 3.0, 1e-9);  // the M6's radius
  }
  // The hole hidden in the tree: no circles; shown again: back.
  app.tree_view->toggled.insert({0, 4});
  EXPECT_TRUE(cosmetic_thread_circles(app).empty());
  app.tree_view->toggled.clear();
  EXPECT_EQ(cosmetic_thread_circles(app).size(), 2u);
  // A plate without threads, and no evaluation at all.
  app.document->parts[0] = plate();
  app.evaluation = std::make_shared<const features::PartEvaluation>();
  EXPECT_TRUE(cosmetic_thread_circles(app).empty());
  app.evaluation.reset();
  EXPECT_TRUE(cosmetic_thread_circles(app).empty());
}

// The origin axis lights only while a coordinate system's dialog takes picks, and only inside the view.
TEST(OriginAxisHighlight, OnlyForAnOpenCoordinateSystemDialog) {
  namespace dc = doc::construction;
  doc::Document d = doc::new_document();
  d.parts[0] = part_of({
      doc::Feature{
          doc::FeatureId{1}, "Repere1", false,
          doc::feature_kind::Construction{dc::CoordinateSystem{doc::point_ref::Origin{}, {}, {}, {}, {}, {}, {}}},
          std::nullopt},
      doc::Feature{doc::FeatureId{2}, "Plan1", false,
                   doc::feature_kind::Construction{dc::OffsetPlane{doc::plane_ref::Base{doc::BasePlane::XZ}, 5}},
                   std::nullopt},
  });
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  app.viewport.camera.target = {0, 0, 0};
  app.viewport.camera.yaw = -std::numbers::pi_v<float> / 2;
  app.viewport.camera.pitch = 0;
  app.viewport.camera.orthographic = true;
  const render::ScreenRect view{0, 0, 800, 600};
  const render::Point2f on = *render::visible_point(app.viewport.camera, view, {9, 0, 0});
  const ScreenPoint x_axis{on[0], on[1] + 3};
  // No dialog: nothing lit, though the axis is under the pointer.
  app.selected_feature = doc::FeatureId{1};
  EXPECT_EQ(highlighted_origin_axis(app, view, x_axis, true), kNoOriginAxis);
  app.dialog->feature = doc::FeatureId{1};
  EXPECT_EQ(highlighted_origin_axis(app, view, x_axis, true), 0);
  // Outside the view, or the origin's axes hidden in the tree.
  EXPECT_EQ(highlighted_origin_axis(app, {0, 0, on[0] - 1, 600}, x_axis, true), kNoOriginAxis);
  EXPECT_EQ(highlighted_origin_axis(app, view, x_axis, false), kNoOriginAxis);
  // An offset plane's dialog takes picks too, but lights no origin axis.
  app.selected_feature = doc::FeatureId{2};
  app.dialog->feature = doc::FeatureId{2};
  EXPECT_EQ(highlighted_origin_axis(app, view, x_axis, true), kNoOriginAxis);
}

// The reference under the pointer is looked for once the camera has stood still for a frame, then kept while
// nothing of its key changes; the marks are the picked references and the hovered one.
TEST(ReferenceOverlay, TheHoverWaitsForAStillCameraAndTheMarksFollowThePicks) {
  doc::Document d = doc::new_document();
  d.parts[0] = plate();
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  const render::ScreenRect view{0, 0, 800, 600};
  const auto vertices = model_vertex_points(app);
  ASSERT_FALSE(vertices->empty());
  const ModelVertex& v = vertices->front();
  const auto at = render::visible_point(app.viewport.camera, view,
                                        {float(v.position[0]), float(v.position[1]), float(v.position[2])});
  ASSERT_TRUE(at);
  const ScreenPoint near{(*at)[0] + 3, (*at)[1]};
  const ElementRef vertex = element_ref::Point{v.point};
  EXPECT_FALSE(hovered_reference(app, view, near));  // the first frame of this camera
  EXPECT_EQ(hovered_reference(app, view, near), vertex);
  EXPECT_EQ(hovered_reference(app, view, near), vertex);  // kept
  EXPECT_FALSE(hovered_reference(app, view, std::nullopt));
  EXPECT_FALSE(hovered_reference(app, view, ScreenPoint{(*at)[0] + 30, (*at)[1] + 30}));
  // Orbiting: nothing hovered in the frame the camera moved.
  app.viewport.camera.yaw += 0.01f;
  EXPECT_FALSE(hovered_reference(app, view, near));
  app.viewport.camera.yaw -= 0.01f;

  EXPECT_TRUE(reference_marks(app, view, std::nullopt).empty());
  const auto hovered = reference_marks(app, view, vertex);
  ASSERT_EQ(hovered.size(), 1u);
  EXPECT_FALSE(hovered[0].picked);
  ASSERT_EQ(hovered[0].polyline.size(), 1u);
  EXPECT_NEAR(hovered[0].polyline[0][0], (*at)[0], 1e-3);
  app.interaction->reference_picks = {vertex};
  const auto picked = reference_marks(app, view, std::nullopt);
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_TRUE(picked[0].picked);
}

}  // namespace
}  // namespace vx::app
