#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "pennox/i18n/text.hpp"
#include "tessellate/tests/screen_view_fixture.hpp"
#include "tessellate/workspace_helpers.hpp"

namespace vx::tessellate {
namespace {

using testing::flat_view;

TEST(PolylineScreenDistance, ProjectsAndMeasuresInPixels) {
  float aspect = 0;
  const ScreenView view = flat_view(100, &aspect);
  const std::vector<Point3> line{{0, 0, 0}, {1, 0, 0}};  // screen (110, 70) to (210, 70)
  const auto hit = polyline_screen_distance(7, view, 160, 80, line);
  ASSERT_TRUE(hit.has_value());
  EXPECT_FLOAT_EQ(aspect, 2.0f);
  EXPECT_EQ(hit->id, 7u);
  EXPECT_NEAR(hit->distance, 10.0, 1e-9);
  EXPECT_NEAR(polyline_screen_distance(7, view, 100, 70, line)->distance, 10.0, 1e-9);  // before the start
  // y runs downwards on screen.
  const std::vector<Point3> up{{0, 0.5, 0}, {0, 0.5, 0}};  // a single point at screen (110, 45)
  EXPECT_NEAR(polyline_screen_distance(1, view, 113, 49, up)->distance, 5.0, 1e-9);

  EXPECT_FALSE(polyline_screen_distance(1, view, 0, 0, std::vector<Point3>{{0, 0, 0}}).has_value());
  EXPECT_FALSE(polyline_screen_distance(1, view, 0, 0, {}).has_value());
  // A point with clip w of 0 is divided by 1e-6: it lands far away rather than at infinity.
  const auto behind = polyline_screen_distance(1, flat_view(100, nullptr, true), 110, 70,
                                               std::vector<Point3>{{0.5, 0, 0}, {0.5, 0, 0}});
  ASSERT_TRUE(behind.has_value());
  EXPECT_TRUE(std::isfinite(behind->distance));
  EXPECT_GT(behind->distance, 1e7);
}

TEST(SnapTargets, ClosestPointAndNearestTarget) {
  const SnapTarget segment{{{0, 0}, {10, 0}}, false, std::nullopt};
  const SnapTarget line{{{0, 0}, {1, 0}}, true, std::nullopt};
  const SnapTarget circle{{{5, 0}, {0, 5}, {-5, 0}}, false, SnapCircle{{0, 0}, 5}};
  // The feet fall on the lines through the points, as the sketch's own curves snap.
  EXPECT_EQ(snap_target_closest_point(segment, 20, 3)->point, (Point2{20, 0}));
  const SnapTarget bent{{{0, 0}, {10, 0}, {10, 10}}, false, std::nullopt};
  EXPECT_EQ(snap_target_closest_point(bent, 9, 4)->point, (Point2{10, 4}));
  EXPECT_EQ(snap_target_closest_point(SnapTarget{{{3, 4}}, false, std::nullopt}, 0, 0)->point, (Point2{3, 4}));
  EXPECT_EQ(snap_target_closest_point(line, 20, 3)->point, (Point2{20, 0}));
  const auto on_circle = snap_target_closest_point(circle, 3, 3);
  ASSERT_TRUE(on_circle.has_value());
  EXPECT_NEAR(std::hypot(on_circle->point.x, on_circle->point.y), 5.0, 1e-12);
  EXPECT_NEAR(on_circle->distance, 5.0 - std::hypot(3.0, 3.0), 1e-12);
  EXPECT_FALSE(snap_target_closest_point(SnapTarget{}, 0, 0).has_value());

  const SnapTarget a{{{0, 1}, {10, 1}}, false, std::nullopt};
  const SnapTarget b{{{0, -1}, {10, -1}}, false, std::nullopt};
  const SnapTarget far{{{0, 50}}, false, std::nullopt};
  const std::vector<IndexedSnapTarget> targets{{4, &far}, {8, &a}, {9, &b}};
  const auto tie = nearest_snap_target(targets, 5, 0, 2.0);
  ASSERT_TRUE(tie.has_value());
  EXPECT_EQ(tie->index, 8u);  // equal distances: the earlier target
  EXPECT_EQ(nearest_snap_target(targets, 5, -0.5, 2.0)->index, 9u);
  EXPECT_FALSE(nearest_snap_target(targets, 5, 0, 1.0).has_value());  // not strictly within
}

TEST(PointTransforms, RotateAndScale) {
  const double r = 90.0 * 0.017453292519943295;
  const Point2 p = rotate_about({1, 1}, {10, 0}, std::cos(r), std::sin(r), {2, 1});
  EXPECT_NEAR(p.x, 11.0, 1e-12);
  EXPECT_NEAR(p.y, 2.0, 1e-12);
  EXPECT_EQ(scale_about({1, 1}, 3.0, {2, 0}), (Point2{4, -2}));
}

TEST(SketchEdits, SplinePointsAndNewTexts) {
  sketch::Spline s1, s2;
  s1.points = {sketch::PointId{1}, sketch::PointId{2}};
  s2.points = {sketch::PointId{5}};
  const std::vector<sketch::Spline> splines{s1, s2};
  using Ids = std::vector<sketch::PointId>;
  EXPECT_FALSE(has_point_outside_splines(Ids{{2}, {5}, {1}}, splines));
  EXPECT_TRUE(has_point_outside_splines(Ids{{2}, {3}}, splines));
  EXPECT_TRUE(has_point_outside_splines(Ids{{2}}, {}));
  EXPECT_FALSE(has_point_outside_splines({}, {}));

  sketch::Sketch sketch;
  sketch.texts.emplace_back();
  EXPECT_EQ(add_text(sketch, sketch::PointId{3}, "Vx", 2.5), 1u);
  const sketch::Text& t = sketch.texts[1];
  EXPECT_EQ(t.anchor, sketch::PointId{3});
  EXPECT_EQ(t.content, "Vx");
  EXPECT_EQ(t.height, 2.5);
  EXPECT_EQ(t.align, sketch::TextAlign::Left);
  EXPECT_FALSE(t.bold || t.italic || t.path.has_value());
  EXPECT_TRUE(t.font.empty());
  EXPECT_EQ(t.spacing, 1.0);
  EXPECT_EQ(t.line_spacing, 1.6);
  EXPECT_EQ(t.angle, 0.0);
}

kernel::adapter::FaceRecord face(double area, Point3 centroid, Point3 normal = {0, 0, 1}) {
  kernel::adapter::FaceRecord f;
  f.area = area;
  f.centroid = centroid;
  f.normal = normal;
  return f;
}

TEST(FacesCentroid, AreaWeightedOverARange) {
  const std::vector<kernel::adapter::FaceRecord> faces{face(1, {0, 0, 0}), face(3, {4, 0, 0}), face(0, {9, 9, 9}),
                                                   face(0, {1, 1, 1})};
  EXPECT_EQ(faces_centroid(faces, 0, 2), (Point3{3, 0, 0}));
  EXPECT_EQ(faces_centroid(faces, 1, 3), (Point3{4, 0, 0}));
  EXPECT_FALSE(faces_centroid(faces, 2, 4).has_value());  // no area
  EXPECT_FALSE(faces_centroid(faces, 1, 1).has_value());
  EXPECT_FALSE(faces_centroid(faces, 2, 1).has_value());
  EXPECT_FALSE(faces_centroid(faces, 0, 5).has_value());
}

TEST(FaceTangentDirection, AcrossTheFaceTowardsThePoint) {
  const std::vector<kernel::adapter::FaceRecord> faces{face(1, {0, 0, 0}, {0, 0, 1})};
  const std::vector<std::string> names{"F1/start"};
  const TangentNormal none = [](const std::string&, Point3, Point3) { return std::optional<Point3>(); };
  // n x s = z x x = y, then turned towards r.
  EXPECT_EQ(face_tangent_direction(faces, names, none, {0, 5, 0}, {1, 0, 0}, 0), (Point3{0, 1, 0}));
  EXPECT_EQ(face_tangent_direction(faces, names, none, {0, -5, 0}, {1, 0, 0}, 0), (Point3{0, -1, 0}));
  EXPECT_EQ(face_tangent_direction(faces, names, none, {0, 5, 0}, {0, 0, 3}, 0), (Point3{0, 0, 0}));
  EXPECT_FALSE(face_tangent_direction(faces, names, none, {}, {1, 0, 0}, 1).has_value());
  // The tangent plane at r wins over the stored normal when the face has a name.
  std::string asked;
  const TangentNormal tilted = [&](const std::string& name, Point3, Point3) {
    asked = name;
    return std::optional<Point3>(Point3{0, 1, 0});
  };
  const auto v = face_tangent_direction(faces, names, tilted, {0, 0, -4}, {1, 0, 0}, 0);
  EXPECT_EQ(asked, "F1/start");
  EXPECT_EQ(v, (Point3{0, 0, -1}));
  EXPECT_EQ(face_tangent_direction(faces, {}, tilted, {0, 5, 0}, {1, 0, 0}, 0), (Point3{0, 1, 0}));
}

TEST(ProjectionLinks, MessageAndPointResult) {
  {
    i18n::LanguageScope english(true);
    EXPECT_EQ(projection_changed_message(), "the projection changed its kind");
  }
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(projection_changed_message(), "la projection a change de nature");
  }
  const LinkResult r = projected_point_result({1, 1, 1}, {0, 1, 0}, {0, 0, 1}, {5, 3, -2});
  EXPECT_EQ(r.points, (std::vector<Point2>{{2, -3}}));
}

}  // namespace
}  // namespace vx::tessellate
