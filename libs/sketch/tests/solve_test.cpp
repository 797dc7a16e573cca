#include "sketch/solve/solve.hpp"
#include "sketch/solve/settle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <numbers>
#include <thread>

#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"
#include "sketch/model/splines.hpp"

namespace vx::sketch {
namespace {

using namespace kind;

// A rectangle fixed at (x, y) by distances from the origin and dimensioned w x h.
Rectangle dimensioned_rectangle(Sketch& s, double x, double y, double w, double h) {
  Rectangle r = add_rectangle(s, x + 0.3, y - 0.2, w * 1.1, h * 0.9);
  s.constraints.push_back(HorizontalDistance{s.origin, r.p0, x});
  s.constraints.push_back(VerticalDistance{s.origin, r.p0, y});
  s.constraints.push_back(Length{r.l0, w});
  s.constraints.push_back(Length{r.l1, h});
  return r;
}

TEST(SolveSketch, Outcomes) {
  struct Case {
    const char* name;
    std::function<void(Sketch&)> build;
    SolveStatus status;
    std::uint64_t dof;
    std::vector<std::size_t> redundant;
    std::vector<std::size_t> conflicting;
    std::size_t groups;
  };
  std::vector<Case> cases = {
      {"empty sketch", [](Sketch&) {}, SolveStatus::Solved, 0, {}, {}, 0},
      {"free points, no constraint",
       [](Sketch& s) {
         add_point(s, 1, 2);
         add_circle(s, add_point(s, 3, 3), 1);
       },
       SolveStatus::UnderConstrained, 5, {}, {}, 0},
      {"fully dimensioned rectangle", [](Sketch& s) { dimensioned_rectangle(s, 2, 3, 10, 5); },
       SolveStatus::Solved, 0, {}, {}, 1},
      {"constraint on fixed points only",
       [](Sketch& s) { s.constraints.push_back(Distance{PointId(0), PointId(1), 2.0}); },
       SolveStatus::OverConstrained, 0, {0}, {0}, 1},
      {"the same constraint twice",
       [](Sketch& s) {
         LineId l = add_line(s, add_point(s, 0, 0), add_point(s, 3, 1));
         s.constraints.push_back(Horizontal{l});
         s.constraints.push_back(Horizontal{l});
       },
       SolveStatus::Redundant, 3, {1}, {}, 1},
      {"contradicting dimensions",
       [](Sketch& s) {
         LineId l = add_line(s, add_point(s, 0, 0), add_point(s, 3, 0));
         s.constraints.push_back(Length{l, 3});
         s.constraints.push_back(Length{l, 5});
       },
       SolveStatus::OverConstrained, 3, {1}, {0, 1}, 1},
      {"zero-length line makes a NaN residual",
       [](Sketch& s) {
         PointId a = add_point(s, 1, 1);
         LineId l = add_line(s, a, a);
         s.constraints.push_back(PointLineDistance{add_point(s, 4, 4), l, 2.0});
       },
       SolveStatus::OverConstrained, 4, {0}, {0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sketch s = empty_sketch();
    c.build(s);
    Sketch before = s;
    SolveReport r = solve_sketch(s);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.dof, c.dof);
    EXPECT_EQ(r.redundant, c.redundant);
    EXPECT_EQ(r.conflicting, c.conflicting);
    EXPECT_EQ(r.groups.size(), c.groups);
    if (c.status == SolveStatus::OverConstrained) {
      EXPECT_EQ(s.points, before.points);
    }
  }
}

// Without its report, the solve moves every shape to the very same place, bit for bit: a drag's held
// solve relies on it, and the met, the conflicting and the not-a-number groups all take their own way
// there.
TEST(SettleSketch, MovesTheGeometryAsTheSolveDoes) {
  const std::vector<std::pair<const char*, std::function<void(Sketch&)>>> cases = {
      {"dimensioned rectangle out of place, with a driven diagonal",
       [](Sketch& s) {
         Rectangle r = dimensioned_rectangle(s, 2, 3, 10, 5);
         s.driven.push_back(Distance{r.p0, r.p2, 0.0});
         s.points[r.p2.index].pos = {30, 4};
       }},
      {"a conflict beside a free rectangle and a circle",
       [](Sketch& s) {
         LineId bad = add_line(s, add_point(s, 0, 0), add_point(s, 3, 0));
         s.constraints.push_back(Length{bad, 3});
         s.constraints.push_back(Length{bad, 5});
         Rectangle r = add_rectangle(s, 10, 0, 4, 2);
         s.points[r.p2.index].pos = {17, 5};
         CircleId c = add_circle(s, add_point(s, 40, 0), 2);
         s.constraints.push_back(Radius{c, 3});
       }},
      {"zero-length line makes a NaN residual",
       [](Sketch& s) {
         PointId a = add_point(s, 1, 1);
         LineId l = add_line(s, a, a);
         s.constraints.push_back(PointLineDistance{add_point(s, 4, 4), l, 2.0});
       }},
  };
  for (const auto& [name, build] : cases) {
    SCOPED_TRACE(name);
    Sketch solved = empty_sketch();
    build(solved);
    Sketch settled = solved;
    (void)solve_sketch(solved);
    settle_sketch(settled);
    EXPECT_EQ(settled.points, solved.points);
    EXPECT_EQ(settled.circles, solved.circles);
    EXPECT_EQ(settled.arcs, solved.arcs);
    EXPECT_EQ(settled.driven, solved.driven);
  }
}

TEST(SolveSketch, RectangleLandsOnItsDimensions) {
  Sketch s = empty_sketch();
  Rectangle r = dimensioned_rectangle(s, 2, 3, 10, 5);
  SolveReport rep = solve_sketch(s);
  ASSERT_EQ(rep.status, SolveStatus::Solved);
  EXPECT_NEAR(s.points[r.p2.index].pos.x, 12.0, 1e-7);
  EXPECT_NEAR(s.points[r.p2.index].pos.y, 8.0, 1e-7);
  EXPECT_LT(rep.max_residual, 1e-8);
  EXPECT_GE(rep.iterations, 2u);
  EXPECT_EQ(rep.free, std::vector<bool>(rep.free.size(), false));
}

TEST(SolveSketch, GroupsAndFreedom) {
  Sketch s = empty_sketch();
  Rectangle a = add_rectangle(s, 0, 0, 4, 2);
  Rectangle b = add_rectangle(s, 10, 0, 4, 2);
  PointId lone = add_point(s, 50, 50);
  SolveReport r = solve_sketch(s);
  ASSERT_EQ(r.groups.size(), 2u);
  EXPECT_EQ(r.groups[0].constraints, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(r.groups[1].constraints, (std::vector<std::size_t>{4, 5, 6, 7}));
  EXPECT_EQ(r.groups[0].variables, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(r.groups[0].dof, 4u);  // a rectangle moves, and stretches both ways
  EXPECT_EQ(r.dof, 4u + 4u + 2u);
  EXPECT_EQ(r.status, SolveStatus::UnderConstrained);
  EntityFreedom f = entity_freedom(s, r.free);
  EXPECT_TRUE(f.points[a.p0.index]);
  EXPECT_TRUE(f.points[b.p2.index]);
  EXPECT_TRUE(f.points[lone.index]);
  EXPECT_FALSE(f.points[s.origin.index]);
  EntityFreedom wrong = entity_freedom(s, {true});
  EXPECT_EQ(wrong.points, std::vector<bool>(s.points.size(), false));
}

// A line and a round already tangent where the line ends on the round: the tangency takes one freedom
// away and is no redundancy, whether the end is the arc's own end point, a point coincident with it, or
// a point put on a circle. Built off the tangency, the same sketch must solve to the same report.
TEST(SolveSketch, ATangencyAtASharedEndIsNeverRedundant) {
  struct Case {
    const char* name;
    std::function<Constraint(Sketch&)> build;  // the geometry; returns the tangency
  };
  const double quarter = std::numbers::pi / 2.0;
  const Case cases[] = {
      {"the arc's own end point",
       [&](Sketch& s) -> Constraint {
         auto [arc, p0, p1] = add_arc(s, add_point(s, 10, 5), 5, -quarter, 0.0);
         (void)p1;
         return TangentRoundLine{round_ref::Arc{arc}, add_line(s, add_point(s, 0, 0), p0)};
       }},
      {"a point coincident with the arc's end",
       [&](Sketch& s) -> Constraint {
         auto [arc, p0, p1] = add_arc(s, add_point(s, 10, 5), 5, -quarter, 0.0);
         (void)p1;
         const PointId end = add_point(s, 10, 0);
         s.constraints.push_back(Coincident{end, p0});
         return TangentRoundLine{round_ref::Arc{arc}, add_line(s, add_point(s, 0, 0), end)};
       }},
      {"a point on a circle",
       [&](Sketch& s) -> Constraint {
         const CircleId c = add_circle(s, add_point(s, 10, 5), 5);
         const PointId end = add_point(s, 10, 0);
         s.constraints.push_back(PointOnCircle{end, c});
         return Tangent{c, add_line(s, add_point(s, 0, 0), end)};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sketch loose = empty_sketch();
    (void)c.build(loose);
    const std::uint64_t free_dof = solve_sketch(loose).dof;
    Sketch s = empty_sketch();
    const Constraint tangency = c.build(s);
    s.constraints.push_back(tangency);
    const SolveReport r = solve_sketch(s);
    EXPECT_TRUE(r.redundant.empty());
    EXPECT_EQ(r.status, SolveStatus::UnderConstrained);
    EXPECT_EQ(r.dof, free_dof - 1);
    // Drawn off the tangency, the solve makes it tangent with the same count.
    Sketch off = empty_sketch();
    const Constraint t = c.build(off);
    off.points.back().pos.y += 1.5;  // the line's start, lifted off the tangent
    off.constraints.push_back(t);
    const SolveReport moved = solve_sketch(off);
    EXPECT_TRUE(moved.redundant.empty());
    EXPECT_EQ(moved.dof, free_dof - 1);
    EXPECT_LT(moved.max_residual, 1e-6);
  }
}

TEST(SolveSketch, DragResolvesOnlyTheDraggedGroups) {
  Sketch s = empty_sketch();
  Rectangle a = dimensioned_rectangle(s, 0, 0, 4, 2);
  Rectangle b = add_rectangle(s, 10, 0, 4, 2);
  SolveReport first = solve_sketch(s);
  ASSERT_EQ(first.groups.size(), 2u);

  // Drag a corner of the free rectangle; the dimensioned one is left alone, even out of place.
  s.points[b.p2.index].pos = {20, 7};
  s.points[a.p2.index].pos = {99, 99};  // not dragged: its group must not be touched
  SolveHint hint{{b.p2}, first};
  SolveReport second = solve_sketch(s, default_solve_options, &hint);
  EXPECT_EQ(second.groups[0], first.groups[0]);
  EXPECT_EQ(s.points[a.p2.index].pos, (DVec2{99, 99}));
  EXPECT_NEAR(s.points[b.p1.index].pos.x, s.points[b.p2.index].pos.x, 1e-7);
  EXPECT_NEAR(s.points[b.p3.index].pos.y, s.points[b.p2.index].pos.y, 1e-7);

  // A changed structure ignores the hint: every group is solved again.
  s.constraints.push_back(Length{b.l0, 6});
  SolveReport third = solve_sketch(s, default_solve_options, &hint);
  EXPECT_NEAR(s.points[a.p2.index].pos.x, 4.0, 1e-7);
  EXPECT_NEAR(s.points[b.p1.index].pos.x - s.points[b.p0.index].pos.x, 6.0, 1e-7);
  EXPECT_NE(third.groups[0], first.groups[0]);
}

TEST(SolveSketch, ConflictKeepsItsGroupAndOthersSolve) {
  Sketch s = empty_sketch();
  LineId bad = add_line(s, add_point(s, 0, 0), add_point(s, 3, 0));
  s.constraints.push_back(Length{bad, 3});
  s.constraints.push_back(Length{bad, 5});
  Rectangle r = dimensioned_rectangle(s, 1, 1, 2, 2);
  Sketch before = s;
  SolveReport rep = solve_sketch(s);
  EXPECT_EQ(rep.groups[0].status, SolveStatus::OverConstrained);
  EXPECT_EQ(rep.groups[1].status, SolveStatus::Solved);
  EXPECT_EQ(s.points[3].pos, before.points[3].pos);
  EXPECT_EQ(s.points[4].pos, before.points[4].pos);
  EXPECT_NEAR(s.points[r.p2.index].pos.x, 3.0, 1e-7);
}

TEST(SolveSketch, DrivenDimensionShowsTheMeasure) {
  Sketch s = empty_sketch();
  Rectangle r = dimensioned_rectangle(s, 0, 0, 3, 4);
  s.driven.push_back(Distance{r.p0, r.p2, 0.0});
  solve_sketch(s);
  EXPECT_NEAR(std::get<Distance>(s.driven[0]).v, 5.0, 1e-7);
}

TEST(SketchProblem, LayoutOfAGroup) {
  Sketch s = empty_sketch();
  PointId p = add_point(s, 1, 2);
  CircleId c = add_circle(s, add_point(s, 5, 5), 3);
  s.constraints.push_back(Coincident{p, s.origin});
  s.constraints.push_back(PointOnCircle{p, c});
  VariableLayout L = build_variable_layout(s);
  std::vector<double> x0 = initial_point(s, L);
  std::vector<std::size_t> vars = {0, 1, 4};
  SketchProblem problem(s, L, x0, vars, {0, 1});
  EXPECT_EQ(problem.variable_count(), 3u);
  EXPECT_EQ(problem.residual_count(), 3u);
  EXPECT_EQ(problem.initial_point(), (solver::Vector{1, 2, 3}));
  solver::Vector r = problem.residuals({0, 0, 1});
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], 0.0);
  EXPECT_EQ(r[1], 0.0);
  EXPECT_NEAR(r[2], std::sqrt(50.0) - 1.0, 1e-12);  // the circle's centre stays where it was
  // The sparse Jacobian matches plain central differences.
  solver::Matrix j = problem.jacobian({1, 2, 3});
  solver::Matrix plain = solver::numeric_jacobian(problem, {1, 2, 3});
  EXPECT_EQ(j, plain);
  EXPECT_EQ(constraint_variables(s, s.constraints[1], L), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST(SketchProblem, VariablesOfTwoPointKinds) {
  // Ascending and without repeats, whatever the order of the points and whether one is fixed.
  Sketch s = empty_sketch();
  PointId a = add_point(s, 1, 2), b = add_point(s, 3, 4);
  LineId back = add_line(s, b, a);
  struct Case {
    const char* name;
    Constraint c;
    std::vector<std::size_t> vars;
  };
  const std::vector<Case> cases = {
      {"in layout order", Coincident{a, b}, {0, 1, 2, 3}},
      {"reversed", Distance{b, a, 2.0}, {0, 1, 2, 3}},
      {"the same point twice", Coincident{b, b}, {2, 3}},
      {"with a fixed point", HorizontalDistance{s.origin, b, 1.0}, {2, 3}},
      {"a line drawn backwards", Length{back, 2.0}, {0, 1, 2, 3}},
      {"a line's direction", Vertical{back}, {0, 1, 2, 3}},
  };
  VariableLayout L = build_variable_layout(s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(constraint_variables(s, c.c, L), c.vars);
  }
}

// A path of separate segments, each joined to the previous end by a coincidence and held by a length
// and a horizontal or vertical relation: three constraints per segment (coincidence, length, relation).
struct Path {
  Sketch s = empty_sketch();
  PointId anchor;
  std::vector<PointId> starts;
  std::vector<PointId> ends;
  std::vector<LineId> lines;
};

// steps: one unit direction per segment, each of the given length; starts a little off its place.
Path path(const std::vector<DVec2>& steps, double length) {
  Path p;
  p.anchor = add_point(p.s, 0, 0);
  p.s.points[p.anchor.index].fixed = true;
  PointId prev = p.anchor;
  DVec2 at{0, 0};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    DVec2 next{at.x + length * steps[i].x, at.y + length * steps[i].y};
    double wobble = 0.15 * std::sin(double(i) * 1.7);
    PointId a = add_point(p.s, at.x + wobble, at.y - wobble);
    PointId b = add_point(p.s, next.x * 1.02 + wobble, next.y * 0.98 - wobble);
    LineId l = add_line(p.s, a, b);
    p.s.constraints.push_back(Coincident{a, prev});
    p.s.constraints.push_back(Length{l, length});
    if (steps[i].y == 0.0)
      p.s.constraints.push_back(Horizontal{l});
    else
      p.s.constraints.push_back(Vertical{l});
    p.starts.push_back(a);
    p.ends.push_back(b);
    p.lines.push_back(l);
    prev = b;
    at = next;
  }
  return p;
}

std::vector<DVec2> staircase(std::size_t segments) {
  std::vector<DVec2> steps;
  for (std::size_t i = 0; i < segments; ++i) steps.push_back(i % 2 == 0 ? DVec2{1, 0} : DVec2{0, 1});
  return steps;
}

TEST(SolveSketch, LongPathsReportRedundancyAndFreedom) {
  // One group of a few hundred variables; the dependencies found may span the whole path.
  struct Case {
    const char* name;
    std::vector<DVec2> steps;
    std::function<void(Path&)> edit;
    SolveStatus status;
    std::uint64_t dof;
    std::vector<std::size_t> redundant;
  };
  std::vector<DVec2> loop;
  for (DVec2 d : {DVec2{1, 0}, DVec2{0, 1}, DVec2{-1, 0}, DVec2{0, -1}})
    for (int k = 0; k < 10; ++k) loop.push_back(d);
  std::vector<Case> cases = {
      {"fully held", staircase(60), [](Path&) {}, SolveStatus::Solved, 0, {}},
      {"far end dimensioned again, consistently",
       staircase(60),
       [](Path& p) { p.s.constraints.push_back(HorizontalDistance{p.anchor, p.ends.back(), 30 * 4.0}); },
       SolveStatus::Redundant, 0, {180}},
      {"a relation repeated early",
       staircase(60),
       [](Path& p) {
         p.s.constraints.insert(p.s.constraints.begin() + 30, Horizontal{p.lines[40]});
       },
       SolveStatus::Redundant, 0, {123}},  // the original relation of segment 40, now one further on
      {"some lengths missing",
       staircase(60),
       [](Path& p) {
         for (std::size_t i : {55u, 31u, 7u}) p.s.constraints.erase(p.s.constraints.begin() + std::ptrdiff_t(3 * i + 1));
       },
       SolveStatus::UnderConstrained, 3, {}},
      {"closed loop whose closing coincidence follows from the rest", loop,
       [](Path& p) { p.s.constraints.push_back(Coincident{p.ends.back(), p.anchor}); }, SolveStatus::Redundant, 0,
       {120}},
      // Closed onto the first free point: the last variables meet the first ones.
      {"closed loop onto its first segment", loop,
       [](Path& p) { p.s.constraints.push_back(Coincident{p.ends.back(), p.starts.front()}); },
       SolveStatus::Redundant, 0, {120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Path p = path(c.steps, 4.0);
    c.edit(p);
    SolveReport r = solve_sketch(p.s);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.dof, c.dof);
    EXPECT_EQ(r.redundant, c.redundant);
    EXPECT_EQ(r.conflicting, std::vector<std::size_t>{});
    ASSERT_EQ(r.groups.size(), 1u);
  }
  // The far dimension contradicting the path: the group fails and keeps its geometry.
  Path p = path(staircase(60), 4.0);
  p.s.constraints.push_back(HorizontalDistance{p.anchor, p.ends.back(), 125.0});
  Sketch before = p.s;
  SolveReport r = solve_sketch(p.s);
  EXPECT_EQ(r.status, SolveStatus::OverConstrained);
  EXPECT_EQ(r.redundant, std::vector<std::size_t>{180});
  EXPECT_TRUE(std::find(r.conflicting.begin(), r.conflicting.end(), 180u) != r.conflicting.end());
  EXPECT_EQ(p.s.points, before.points);
}

// Long polylines of shared points, the first fixed: a length on every segment, or every segment made equal
// to the first and the first given its length (each equality meets the first segment's variables, so no
// order makes the group narrow). Both solve onto their lengths, and every variable keeps the freedom of
// the angles left, one per segment; a length repeated on the last segment is found redundant.
TEST(SolveSketch, LongPolylinesOfLengthsOrEqualitiesSolveWithTheirFreedom) {
  for (const bool equal : {false, true}) {
    for (const bool repeated : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (equal ? "equal to the first" : "lengths") << (repeated ? ", repeated" : ""));
      constexpr int n = 400;
      Sketch s = empty_sketch();
      std::vector<PointId> pts;
      for (int i = 0; i <= n; ++i) pts.push_back(add_point(s, 4.0 * i, i % 2 == 0 ? 0.0 : 3.0 + 0.1 * std::sin(i)));
      s.points[pts.front().index].fixed = true;
      std::vector<LineId> lines;
      for (int i = 0; i < n; ++i) lines.push_back(add_line(s, pts[std::size_t(i)], pts[std::size_t(i) + 1]));
      const auto wanted = [&](std::size_t i) { return equal ? 5.0 : 5.0 + 0.01 * double(i % 7); };
      s.constraints.push_back(Length{lines.front(), wanted(0)});
      for (std::size_t i = 1; i < lines.size(); ++i)
        s.constraints.push_back(equal ? Constraint{EqualLength{lines.front(), lines[i]}} : Constraint{Length{lines[i], wanted(i)}});
      if (repeated) s.constraints.push_back(Length{lines.back(), wanted(lines.size() - 1)});
      const SolveReport r = solve_sketch(s);
      EXPECT_EQ(r.status, repeated ? SolveStatus::Redundant : SolveStatus::UnderConstrained);
      EXPECT_EQ(r.dof, std::uint64_t(n));
      EXPECT_EQ(r.redundant, repeated ? std::vector<std::size_t>{std::size_t(n)} : std::vector<std::size_t>{});
      EXPECT_TRUE(r.conflicting.empty());
      EXPECT_EQ(std::count(r.free.begin(), r.free.end(), true), std::ptrdiff_t(r.free.size()));
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const DVec2 a = s.points[s.lines[lines[i].index].a.index].pos, b = s.points[s.lines[lines[i].index].b.index].pos;
        ASSERT_NEAR(std::hypot(b.x - a.x, b.y - a.y), wanted(i), 1e-7) << i;
      }
    }
  }
}

TEST(SketchProblem, SparseJacobianHasTheDenseEntries) {
  Path p = path(staircase(12), 3.0);
  CircleId c = add_circle(p.s, p.ends[3], 2.0);
  auto [arc, a0, a1] = add_arc(p.s, p.ends[7], 1.5, 0.2, 2.0);
  p.s.constraints.push_back(PointOnCircle{p.ends[5], c});
  p.s.constraints.push_back(Radius{c, 2.5});
  p.s.constraints.push_back(Tangent{c, p.lines[9]});
  p.s.constraints.push_back(ArcRadius{arc, 1.0});
  p.s.constraints.push_back(Angle{p.lines[2], p.lines[10], 30.0});
  p.s.constraints.push_back(Midpoint{a1, p.lines[4]});
  // The kinds evaluated straight from their values, between free points and against fixed ones.
  PointId fixed = add_point(p.s, 7.5, -2.25);
  p.s.points[fixed.index].fixed = true;
  p.s.constraints.push_back(Distance{p.ends[2], p.starts[6], 5.0});
  p.s.constraints.push_back(Distance{fixed, p.ends[8], 3.0});
  p.s.constraints.push_back(HorizontalDistance{p.ends[1], fixed, 2.5});
  p.s.constraints.push_back(VerticalDistance{fixed, p.ends[10], -1.5});
  p.s.constraints.push_back(HorizontalPoints{p.ends[0], p.ends[11]});
  p.s.constraints.push_back(VerticalPoints{fixed, p.starts[4]});
  p.s.constraints.push_back(Coincident{p.ends[6], fixed});
  VariableLayout L = build_variable_layout(p.s);
  std::vector<double> x0 = initial_point(p.s, L);
  std::vector<std::size_t> vars(L.count), cons(p.s.constraints.size());
  for (std::size_t i = 0; i < vars.size(); ++i) vars[i] = i;
  for (std::size_t i = 0; i < cons.size(); ++i) cons[i] = i;
  SketchProblem problem(p.s, L, x0, vars, cons);
  solver::Vector x = problem.initial_point();
  solver::SparseMatrix sparse = problem.sparse_jacobian(x);
  EXPECT_EQ(sparse, solver::sparse_rows(problem.jacobian(x)));
  EXPECT_EQ(sparse, solver::sparse_rows(solver::numeric_jacobian(problem, x)));
  EXPECT_GT(sparse.values.size(), problem.residual_count());
  // The residuals are those of every constraint evaluated on its own, to the bit.
  std::vector<double> each;
  for (const Constraint& c : p.s.constraints) constraint_residuals(p.s, L, c, x0, each);
  solver::Vector r = problem.residuals(x);
  ASSERT_EQ(r.size(), each.size());
  for (std::size_t i = 0; i < r.size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(r[i]), std::bit_cast<std::uint64_t>(each[i])) << i;
}

// Spline sketches, where the residuals of one spline share its fits. The reference below evaluates
// every constraint on its own, without any sharing, as the solve did before the fits were shared.
struct SplineSketch {
  const char* name;
  std::function<Sketch()> build;
};

std::vector<PointId> wave(Sketch& s, std::size_t count, double dx, double amp) {
  std::vector<PointId> pts;
  for (std::size_t i = 0; i < count; ++i)
    pts.push_back(add_point(s, dx * double(i), amp * std::sin(0.7 * double(i))));
  return pts;
}

std::vector<SplineSketch> spline_sketches() {
  return {
      {"points and handles on an interpolated spline",
       [] {
         Sketch s = empty_sketch();
         std::vector<PointId> pts = wave(s, 12, 2.0, 3.0);
         SplineId sp = add_spline(s, pts);
         EXPECT_TRUE(ensure_handle(s, sp, 0));
         EXPECT_TRUE(ensure_handle(s, sp, 5));
         EXPECT_TRUE(ensure_handle(s, sp, 11));
         for (double x : {1.3, 7.7, 15.2, 20.9}) s.constraints.push_back(PointOnSpline{add_point(s, x, 1.0), sp});
         CircleId c = add_circle(s, add_point(s, 9.0, 6.0), 2.0);
         s.constraints.push_back(TangentSplineAt{pts[4], c, sp});
         s.constraints.push_back(PointOnCircle{pts[4], c});
         s.constraints.push_back(Coincident{pts[0], s.origin});
         return s;
       }},
      {"control spline with end tangents",
       [] {
         Sketch s = empty_sketch();
         std::vector<PointId> pts = wave(s, 8, 3.0, 2.0);
         SplineId sp = add_spline(s, pts);
         s.splines[sp.index].control = true;
         LineId l = add_line(s, add_point(s, -5.0, 0.5), pts[0]);
         s.constraints.push_back(SplineTangent{sp, ArcEnd::Start, l});
         auto [arc, a0, a1] = add_arc(s, add_point(s, 26.0, 3.0), 4.0, 0.3, 2.5);
         s.constraints.push_back(SplineTangentRound{sp, ArcEnd::End, arc});
         s.constraints.push_back(Coincident{pts.back(), a1});
         s.constraints.push_back(PointOnSpline{add_point(s, 10.0, 0.0), sp});
         return s;
       }},
      {"closed spline joined to a line and to an open spline",
       [] {
         Sketch s = empty_sketch();
         std::vector<PointId> ring;
         for (int i = 0; i < 7; ++i)
           ring.push_back(add_point(s, 5.0 * std::cos(0.9 * i), 4.0 * std::sin(0.9 * i) + 0.1 * i));
         SplineId closed = add_spline(s, ring);
         s.splines[closed.index].closed = true;
         std::vector<PointId> pts = wave(s, 6, 2.5, 1.5);
         SplineId open = add_spline(s, pts);
         LineId l = add_line(s, pts.back(), add_point(s, 20.0, 3.0));
         s.constraints.push_back(SplineJoin{open, ArcEnd::End, l, true});
         s.constraints.push_back(SplineJoin{open, ArcEnd::Start, closed, false});
         s.constraints.push_back(PointOnSpline{pts[0], closed});
         s.constraints.push_back(PointOnSpline{add_point(s, 1.0, 4.5), closed});
         s.constraints.push_back(SplineTangent{open, ArcEnd::End, l});
         return s;
       }},
  };
}

std::vector<std::uint64_t> bits(const std::vector<double>& v) {
  std::vector<std::uint64_t> out;
  for (double d : v) out.push_back(std::bit_cast<std::uint64_t>(d));
  return out;
}

// The whole sketch as one problem, each residual and each difference computed constraint by
// constraint without shared fits.
class UnsharedProblem : public solver::LeastSquaresProblem {
 public:
  UnsharedProblem(const Sketch& s, const VariableLayout& L) : s_(s), L_(L), x0_(vx::sketch::initial_point(s, L)) {}
  std::size_t variable_count() const override { return L_.count; }
  std::size_t residual_count() const override { return residuals(x0_).size(); }
  solver::Vector initial_point() const override { return x0_; }
  solver::Vector residuals(const solver::Vector& x) const override {
    std::vector<double> out;
    for (const Constraint& c : s_.constraints) constraint_residuals(s_, L_, c, x, out);
    return out;
  }
  std::vector<bool> affine_residuals() const override {
    std::vector<bool> out;
    for (const Constraint& c : s_.constraints) out.insert(out.end(), equation_count(c), affine_constraint(c));
    return out;
  }
  solver::Matrix jacobian(const solver::Vector& x) const override {
    std::size_t m = residual_count();
    solver::Matrix j(m, x.size());
    std::vector<double> w = x, plus, minus;
    for (std::size_t col = 0; col < x.size(); ++col) {
      double h = 1e-6 * std::max(std::abs(x[col]), 1.0);
      std::size_t row = 0;
      for (const Constraint& c : s_.constraints) {
        plus.clear();
        minus.clear();
        w[col] = x[col] + h;
        constraint_residuals(s_, L_, c, w, plus);
        w[col] = x[col] - h;
        constraint_residuals(s_, L_, c, w, minus);
        w[col] = x[col];
        for (std::size_t r = 0; r < plus.size(); ++r) j(row + r, col) = (plus[r] - minus[r]) / (h + h);
        row += plus.size();
      }
    }
    return j;
  }

 private:
  const Sketch& s_;
  const VariableLayout& L_;
  std::vector<double> x0_;
};

TEST(SketchProblem, SharedSplineFitsChangeNoBit) {
  for (const SplineSketch& c : spline_sketches()) {
    SCOPED_TRACE(c.name);
    Sketch s = c.build();
    VariableLayout L = build_variable_layout(s);
    std::vector<double> x0 = initial_point(s, L);
    std::vector<std::size_t> vars(L.count), cons(s.constraints.size());
    for (std::size_t i = 0; i < vars.size(); ++i) vars[i] = i;
    for (std::size_t i = 0; i < cons.size(); ++i) cons[i] = i;
    SketchProblem problem(s, L, x0, vars, cons);
    UnsharedProblem plain(s, L);
    // Two points in turn, then the first again: fits kept from one point never leak into another.
    solver::Vector x = problem.initial_point(), y = x;
    for (std::size_t i = 0; i < y.size(); ++i) y[i] += 0.01 * std::cos(double(i));
    for (const solver::Vector* at : {&x, &y, &x}) {
      EXPECT_EQ(bits(problem.residuals(*at)), bits(plain.residuals(*at)));
      solver::SparseMatrix expected = solver::sparse_rows(plain.jacobian(*at));
      solver::SparseMatrix sparse = problem.sparse_jacobian(*at);
      EXPECT_EQ(bits(sparse.values), bits(expected.values));
      EXPECT_EQ(sparse, expected);
      EXPECT_EQ(solver::sparse_rows(problem.jacobian(*at)), expected);
    }
    solver::SolveResult shared = solver::solve_least_squares(problem, default_solve_options);
    solver::SolveResult unshared = solver::solve_least_squares(plain, default_solve_options);
    EXPECT_EQ(bits(shared.x), bits(unshared.x));
    EXPECT_EQ(shared, unshared);
    EXPECT_GT(shared.iterations, 0u);
  }
}

TEST(SolveSketch, OpenChainsStayNearTheirDrawing) {
  // Drawn 2% off scale, a long staircase has its later vertical segments drawn nearly flat, and
  // past y = 49 lengths even pointing down from their start, while the points around them are drawn
  // on the staircase. The solve must land on the staircase that the drawing shows: a segment turned
  // over moves every point behind it by twice its length. The bound is the move to that staircase
  // (the last segment may do better).
  for (std::size_t n : {40u, 150u, 400u}) {
    SCOPED_TRACE(n);
    Path p = path(staircase(n), 4.0);
    std::vector<DVec2> drawn;
    for (const Point& q : p.s.points) drawn.push_back(q.pos);
    SolveReport r = solve_sketch(p.s);
    ASSERT_EQ(r.status, SolveStatus::Solved);
    double moved = 0.0, bound = 0.0, largest = 0.0, largest_bound = 0.0;
    DVec2 at{0, 0};
    auto count = [&](PointId id, DVec2 target) {
      const DVec2 d = drawn[id.index], got = p.s.points[id.index].pos;
      const double m = std::hypot(got.x - d.x, got.y - d.y), b = std::hypot(target.x - d.x, target.y - d.y);
      moved += m;
      bound += b;
      largest = std::max(largest, m);
      largest_bound = std::max(largest_bound, b);
    };
    for (std::size_t i = 0; i < n; ++i) {
      const DVec2 next = i % 2 == 0 ? DVec2{at.x + 4.0, at.y} : DVec2{at.x, at.y + 4.0};
      count(p.starts[i], at);
      count(p.ends[i], next);
      at = next;
    }
    EXPECT_LE(moved, bound + 1e-6 * double(n));
    EXPECT_LE(largest, largest_bound + 1e-6);
    // The last segment, free at its far end, lies on the side of its start where that end is drawn
    // (below it from y = 49 lengths on): that is the nearer of its two places.
    const DVec2 start = p.s.points[p.starts.back().index].pos, end = p.s.points[p.ends.back().index].pos;
    const DVec2 drawn_end = drawn[p.ends.back().index];
    if (n % 2 == 0) {
      EXPECT_EQ(end.y > start.y, drawn_end.y > start.y);
    } else {
      EXPECT_EQ(end.x > start.x, drawn_end.x > start.x);
    }
  }
}

TEST(SolveSketch, LeastChangeOfTheDrawing) {
  // Where the constraints leave a choice, the points move no further than they must.
  struct Case {
    const char* name;
    std::function<void(Sketch&)> build;
    std::vector<DVec2> expected;  // the positions of the sketch's own points, after the origin's
  };
  std::vector<Case> cases = {
      {"horizontal line: both ends meet halfway",
       [](Sketch& s) {
         const PointId a = add_point(s, 0, 0), b = add_point(s, 10, 1);
         s.constraints.push_back(Horizontal{add_line(s, a, b)});
       },
       {{0, 0.5}, {10, 0.5}}},
      {"line made longer: both ends move out along it",
       [](Sketch& s) {
         const PointId a = add_point(s, 0, 0), b = add_point(s, 3, 4);
         s.constraints.push_back(Length{add_line(s, a, b), 7});
       },
       {{-0.6, -0.8}, {3.6, 4.8}}},
      {"horizontal line dimensioned: the ends meet halfway, then stretch evenly",
       [](Sketch& s) {
         const PointId a = add_point(s, 1, -1), b = add_point(s, 9, 1);
         const LineId l = add_line(s, a, b);
         s.constraints.push_back(Horizontal{l});
         s.constraints.push_back(Length{l, 10});
       },
       {{0, 0}, {10, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sketch s = empty_sketch();
    const std::size_t first = s.points.size();
    c.build(s);
    solve_sketch(s);
    ASSERT_EQ(s.points.size(), first + c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_NEAR(s.points[first + i].pos.x, c.expected[i].x, 1e-7) << i;
      EXPECT_NEAR(s.points[first + i].pos.y, c.expected[i].y, 1e-7) << i;
    }
  }
}

TEST(SolveSketch, LongPathMovesFromItsFreeSegmentOn) {
  // Without the length of segment 45 its end slides, and every later point follows it.
  Path p = path(staircase(60), 4.0);
  p.s.constraints.erase(p.s.constraints.begin() + 3 * 45 + 1);
  SolveReport r = solve_sketch(p.s);
  ASSERT_EQ(r.status, SolveStatus::UnderConstrained);
  EXPECT_EQ(r.dof, 1u);
  EntityFreedom f = entity_freedom(p.s, r.free);
  for (std::size_t i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.points[p.starts[i].index], i > 45);
    EXPECT_EQ(f.points[p.ends[i].index], i >= 45);
  }
  EXPECT_FALSE(f.points[p.anchor.index]);
}

// A stop raised before the solve or while a long chain of lengths solves ends it: the report says so
// and the sketch keeps its drawing, the half-solved places never written back. The same sketch
// unstopped moves.
TEST(SolveSketch, AStopLeavesTheSketchAsDrawn) {
  Sketch chain = empty_sketch();
  std::vector<PointId> pts;
  for (int i = 0; i <= 1000; ++i) pts.push_back(add_point(chain, 4.0 * i, i % 2 == 0 ? 0.0 : 3.0 + 0.1 * std::sin(i)));
  chain.points[pts.front().index].fixed = true;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i)
    chain.constraints.push_back(Length{add_line(chain, pts[i], pts[i + 1]), 5.0 + 0.01 * double(i % 7)});
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before ? "raised before" : "raised while it solves");
    Sketch s = chain;
    std::atomic<bool> stop{before};
    SolveOptions options = default_solve_options;
    options.stop = &stop;
    std::jthread raise;
    if (!before)
      raise = std::jthread([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop = true;
      });
    const SolveReport r = solve_sketch(s, options);
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(r.groups.empty());
    for (std::size_t i = 0; i < s.points.size(); ++i) ASSERT_EQ(s.points[i].pos, chain.points[i].pos) << i;
  }
  Sketch solved = chain;
  const SolveReport r = solve_sketch(solved);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.status, SolveStatus::UnderConstrained);
  EXPECT_NE(solved.points[pts[1].index].pos, chain.points[pts[1].index].pos);
}

}  // namespace
}  // namespace vx::sketch
