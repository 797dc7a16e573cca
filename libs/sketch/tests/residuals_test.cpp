/*
 * Checks the residuals the solver drives to zero, the values measured from geometry, and the
 * search for the nearest polyline segment. The residual tests follow one path: build a sketch,
 * derive a variable layout from it, read the starting vector through that layout, then evaluate a
 * constraint against both. Layout and vector belong to the sketch as it stood, so they are rebuilt
 * once entities are added. Expected numbers are worked out by hand from simple coordinates, while
 * the segment search is compared with a plain scan.
 */
#include "sketch/solve/residuals.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

using namespace kind;
constexpr double pi = std::numbers::pi;

// One sketch holding a piece of every entity kind, with round numbers.
struct Worked {
  Sketch s = empty_sketch();
  PointId p3, p4, p5, p6, p8, p10, p11, p13, p20, p21, p22;
  LineId L2, L3, L4, L5;
  CircleId c0, c1;
  ArcId a0;
  EllipseId e0;
  ConicId k0;
  SplineId s0;

  Worked() {
    p3 = add_point(s, 1, 1);
    p4 = add_point(s, 4, 5);
    p5 = add_point(s, 4, 1);
    p6 = add_point(s, 1, 5);
    L2 = add_line(s, p3, p4);  // d = (3, 4), length 5
    L3 = add_line(s, p3, p5);  // d = (3, 0)
    L4 = add_line(s, p3, p6);  // d = (0, 4)
    L5 = add_line(s, p5, p4);  // d = (0, 4) from (4, 1)
    c0 = add_circle(s, add_point(s, 10, 0), 2);
    p8 = add_point(s, 14, 0);
    // The centres are 4 apart and the radii add up to 4, so external tangency gives 0, while
    // internal tangency, which compares with the difference of the radii, gives 4.
    c1 = add_circle(s, p8, 2);  // touches c0 from outside
    auto [a, ps, pe] = add_arc(s, s.origin, 2, 0, pi / 2);
    a0 = a;
    p10 = ps;  // (2, 0)
    p11 = pe;  // (0, 2)
    PointId ec = add_point(s, 20, 0);
    p13 = add_point(s, 23, 0);
    // The major radius is not stored as a number: it is the distance from the centre to p13, 23 -
    // 20 = 3. The minor radius is the 1.0.
    s.ellipses.push_back(Ellipse{ec, p13, 1.0, false, std::nullopt});
    e0 = EllipseId(0);
    PointId ks = add_point(s, 0, 10), ka = add_point(s, 5, 15), ke = add_point(s, 10, 10);
    // The end comes before the control point in Conic. With 0.5 the curve peaks halfway between
    // the chord's middle (5, 10) and the control point (5, 15), which is p22 at (5, 12.5).
    s.conics.push_back(Conic{ks, ke, ka, 0.5, false});
    k0 = ConicId(0);
    // Three points on y = 20 make the spline straight, so its tangent is horizontal throughout and
    // p20 lies exactly 3 above it.
    s0 = add_spline(s, {add_point(s, 0, 20), add_point(s, 5, 20), add_point(s, 10, 20)});
    p20 = add_point(s, 5, 23);
    p21 = add_point(s, 20, 2);
    p22 = add_point(s, 5, 12.5);
  }
};

struct Row {
  Constraint c;
  // One value per equation, in the order the evaluator writes them.
  std::vector<double> expected;
};

TEST(Residuals, EveryKindOnAWorkedExample) {
  Worked w;
  const double r2 = std::sqrt(2.0);
  // Mostly unsatisfied on purpose, so that sign and scale show. PointOnLine and Parallel are plain
  // cross products: (3, 4) x (3, 0) = 3 * 0 - 4 * 3 = -12. PointLineDistance divides by the
  // length: 12 / 5 - 1 = 1.4. PerpendicularPoints divides by the line's length alone: (3, 0) . (3,
  // 4) / 5 = 1.8. Symmetric first tests the middle (2.5, 3) against the line, giving 0, then takes
  // (-3, 4) . (3, 4) = 7. LinearDiameter doubles the distance: 2 * 4 - 1 = 7.
  std::vector<Row> rows = {
      {Coincident{w.p3, w.p4}, {-3, -4}},
      {Horizontal{w.L2}, {4}},
      {Vertical{w.L2}, {3}},
      {HorizontalPoints{w.p3, w.p4}, {-4}},
      {VerticalPoints{w.p3, w.p4}, {-3}},
      {Length{w.L2, 4}, {1}},
      {Distance{w.p3, w.p4, 4}, {1}},
      {HorizontalDistance{w.p3, w.p4, 5}, {-2}},
      {VerticalDistance{w.p3, w.p4, 1}, {3}},
      {Radius{w.c0, 1.5}, {0.5}},
      {Diameter{w.c0, 3}, {1}},
      {ArcRadius{w.a0, 1}, {1}},
      {PointOnLine{w.p5, w.L2}, {-12}},
      {Parallel{w.L2, w.L3}, {-12}},
      {Perpendicular{w.L2, w.L3}, {9}},
      {EqualLength{w.L2, w.L3}, {2}},
      {EqualRadius{w.c0, w.c1}, {0}},
      {Angle{w.L3, w.L2, 0}, {std::atan2(4.0, 3.0)}},
      {PointOnCircle{w.p8, w.c0}, {2}},
      {PointLineDistance{w.p5, w.L2, 1}, {1.4}},
      {LineLineDistance{w.L4, w.L5, 1}, {2}},
      {ConcentricPointCircle{w.p3, w.c0}, {-9, 1}},
      {ConcentricCircles{w.c0, w.c1}, {-4, 0}},
      {Tangent{w.c0, w.L3}, {-1}},
      {Collinear{w.L3, w.L5}, {12, 0}},
      {Midpoint{w.p5, w.L2}, {1.5, -2}},
      {Symmetric{w.p5, w.p6, w.L2}, {0, 7}},
      {TangentCircles{w.c0, w.c1}, {0}},
      {PointOnArc{w.p3, w.a0}, {r2 - 2}},
      {PointOnSpline{w.p20, w.s0}, {3}},
      {ArcEndpoint{w.p10, w.a0, ArcEnd::End}, {2, -2}},
      {ArcTangent{w.a0, ArcEnd::End, w.L4}, {1}},
      {TangentRounds{w.c0, w.c1, true}, {4}},
      {TangentRoundLine{w.a0, w.L5}, {2}},
      {EqualRounds{w.c0, w.a0}, {0}},
      {ConcentricRounds{w.a0, w.c0}, {-10, 0}},
      {MidpointArc{w.p3, w.a0}, {1 - r2, 1 - r2}},
      {PointOnEllipse{w.p21, w.e0}, {2}},
      {EllipseMajor{w.e0, 2}, {1}},
      {EllipseMinor{w.e0, 0.5}, {0.5}},
      {EqualEllipses{w.e0, w.e0}, {0, 0}},
      {LinearDiameter{w.L3, w.p4, 1}, {7}},
      {RadiusOffset{w.c0, w.a0, 0.5}, {-0.5}},
      {Rotated{w.p10, w.p11, w.s.origin, 0}, {-2, 2}},
      {Translated{w.p3, w.p4, 1, 1}, {2, 3}},
      {PerpendicularPoints{w.p3, w.p5, w.L2}, {1.8}},
      {SplineTangent{w.s0, ArcEnd::Start, w.L4}, {1}},
      {SplineTangentRound{w.s0, ArcEnd::End, w.c0}, {0}},
      {PointOnConic{w.p22, w.k0}, {0}},
      {ArcRotated{w.a0, w.a0, 0.5}, {-0.5, -0.5}},
      {ArcMirrored{w.a0, w.a0, w.L4}, {-pi / 2, -pi / 2}},
      {MinorEqual{w.e0, w.e0}, {0}},
      {TangentAt{w.p3, w.c0, w.c1}, {4 / std::sqrt(82.0 * 170.0)}},
      {TangentEllipseAt{w.p13, w.c0, w.e0}, {0}},
      {TangentSplineAt{w.p20, w.c0, w.s0}, {-5 / std::sqrt(554.0)}},
      {SplineJoin{w.s0, ArcEnd::End, w.L4, false}, {1}},
  };
  // A new constraint kind without a row here fails the test.
  ASSERT_EQ(rows.size(), constraint_kind_count);
  VariableLayout layout = build_variable_layout(w.s);
  std::vector<double> x = initial_point(w.s, layout);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(constraint_kind_name(rows[i].c));
    // Rows must follow the order of the alternatives in Constraint, so a kind inserted in the
    // middle needs its row at the same place.
    EXPECT_EQ(rows[i].c.index(), i);
    std::vector<double> r;
    constraint_residuals(w.s, layout, rows[i].c, x, r);
    ASSERT_EQ(r.size(), equation_count(rows[i].c));
    ASSERT_EQ(r.size(), rows[i].expected.size());
    // Two less obvious rows: ArcMirrored about a vertical line maps an angle t to pi - t and swaps
    // the ends, so the arc 0 to pi/2 becomes pi/2 to pi and both differences are -pi/2. TangentAt
    // crosses the unit vectors from the two centres to p3: (-9, 1) x (-13, 1) = -9 + 13 = 4, over
    // the lengths sqrt(82) and sqrt(170).
    for (std::size_t k = 0; k < r.size(); ++k) EXPECT_NEAR(r[k], rows[i].expected[k], 1e-9);
  }
}

TEST(Residuals, SplineJoinCurvatureAndDegenerateSpline) {
  Worked w;
  VariableLayout layout = build_variable_layout(w.s);
  std::vector<double> x = initial_point(w.s, layout), r;
  // A straight spline joined to a straight line: tangent and curvature both match.
  constraint_residuals(w.s, layout, SplineJoin{w.s0, ArcEnd::End, w.L3, true}, x, r);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[0], 0.0, 1e-9);
  EXPECT_NEAR(r[1], 0.0, 1e-6);
  // A one-point spline cannot be built: zeros, as many as its equations.
  SplineId lone = add_spline(w.s, {w.p3});
  layout = build_variable_layout(w.s);
  x = initial_point(w.s, layout);
  // Emptied so that the two values from the first call cannot pass for the result of the second.
  r.clear();
  constraint_residuals(w.s, layout, SplineJoin{lone, ArcEnd::Start, w.L3, true}, x, r);
  EXPECT_EQ(r, (std::vector<double>{0.0, 0.0}));
}

TEST(Residuals, AngleConventions) {
  Sketch s = empty_sketch();
  PointId o = add_point(s, 0, 0);
  LineId l1 = add_line(s, o, add_point(s, 2, 0));
  LineId l2 = add_line(s, o, add_point(s, 2 * std::cos(pi / 6), 2 * std::sin(pi / 6)));
  VariableLayout L = build_variable_layout(s);
  auto x = initial_point(s, L);
  // The difference of angles is taken modulo a full turn: 30 and 390 degrees are both satisfied by
  // the same two lines.
  for (double v : {pi / 6, pi / 6 + 2 * pi}) {
    std::vector<double> r;
    constraint_residuals(s, L, Angle{l1, l2, v}, x, r);
    EXPECT_NEAR(r[0], 0.0, 1e-12);
  }
  EXPECT_NEAR(*measure_dimension(s, Angle{l1, l2, 1.0}), pi / 6, 1e-12);
  // The measured angle is signed and runs from the first line to the second, so swapping them
  // flips it. The stored 1.0 plays no part.
  EXPECT_NEAR(*measure_dimension(s, Angle{l2, l1, 1.0}), -pi / 6, 1e-12);

  // Second line turned -90 degrees from the first, meeting at their starts: the stored value stays
  // negative.
  LineId l3 = add_line(s, o, add_point(s, 0, -2));
  // The typed value is in degrees and positive; the sign comes from how the lines lie.
  EXPECT_NEAR(angle_constraint_value(s, Angle{l1, l3, -pi / 2}, 90.0), -pi / 2, 1e-12);
  // For a constraint other than an angle the typed number comes back unchanged, with no conversion
  // to radians.
  EXPECT_EQ(angle_constraint_value(s, Distance{o, o, 1}, 42.0), 42.0);
  auto g = angle_dimension_geometry(s, Angle{l1, l2, pi / 6});
  ASSERT_TRUE(g);
  EXPECT_NEAR(g->corner.x, 0.0, 1e-12);
  EXPECT_NEAR(g->start, 0.0, 1e-12);
  EXPECT_NEAR(g->sweep, pi / 6, 1e-12);
  EXPECT_FALSE(angle_dimension_geometry(s, Length{l1, 1}));
}

// Ids from outside the sketch: a line past the end, and a line whose end point is past the points.
TEST(Residuals, AngleHelpersOnIdsOutsideTheSketch) {
  Sketch s = empty_sketch();
  // Away from (0, 0), so the fallback corner expected below cannot be mistaken for the real one.
  PointId o = add_point(s, 3, 4);
  LineId l1 = add_line(s, o, add_point(s, 5, 4));
  Sketch broken = s;
  LineId dangling = add_line(broken, o, PointId{broken.points.size() + 7});
  for (const auto& [sk, l2] : {std::pair{&s, LineId{s.lines.size() + 3}}, std::pair{&broken, dangling}}) {
    // The bad line is tried in both places, since either may be looked up first.
    for (const auto& [a, b] : {std::pair{l1, l2}, std::pair{l2, l1}}) {
      const AngleCorner k = angle_corner(*sk, a, b);
      EXPECT_EQ(k.corner, (DVec2{0, 0}));
      EXPECT_EQ(k.sense1, 1.0);
      EXPECT_EQ(k.sense2, 1.0);
      EXPECT_FALSE(angle_dimension_geometry(*sk, Angle{a, b, 0.5}));
      // Both senses +1: the typed degrees are stored as they stand, in radians.
      EXPECT_NEAR(angle_constraint_value(*sk, Angle{a, b, 0.5}, 30.0), pi / 6, 1e-12);
    }
  }
}

TEST(Residuals, MeasuredValuesAndDriven) {
  Sketch s = empty_sketch();
  PointId p = add_point(s, 0, 0), q = add_point(s, -5, 0);
  // Signed, second point minus first: -5 - 0, even though the constraint stores +5.
  EXPECT_NEAR(*measure_dimension(s, HorizontalDistance{p, q, 5}), -5.0, 1e-12);
  EXPECT_FALSE(measure_dimension(s, Coincident{p, q}));
  auto [arc, start, end] = add_arc(s, s.origin, 2, 0, pi / 2);
  VariableLayout L = build_variable_layout(s);
  auto x = initial_point(s, L);
  std::vector<double> r;
  constraint_residuals(s, L, ArcEndpoint{end, arc, ArcEnd::End}, x, r);
  EXPECT_NEAR(s.points[end.index].pos.y, 2.0, 1e-12);
  EXPECT_NEAR(r[0], 0.0, 1e-12);
  EXPECT_NEAR(r[1], 0.0, 1e-12);

  s.constraints.push_back(Coincident{p, q});
  s.constraints.push_back(Distance{p, q, 1.0});
  std::size_t before = s.constraints.size();
  // Index before - 2 is the Coincident, which has no value to measure, so it is refused and the
  // list keeps its size. Index before - 1 is the Distance.
  EXPECT_FALSE(make_driven(s, before - 2));
  EXPECT_EQ(s.constraints.size(), before);
  EXPECT_TRUE(make_driven(s, before - 1));
  ASSERT_EQ(s.driven.size(), 1u);
  // The driven dimension takes the measured distance 5, not the 1.0 it was created with.
  EXPECT_NEAR(std::get<Distance>(s.driven[0]).v, 5.0, 1e-12);
}

TEST(Residuals, InternalTangencyAndMidpointOfStoredAngles) {
  Sketch s = empty_sketch();
  CircleId big = add_circle(s, add_point(s, 0, 0), 5);
  CircleId small = add_circle(s, add_point(s, 3, 0), 2);
  VariableLayout L = build_variable_layout(s);
  auto x = initial_point(s, L);
  std::vector<double> r;
  // Internal contact: the centres are 3 apart and the radii differ by 5 - 2 = 3.
  constraint_residuals(s, L, TangentRounds{big, small, true}, x, r);
  EXPECT_NEAR(r[0], 0.0, 1e-12);

  // The midpoint is the plain mean of the stored angles.
  Sketch t = empty_sketch();
  PointId c = add_point(t, 0, 0), m = add_point(t, 1, 0);
  // Same end points, but this end is stored a turn higher. The mean of 3 pi/2 and 5 pi/2 is 2 pi,
  // which is (1, 0), right on m. The next arc's mean is pi, which is (-1, 0), 2 away from m in x.
  t.arcs.push_back(Arc{c, 1, 3 * pi / 2, pi / 2 + 2 * pi, false});
  t.arcs.push_back(Arc{c, 1, 3 * pi / 2, pi / 2, false});
  L = build_variable_layout(t);
  x = initial_point(t, L);
  std::vector<double> first, second;
  constraint_residuals(t, L, MidpointArc{m, ArcId(0)}, x, first);
  constraint_residuals(t, L, MidpointArc{m, ArcId(1)}, x, second);
  EXPECT_NEAR(first[0], 0.0, 1e-12);
  EXPECT_NEAR(second[0], 2.0, 1e-12);
}

}  // namespace
}  // namespace vx::sketch

namespace vx::sketch {
namespace {

// Every segment projected, in order, the first strictly nearest kept: what the search must return.
std::pair<DVec2, DVec2> nearest_segment_by_scan(DVec2 X, const std::vector<DVec2>& poly) {
  // With no segment to return, the answer is the query point itself and a zero direction.
  if (poly.size() < 2) return {X, {0, 0}};
  std::pair<DVec2, DVec2> found{poly[0], {poly[1].x - poly[0].x, poly[1].y - poly[0].y}};
  double best = 0.0;
  for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
    DVec2 S = poly[i], o{poly[i + 1].x - S.x, poly[i + 1].y - S.y};
    double oo = o.x * o.x + o.y * o.y;
    // The threshold applies to the squared length, so a segment shorter than about 1.5e-8 counts
    // as its start point; dividing by such a small value would make t meaningless.
    double t = oo <= 2.220446049250313e-16 ? 0.0 : std::clamp(((X.x - S.x) * o.x + (X.y - S.y) * o.y) / oo, 0.0, 1.0);
    double dist = std::hypot(X.x - (S.x + t * o.x), X.y - (S.y + t * o.y));
    // Strict comparison keeps the earlier segment on a tie: (2, 2) in the square is 2 from each
    // side and gets the first one. A NaN distance never compares less, so a segment with a NaN
    // point is passed over, but a NaN at i == 0 stays in best and keeps the first segment.
    if (i == 0 || dist < best) {
      best = dist;
      found = {S, o};
    }
  }
  return found;
}

TEST(Residuals, NearestPolylineSegmentSkipsOnlyLosers) {
  std::vector<DVec2> wave;
  for (int i = 0; i <= 400; ++i) wave.push_back({0.05 * i, std::sin(0.05 * i)});
  std::vector<DVec2> far = wave;
  // At 1e6 neighbouring doubles are about 1e-10 apart, so rounding in the distances is far coarser
  // than near the origin.
  for (DVec2& p : far) p = {p.x + 1e6, p.y - 1e6};
  // Repeated and nearly repeated points (segments too short to project on), a path that doubles
  // back over itself (ties), and a closed square.
  std::vector<DVec2> stutter{{0, 0}, {1, 0}, {1, 0}, {1 + 1e-9, 0}, {2, 1e-9}, {2, 0}, {1, 0}, {0, 0}, {0, 1e-12}};
  std::vector<DVec2> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  const double nan = std::nan("");
  struct Case {
    const char* name;
    std::vector<DVec2> poly;
    std::vector<DVec2> queries;
  };
  std::vector<Case> cases{
      {"wave", wave, {{3.3, 0.2}, {10.0, std::sin(10.0)}, {0.05 * 17, std::sin(0.05 * 17)}, {-5, 3}, {30, -2}, {12.5, 0}}},
      {"ending in a short run", std::vector<DVec2>(wave.begin(), wave.begin() + 37), {{1.79, 1.2}, {0.4, 0.3}, {2.5, 0.5}}},
      {"far from the origin", far, {{1e6 + 3.3, -1e6 + 0.2}, {1e6 + 10.0, -1e6 + std::sin(10.0)}, {1e6, -1e6}}},
      {"stutter", stutter, {{1, 0}, {1, 1e-9}, {1.5, 0}, {1 + 5e-10, -1}, {0, 0}, {3, 3}, {-1e-8, 2e-8}}},
      {"square", square, {{2, 2}, {0, 0}, {4, 2}, {2, -1e-15}, {nan, 1.0}}},
      {"with a NaN point", {{0, 0}, {1, 0}, {nan, 0}, {3, 0}, {4, 0}}, {{3.5, 0.1}, {0.5, 0.5}}},
  };
  // Compares bit patterns, not values: the search must return the very segment the scan picks, and
  // even 0.0 against -0.0 counts as a difference.
  auto bits = [](std::pair<DVec2, DVec2> r) {
    return std::vector<std::uint64_t>{std::bit_cast<std::uint64_t>(r.first.x), std::bit_cast<std::uint64_t>(r.first.y),
                                      std::bit_cast<std::uint64_t>(r.second.x), std::bit_cast<std::uint64_t>(r.second.y)};
  };
  for (const Case& c : cases)
    for (DVec2 q : c.queries) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << q.x << ", " << q.y);
      EXPECT_EQ(bits(nearest_segment(q, c.poly)), bits(nearest_segment_by_scan(q, c.poly)));
      // The same query through a prebuilt index must agree with the scan as well.
      EXPECT_EQ(bits(nearest_segment(q, index_polyline(c.poly))), bits(nearest_segment_by_scan(q, c.poly)));
    }
  // Every vertex of the wave, and points just off it, in turn.
  IndexedPolyline indexed = index_polyline(wave);
  // Visits vertices 0, 7, 14 and so on up to 399. At a vertex two neighbouring segments are
  // equally near or almost so, which is where a search that skips segments could pick the wrong
  // one.
  for (std::size_t i = 0; i < wave.size(); i += 7)
    for (double off : {0.0, 1e-13, 1e-7, 0.3}) {
      DVec2 q{wave[i].x + off, wave[i].y - off};
      EXPECT_EQ(bits(nearest_segment(q, wave)), bits(nearest_segment_by_scan(q, wave))) << i << " " << off;
      EXPECT_EQ(bits(nearest_segment(q, indexed)), bits(nearest_segment_by_scan(q, wave))) << i << " " << off;
    }
}

}  // namespace
}  // namespace vx::sketch
