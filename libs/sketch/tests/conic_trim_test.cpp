#include "sketch/edit/conic_trim.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "sketch/geometry/conic.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

using namespace kind;

// A parabola from (0, 0) over apex (5, 5) to (10, 0): x = 10 t, y = 10 t (1 - t).
struct Fixture {
  Sketch s = empty_sketch();
  ConicId k{0};
  PointId start, end;
  Fixture() {
    start = add_point(s, 0, 0);
    end = add_point(s, 10, 0);
    s.conics.push_back(Conic{start, end, add_point(s, 5, 5), 0.5, true});
  }
  LineId vertical(double x) { return add_line(s, add_point(s, x, -5), add_point(s, x, 10)); }
  DVec2 at(double t) const { return conic_point(conic_geometry(s, k), t); }
};

TEST(ConicTrim, NothingCutsReturnsNone) {
  Fixture f;
  f.vertical(20);
  f.vertical(10);  // through the end point only
  const Sketch before = f.s;
  EXPECT_FALSE(trim_conic(f.s, f.k, 5, 2));
  EXPECT_FALSE(try_trim_conic(f.s, f.k, 5, 2));
  EXPECT_FALSE(trim_conic(f.s, ConicId{3}, 5, 2));
  EXPECT_EQ(f.s, before);
}

TEST(ConicTrim, ShortenAtEitherEnd) {
  for (bool pick_start : {true, false}) {
    Fixture f;
    const LineId l = f.vertical(3);
    const std::size_t count = f.s.constraints.size();
    const DVec2 pick = f.at(pick_start ? 0.1 : 0.8);
    const auto map = trim_conic(f.s, f.k, pick.x, pick.y);
    ASSERT_TRUE(map) << pick_start;
    EXPECT_EQ(map->size(), count + 1);  // the new end's PointOnLine
    const Conic& c = f.s.conics[0];
    EXPECT_TRUE(c.construction);
    const PointId moved = pick_start ? c.start : c.end;
    EXPECT_NEAR(f.s.points[moved.index].pos.x, 3.0, 1e-9);
    EXPECT_EQ(f.s.constraints.back(), (Constraint{PointOnLine{moved, l}}));
    // The kept side keeps its point; the cut-away end point, used by nothing, is gone, which moves
    // the later points down by one.
    const DVec2 kept_end = f.s.points[(pick_start ? c.end : c.start).index].pos;
    EXPECT_EQ(kept_end, (pick_start ? DVec2{10, 0} : DVec2{0, 0}));
    EXPECT_EQ(f.s.points.size(), 3u + 5u);  // 3 conic points + 2 line points - old end + new end
    const DVec2 kept = conic_point(conic_geometry(f.s, f.k), 0.5);
    EXPECT_EQ(pick_start, kept.x > 3.0);
  }
}

TEST(ConicTrim, SplitAroundThePickedPiece) {
  Fixture f;
  f.vertical(3);
  const LineId l2 = f.vertical(7);
  const DVec2 near_end = f.at(0.9), middle = f.at(0.5);
  const PointId pe = add_point(f.s, near_end.x, near_end.y), pm = add_point(f.s, middle.x, middle.y);
  f.s.constraints.push_back(PointOnConic{pe, f.k});
  f.s.constraints.push_back(PointOnConic{pm, f.k});
  const std::size_t count = f.s.constraints.size();
  const auto map = trim_conic(f.s, f.k, middle.x, middle.y + 0.01);
  ASSERT_TRUE(map);
  ASSERT_EQ(f.s.conics.size(), 2u);
  const Conic& second = f.s.conics[1];
  EXPECT_EQ(second.end, f.end);
  EXPECT_TRUE(second.construction);
  EXPECT_NEAR(f.s.points[second.start.index].pos.x, 7.0, 1e-9);
  EXPECT_NEAR(f.s.points[f.s.conics[0].end.index].pos.x, 3.0, 1e-9);
  ASSERT_EQ(map->size(), count + 2);
  EXPECT_EQ((*map)[count - 1], std::nullopt);  // the middle one
  ASSERT_TRUE((*map)[count - 2]);
  EXPECT_EQ(f.s.constraints[*(*map)[count - 2]], (Constraint{PointOnConic{pe, ConicId{1}}}));
  EXPECT_EQ(f.s.constraints.back(), (Constraint{PointOnLine{second.start, l2}}));
  // Both pieces trace the original curve.
  for (ConicId id : {ConicId{0}, ConicId{1}})
    for (double t : {0.0, 0.5, 1.0}) {
      const DVec2 p = conic_point(conic_geometry(f.s, id), t);
      EXPECT_NEAR(p.y, p.x * (10 - p.x) / 10, 1e-9);
    }
}

TEST(ConicTrim, CutsAtLineEndsAndFreePoints) {
  Fixture f;
  const DVec2 q = f.at(0.4);
  const PointId tip = add_point(f.s, q.x, q.y);
  add_line(f.s, add_point(f.s, q.x, -5), tip);  // ends on the conic
  const DVec2 r = f.at(0.6);
  add_point(f.s, r.x, r.y);  // a free point on the conic never cuts
  const DVec2 pick = f.at(0.9);
  ASSERT_TRUE(trim_conic(f.s, f.k, pick.x, pick.y));
  // The old end point (index 4) is deleted, so the line's end point moves down by one.
  const PointId tip_now{tip.index - 1};
  EXPECT_EQ(f.s.points[tip_now.index].pos, q);
  EXPECT_EQ(f.s.constraints.back(), (Constraint{Coincident{f.s.conics[0].end, tip_now}}));
  EXPECT_NEAR(f.s.points[f.s.conics[0].end.index].pos.x, q.x, 1e-9);
}

}  // namespace
}  // namespace vx::sketch
