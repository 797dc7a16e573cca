// Snapping and picking through the grid index give what the plain scans give, and the index follows
// the sketch.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "app/sketch/editor.hpp"
#include "app/sketch/select_tool.hpp"
#include "app/sketch/sketch_edits.hpp"
#include "app/sketch/sketch_view.hpp"
#include "app/sketch/snap_detail.hpp"
#include "sketch/model/model.hpp"
#include "sketch/tools/shapes.hpp"

namespace vx::app {
namespace {

using sketch::DVec2;

constexpr ViewRect kRect{0, 0, 800, 600};

// A crowded sketch of every curve kind, many of them crossing, some sharing end points.
sketch::Sketch crowded(std::mt19937& rng, int count) {
  std::uniform_real_distribution<double> at(-40.0, 40.0), size(0.5, 12.0), angle(0.0, 6.283185307179586);
  sketch::Sketch s = sketch::empty_sketch();
  const auto point = [&] { return sketch::add_point(s, at(rng), at(rng)); };
  for (int i = 0; i < count; ++i) {
    switch (i % 7) {
      case 0:
      case 1: sketch::add_line(s, point(), point()); break;
      case 2: sketch::add_circle(s, point(), size(rng)); break;
      case 3: {
        const double a = angle(rng);
        (void)sketch::add_arc(s, point(), size(rng), a, a + angle(rng) / 2.0 + 0.2);
        break;
      }
      case 4: sketch::add_spline(s, {point(), point(), point()}); break;
      case 5: {
        const DVec2 c{at(rng), at(rng)};
        (void)sketch::add_center_ellipse(s, c, {c.x + size(rng) + 1.0, c.y}, {c.x, c.y + 0.5});
        break;
      }
      default: {
        const DVec2 a{at(rng), at(rng)};
        (void)sketch::add_conic(s, a, {a.x + 10, a.y}, {a.x + 5, a.y + 6}, 0.5);
        break;
      }
    }
    // Now and then a line from an existing end, so that points coincide and midpoints gather.
    if (i % 5 == 0 && s.points.size() > 4) sketch::add_line(s, sketch::PointId{s.points.size() - 1}, point());
  }
  return s;
}

TEST(SketchSnapIndex, GivesThePlainScansAnswers) {
  std::mt19937 rng(62);
  for (const float zoom : {3.0f, 7.0f, 20.0f}) {
    SketchEditor e;
    load_sketch(e, crowded(rng, 90));
    ASSERT_TRUE(prepare_sketch_view(e, xy_plane_frame, kRect));
    e.pixels_per_unit = zoom;
    std::uniform_real_distribution<double> near(-1.5, 1.5), anywhere(-50.0, 50.0);
    std::uniform_int_distribution<std::size_t> which(0, e.sketch.points.size() - 1);
    std::size_t snapped = 0, crossings = 0;
    for (int probe = 0; probe < 500; ++probe) {
      // Half the probes next to the sketch's points, the others anywhere.
      DVec2 p{anywhere(rng), anywhere(rng)};
      if (probe % 2 == 0) {
        const DVec2 q = e.sketch.points[which(rng)].pos;
        p = {q.x + near(rng), q.y + near(rng)};
      }
      e.touch_seen = probe % 3 == 0;
      const bool ctrl = probe % 11 == 0;
      const SnapResult fast = snap_sketch_point(e, p.x, p.y, ctrl);
      const SnapResult plain = snap_sketch_point_scan(e, p.x, p.y, ctrl);
      ASSERT_EQ(fast, plain) << "zoom " << zoom << " at " << p.x << ", " << p.y;
      ASSERT_EQ(pick_sketch_item(e, p.x, p.y), pick_sketch_item_scan(e, p.x, p.y)) << p.x << ", " << p.y;
      snapped += plain.kind != SnapKind::None;
      crossings += plain.kind == SnapKind::Intersection;
    }
    EXPECT_GT(snapped, 150u);  // the probes met the geometry
    EXPECT_GT(crossings, 3u);
  }
}

TEST(SketchSnapIndex, FollowsTheSketchThroughDragsUndoAndNewPoints) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto p = sketch::add_point(s, 10, 10);
  SketchEditor e;
  load_sketch(e, std::move(s));
  ASSERT_TRUE(prepare_sketch_view(e, xy_plane_frame, kRect));
  e.pixels_per_unit = 7.0f;
  EXPECT_EQ(snap_sketch_point(e, 10.1, 10.1, false).kind, SnapKind::Point);

  begin_point_drag(e, {p}, {10, 10});
  update_drag(e, {30, 10});
  EXPECT_EQ(snap_sketch_point(e, 30.1, 10, false).first, (SnapCurve{0, p.index}));
  EXPECT_NE(snap_sketch_point(e, 10.1, 10.1, false).kind, SnapKind::Point);
  end_drag(e);
  ASSERT_TRUE(sketch_undo(e));
  EXPECT_EQ(snap_sketch_point(e, 10.1, 10.1, false).kind, SnapKind::Point);

  // A point added outside the commit path is seen through the list sizes.
  const auto q = sketch::add_point(e.sketch, -20, 5);
  EXPECT_EQ(snap_sketch_point(e, -20, 5.1, false).first, (SnapCurve{0, q.index}));
}

// Zoomed in on a large circle's rim, what is drawn, picked, outlined and snapped to is one fine
// polyline within the editor's sampling tolerance of the curve inside the visible box; a click between
// two chord ends still lands on the circle, which the fixed 256 chords missed by far more than the
// tolerance. Outside the box the polyline keeps its few uniform points.
TEST(SketchSnapIndex, CurvesAreSampledFinelyInsideTheVisibleBox) {
  sketch::Sketch s = sketch::empty_sketch();
  const sketch::CircleId circle = sketch::add_circle(s, sketch::add_point(s, 0, 0), 100.0);
  SketchEditor e;
  load_sketch(e, std::move(s));
  ASSERT_TRUE(prepare_sketch_view(e, xy_plane_frame, kRect));
  e.pixels_per_unit = 200.0f;
  e.sampling.tolerance = 0.2 / 200.0;
  e.sampling.box_valid = true;
  e.sampling.box_min = {98.0, -2.0};
  e.sampling.box_max = {102.0, 2.0};
  const std::vector<DVec2> line = fine_curve_polyline(e, SketchItemKind::Circle, circle.index);
  ASSERT_GT(line.size(), 17u);
  double worst = 0.0;
  std::size_t inside = 0;
  for (std::size_t k = 0; k + 1 < line.size(); ++k) {
    const DVec2 m{(line[k].x + line[k + 1].x) / 2, (line[k].y + line[k + 1].y) / 2};
    if (m.x < 99.0 || std::abs(m.y) > 1.0) continue;
    ++inside;
    worst = std::max(worst, 100.0 - std::hypot(m.x, m.y));
  }
  EXPECT_GE(inside, 2u);
  EXPECT_LE(worst, e.sampling.tolerance * 1.0001);
  EXPECT_LT(line.size(), 2000u);  // refined where it is seen only
  // One polyline for the outline and the snap; the on-curve snap lies on the circle.
  EXPECT_EQ(item_outline(e, SketchItemKind::Circle, circle.index), line);
  const auto shape = snap_shape(e, 2, circle.index);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->points, line);
  const SnapResult on = snap_sketch_point(e, 100.0 * std::cos(0.004), 100.0 * std::sin(0.004) - 0.01, false);
  EXPECT_EQ(on.kind, SnapKind::OnCurve);
  EXPECT_NEAR(std::hypot(on.at.x, on.at.y), 100.0, 1e-9);
  // A spline: its snap polyline and outline are the drawn one.
  sketch::Sketch t = sketch::empty_sketch();
  const sketch::SplineId spline = sketch::add_spline(
      t, {sketch::add_point(t, 90, -20), sketch::add_point(t, 100, 0), sketch::add_point(t, 90, 20)});
  load_sketch(e, std::move(t));
  const std::vector<DVec2> curve = fine_curve_polyline(e, SketchItemKind::Spline, spline.index);
  const auto spline_shape = snap_shape(e, 4, spline.index);
  ASSERT_TRUE(spline_shape);
  EXPECT_EQ(spline_shape->points, curve);
  EXPECT_EQ(item_outline(e, SketchItemKind::Spline, spline.index), curve);
}

}  // namespace
}  // namespace vx::app
