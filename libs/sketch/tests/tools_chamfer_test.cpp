/*
 * Checks cutting a corner with a straight line, given two distances or a distance and an angle,
 * between lines and between other curves. The curves are cut back to two new points, while the
 * corner point stays as a reference that the new dimensions measure from. Constraints that
 * described the old corner are rewritten or dropped, and chamfer_curves reports where each old
 * constraint went. The refusal tests compare the whole sketch with a copy taken before the call.
 */
#include "sketch/tools/chamfer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

using namespace kind;
constexpr double pi = std::numbers::pi;

void expect_at(const Sketch& s, PointId p, DVec2 at, double tol = 1e-9) {
  EXPECT_NEAR(s.points[p.index].pos.x, at.x, tol) << "point " << p.index;
  EXPECT_NEAR(s.points[p.index].pos.y, at.y, tol) << "point " << p.index;
}

// Two lines of length 10 from a corner point at (0, 0): line 2 along +x, line 3 along +y.
struct Corner {
  Sketch s = empty_sketch();
  PointId v;
  LineId along_x, along_y;
  Corner() {
    v = add_point(s, 0, 0);
    // The corner is the first point of one line and the second of the other, so both ways of
    // replacing an endpoint are exercised.
    along_x = add_line(s, v, add_point(s, 10, 0));
    along_y = add_line(s, add_point(s, 0, 10), v);
  }
};

TEST(ChamferTwoDistances, CutsTheCornerAndKeepsItsPoint) {
  Corner c;
  // A length on a line that gets shorter must not pull it back to 10, so it turns into the
  // distance from the far point to the kept corner. The driven length below changes in the same
  // way but stays in its own list.
  c.s.constraints.push_back(Length{c.along_x, 10});
  c.s.driven.push_back(Length{c.along_y, 10});
  const auto line = chamfer_two_distances(c.s, c.v, 2, 3);
  ASSERT_TRUE(line);
  const Line& l = c.s.lines[line->index];
  expect_at(c.s, l.a, {2, 0});
  expect_at(c.s, l.b, {0, 3});
  expect_at(c.s, c.v, {0, 0});
  // The lines now end at the cut, no longer at the corner.
  EXPECT_EQ(c.s.lines[c.along_x.index].a, l.a);
  EXPECT_EQ(c.s.lines[c.along_y.index].b, l.b);
  // Points 4 and 5 are the lines' far ends. The rewritten dimension keeps its place at the front,
  // and the new constraints follow it: the corner on both lines, then the two distances.
  EXPECT_EQ(c.s.constraints,
            (std::vector<Constraint>{Distance{PointId(4), c.v, 10}, PointOnLine{c.v, c.along_x},
                                     PointOnLine{c.v, c.along_y}, Distance{c.v, l.a, 2}, Distance{c.v, l.b, 3}}));
  EXPECT_EQ(c.s.driven, (std::vector<Constraint>{Distance{PointId(5), c.v, 10}}));
}

TEST(ChamferTwoDistances, Refusals) {
  struct Case {
    double d1, d2;
  };
  // A cut of 10 uses up the whole line, and one that leaves 0.5e-9 counts as using it up too. Zero
  // and negative distances give the same error.
  for (const Case& k : {Case{10, 3}, Case{10 - 0.5e-9, 3}, Case{0, 3}, Case{2, -1}}) {
    Corner c;
    const Sketch before = c.s;
    EXPECT_EQ(chamfer_two_distances(c.s, c.v, k.d1, k.d2), std::unexpected(CornerError::TooLarge)) << k.d1;
    EXPECT_EQ(c.s, before);
  }
  Corner three;
  add_line(three.s, three.v, add_point(three.s, -5, -5));
  EXPECT_EQ(chamfer_two_distances(three.s, three.v, 1, 1), std::unexpected(CornerError::NotACorner));
  Sketch straight = empty_sketch();
  const PointId v = add_point(straight, 0, 0);
  add_line(straight, add_point(straight, -5, 0), v);
  // Two lines that carry straight on through the point have no corner to cut.
  add_line(straight, v, add_point(straight, 5, 0));
  EXPECT_EQ(chamfer_two_distances(straight, v, 1, 1), std::unexpected(CornerError::Degenerate));
}

TEST(ChamferDistanceAngle, LawOfSinesAndAnAngleDimension) {
  Corner c;
  // The corner angle is 90 degrees and the cut makes 45 with the first line, leaving 45 opposite
  // the known side: 2 * sin 45 / sin 45 = 2.
  const auto line = chamfer_distance_angle(c.s, c.v, 2, pi / 4);
  ASSERT_TRUE(line);
  const Line& l = c.s.lines[line->index];
  expect_at(c.s, l.a, {2, 0});
  expect_at(c.s, l.b, {0, 2});
  // Two incidences, one distance and the angle; the second distance would be redundant.
  ASSERT_EQ(c.s.constraints.size(), 4u);
  EXPECT_EQ(c.s.constraints[2], (Constraint{Distance{c.v, l.a, 2}}));
  const auto* angle = std::get_if<Angle>(&c.s.constraints[3]);
  ASSERT_NE(angle, nullptr);
  EXPECT_EQ(angle->l1, c.along_x);
  EXPECT_EQ(angle->l2, *line);

  // At pi / 2 the cut runs parallel to the second line and never meets it; at 0 it runs along the
  // first line.
  for (double bad : {pi / 2, 0.0}) {
    Corner d;
    const Sketch before = d.s;
    EXPECT_EQ(chamfer_distance_angle(d.s, d.v, 2, bad), std::unexpected(CornerError::TooLarge));
    EXPECT_EQ(d.s, before);
  }
}

TEST(ParamAtChordDistance, StraightLineDistanceFromEitherEnd) {
  const CurveGeometry arc = ArcCurve{5, -pi / 2, 0, {0, 5}};
  const auto from_start = param_at_chord_distance(arc, false, 3);
  ASSERT_TRUE(from_start);
  // A chord c on radius r spans 2 * asin(c / 2r). For 3 on radius 5 that is 2 * asin(0.3), about
  // 0.609, not the 0.6 that arc length would give.
  EXPECT_NEAR(*from_start, -pi / 2 + 2 * std::asin(0.3), 1e-12);
  const auto from_end = param_at_chord_distance(arc, true, 3);
  ASSERT_TRUE(from_end);
  EXPECT_NEAR(*from_end, -2 * std::asin(0.3), 1e-12);
  EXPECT_FALSE(param_at_chord_distance(arc, false, 7.1));  // the chord to the far end is 7.07
  const CurveGeometry line = LineCurve{{0, 0}, {10, 0}};
  // A line's parameter runs from 0 to 1, so 1e-3 on a length of 10 is 1e-4 back from the end.
  EXPECT_NEAR(*param_at_chord_distance(line, true, 1e-3), 1 - 1e-4, 1e-12);
}

// A line from (-10, 0) ending at v, the origin, where an arc of radius 5 about (0, 5) starts and runs
// counter-clockwise to (5, 5).
struct LineArc {
  Sketch s = empty_sketch();
  PointId v, far;
  LineId line;
  ArcId arc;
  LineArc() {
    far = add_point(s, -10, 0);
    v = s.origin;
    line = add_line(s, far, v);
    // The arc is given by centre, radius and angles, and -pi / 2 puts its start at (0, 0), where
    // the line already ends.
    arc = std::get<0>(add_arc(s, add_point(s, 0, 5), 5, -pi / 2, 0));
  }
};

TEST(ChamferCurves, LineAndArc) {
  LineArc k;
  // The start must resolve to the line's own end point; a second point at the same place would not
  // make a corner.
  EXPECT_EQ(*arc_end_point(k.s, k.arc, ArcEnd::Start), k.v);
  // Creating the arc already added constraints 0 and 1, so numbering starts at 2 here.
  k.s.constraints.push_back(ArcTangent{k.arc, ArcEnd::Start, k.line});  // 2
  k.s.constraints.push_back(Length{k.line, 10});                         // 3
  k.s.constraints.push_back(ArcTangent{k.arc, ArcEnd::End, k.line});    // 4, the other end: stays
  k.s.driven.push_back(ArcTangent{k.arc, ArcEnd::Start, k.line});
  const auto r = chamfer_curves(k.s, k.v, 2, 3);
  ASSERT_TRUE(r);
  // The index is the old position and the value the new one. The tangency at the cut end is gone,
  // so those after it move down by one.
  EXPECT_EQ(r->constraints, (ConstraintMap{0, 1, std::nullopt, 2, 3}));
  const Line& cut = k.s.lines[r->line.index];
  expect_at(k.s, cut.a, {-2, 0});
  // The angle moves by about 0.609, from -1.571 to -0.961.
  const double a0 = -pi / 2 + 2 * std::asin(0.3);
  expect_at(k.s, cut.b, {5 * std::cos(a0), 5 + 5 * std::sin(a0)});
  EXPECT_NEAR(k.s.arcs[k.arc.index].start, a0, 1e-12);
  EXPECT_EQ(*arc_end_point(k.s, k.arc, ArcEnd::Start), cut.b);
  expect_at(k.s, k.v, {0, 0});
  // The driven tangency at the cut end goes as well.
  EXPECT_TRUE(k.s.driven.empty());
  const std::vector<Constraint> tail(k.s.constraints.begin() + 2, k.s.constraints.end());
  EXPECT_EQ(tail, (std::vector<Constraint>{Distance{k.far, k.v, 10}, ArcTangent{k.arc, ArcEnd::End, k.line},
                                           PointOnLine{k.v, k.line}, PointOnArc{k.v, k.arc},
                                           Distance{k.v, cut.a, 2}, Distance{k.v, cut.b, 3}}));
}

TEST(ChamferCurves, RefusalsLeaveTheSketchAlone) {
  LineArc k;
  const Sketch before = k.s;
  // The arc's far end is only 7.07 from the corner in a straight line, so no point on it is 20
  // away.
  EXPECT_EQ(chamfer_curves(k.s, k.v, 2, 20), std::unexpected(CornerError::TooLarge));
  EXPECT_EQ(chamfer_curves(k.s, k.v, 0, 1), std::unexpected(CornerError::TooLarge));
  EXPECT_EQ(k.s, before);
  add_line(k.s, k.v, add_point(k.s, 0, -4));
  // The copy is taken after the third curve is added, so only changes made by the refused call
  // would show.
  const Sketch three = k.s;
  EXPECT_EQ(chamfer_curves(k.s, k.v, 1, 1), std::unexpected(CornerError::NotACorner));
  EXPECT_EQ(k.s, three);
  // Two lines go to the two-line chamfer with the identity map.
  Corner c;
  c.s.constraints.push_back(Horizontal{c.along_x});
  const auto lines = chamfer_curves(c.s, c.v, 2, 3);
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->constraints, (ConstraintMap{0}));
}

TEST(ChamferCurves, SplineCutBackDropsItsCornerTangentAndStalePoints) {
  Sketch s = empty_sketch();
  const PointId far = add_point(s, -10, 0), v = add_point(s, 0, 0);
  const LineId line = add_line(s, far, v);
  const PointId handle = add_point(s, 1, 1);  // the spline's start handle, at the corner end
  const SplineId spline = add_spline(s, {v, add_point(s, 5, 5), add_point(s, 10, 0)});
  // The handle belongs to the part that is cut away, so its point must go too. Removing it
  // renumbers later points, and every id stored in the sketch has to follow.
  s.splines[spline.index].handles.first = handle;
  s.constraints.push_back(SplineTangent{spline, ArcEnd::Start, line});
  s.constraints.push_back(Horizontal{line});
  const auto r = chamfer_curves(s, v, 2, 1);
  ASSERT_TRUE(r);
  // The tangency held at the removed end and is dropped; Horizontal moves from 1 to 0.
  EXPECT_EQ(r->constraints, (ConstraintMap{std::nullopt, 0}));
  // The old handle went; the ids used by the new line and dimensions follow the renumbering.
  for (const Point& p : s.points) EXPECT_FALSE(p.pos == (DVec2{1, 1}));
  const Line& cut = s.lines[r->line.index];
  expect_at(s, cut.a, {-2, 0});
  EXPECT_NEAR(std::hypot(s.points[cut.b.index].pos.x, s.points[cut.b.index].pos.y), 1, 1e-9);
  const Spline& sp = s.splines[spline.index];
  EXPECT_EQ(sp.points.front(), cut.b);
  ASSERT_TRUE(sp.handles.first);
  EXPECT_NE(*sp.handles.first, handle);
  const std::size_t n = s.constraints.size();
  // These distances were added after the cut, so they also show that their point ids fit the new
  // numbering.
  EXPECT_EQ(s.constraints[n - 2], (Constraint{Distance{v, cut.a, 2}}));
  EXPECT_EQ(s.constraints[n - 1], (Constraint{Distance{v, cut.b, 1}}));
  EXPECT_EQ(s.constraints[0], (Constraint{Horizontal{line}}));
}

TEST(ChamferCurves, EllipticalArcAndConicEnds) {
  Sketch s = empty_sketch();
  const PointId v = add_point(s, 4, 0);
  const PointId c = add_point(s, 0, 0);
  const PointId top = add_point(s, 0, 2);
  // The point v does two jobs: it gives the long axis of 4 and starts the arc. The cut must move
  // the arc's start without moving v itself.
  s.ellipses.push_back(Ellipse{c, v, 2, false, std::pair{v, top}});
  const ConicId conic(s.conics.size());
  s.conics.push_back(Conic{v, add_point(s, 8, 0), add_point(s, 6, -3), 0.5, false});
  const auto r = chamfer_curves(s, v, 1, 1);
  ASSERT_TRUE(r);
  const Line& cut = s.lines[r->line.index];
  EXPECT_EQ(s.ellipses[0].ends->first, cut.a);
  EXPECT_EQ(s.conics[conic.index].start, cut.b);
  for (PointId p : {cut.a, cut.b}) {
    const DVec2 q = s.points[p.index].pos;
    // Both cuts are measured straight from the corner at (4, 0), not along the curves.
    EXPECT_NEAR(std::hypot(q.x - 4, q.y), 1, 1e-9);
  }
  const Constraint on_new = PointOnEllipse{cut.a, EllipseId(0)}, on_corner = PointOnEllipse{v, EllipseId(0)};
  // Exactly one each: the new arc end and the kept corner must both lie on the ellipse, and a
  // repeated constraint would be redundant.
  EXPECT_EQ(std::count(s.constraints.begin(), s.constraints.end(), on_new), 1);
  EXPECT_EQ(std::count(s.constraints.begin(), s.constraints.end(), on_corner), 1);
  // The conic's remaining piece still runs to its old end.
  EXPECT_EQ(s.points[s.conics[conic.index].end.index].pos, (DVec2{8, 0}));
}

}  // namespace
}  // namespace vx::sketch
