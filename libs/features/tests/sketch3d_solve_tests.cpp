/*
 * Checks the 3D sketch solver by building small sketches, putting relations on them and reading
 * the solved geometry back. Most checks call solve_sketch3d_points, which moves the points of the
 * sketch it is given and returns a report, so a sketch needed afterwards is copied first. The
 * others go through solve_sketch3d, which leaves its input alone and takes callbacks for anchors,
 * edges and links. Relations name points and curves by index, so the order in which a sketch is
 * built matters. The last test covers point_at_ratio by itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "doc-model/edits/sketch3d_edit.hpp"
#include "features/sketch3d/solve3d.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

namespace c3 = doc::constraint3d;
using doc::Curve3dKind;

Point3 at(const doc::Sketch3dFeature& s, std::size_t i) {
  const auto& p = s.points[i].position;
  return {p[0], p[1], p[2]};
}

doc::Relation3d relation(doc::Constraint3d c, bool driven = false) { return doc::Relation3d{c, driven, {}}; }

// Suits only sketches without anchors or links: the callbacks answer with the origin, no edge and
// no curves, which is enough when the points are free.
Outcome<SolvedSketch3d> solve_plain(const doc::Sketch3dFeature& s) {
  return solve_sketch3d(
      s, [](const doc::Point3d&) -> Outcome<Point3> { return Point3{}; },
      [](const doc::Point3d&) -> std::optional<std::vector<Point3>> { return std::nullopt; },
      [](const doc::Sketch3dFeature&, const doc::LinkOp3d&) -> Outcome<std::vector<LinkCurve>> {
        return std::vector<LinkCurve>{};
      });
}

// Two lines from the origin (curves 0 and 1), an arc (2) and a circle (3), each on points of its own.
doc::Sketch3dFeature figures() {
  doc::Sketch3dFeature s;
  const auto p = [&](double x, double y, double z) { return doc::add_point3d(s, {x, y, z}); };
  doc::add_curve3d(s, Curve3dKind::Line, {p(0, 0, 0), p(4, 1, 0.5)});
  doc::add_curve3d(s, Curve3dKind::Line, {p(1, 2, 0), p(2, 5, 1)});
  doc::add_curve3d(s, Curve3dKind::Arc, {p(10, 0, 0), p(12, 2.2, 0.3), p(14, 0, 0)});
  doc::add_curve3d(s, Curve3dKind::Circle, {p(20, 0, 0), p(23, 3.5, 0), p(26, 0.2, 0.1)});
  p(7, 7, 7);  // point 10, on no curve
  return s;
}

TEST(Sketch3dSolve, EveryRelationKindHoldsAfterTheSolve) {
  struct Case {
    const char* what;
    doc::Constraint3d c;
    // May be empty, where the report and the measured value have to do; the loop tests it before
    // the call.
    std::function<void(const doc::Sketch3dFeature&)> check;
  };
  const auto line = [](const doc::Sketch3dFeature& s, std::size_t k) {
    return at(s, s.curves[k].points[1]) - at(s, s.curves[k].points[0]);
  };
  // The dereference needs three points that are not collinear, because only those define a circle.
  const auto centre = [](const doc::Sketch3dFeature& s, std::size_t k) {
    const auto& ids = s.curves[k].points;
    return circle_through_points(at(s, ids[0]), at(s, ids[1]), at(s, ids[2]))->centre;
  };
  const auto radius = [](const doc::Sketch3dFeature& s, std::size_t k) {
    const auto& ids = s.curves[k].points;
    return circle_through_points(at(s, ids[0]), at(s, ids[1]), at(s, ids[2]))->radius;
  };
  // Expected values come from plain geometry on the solved points. An angle of 30 degrees to Z
  // gives a unit direction with z = cos 30°, about 0.866, and a diameter of 5 gives a radius of
  // 2.5. Directions along an axis are compared by absolute value, since the line may end up
  // pointing either way.
  const std::vector<Case> cases = {
      {"Length", c3::Length{0, 7}, [&](auto& s) { EXPECT_NEAR(length(line(s, 0)), 7, 1e-7); }},
      {"LineLine", c3::LineLine{0, 1, 3}, {}},
      {"AngleTo", c3::AngleTo{0, {0, 0, 1}, 30},
       [&](auto& s) { EXPECT_NEAR(normalize_or_zero(line(s, 0)).z, std::cos(M_PI / 6), 1e-7); }},
      {"Distance", c3::Distance{0, 10, 2}, [&](auto& s) { EXPECT_NEAR(distance(at(s, 0), at(s, 10)), 2, 1e-7); }},
      {"PointLine", c3::PointLine{10, 0, 1.5}, {}},
      {"Radius", c3::Radius{2, 6}, [&](auto& s) { EXPECT_NEAR(radius(s, 2), 6, 1e-7); }},
      {"Diameter", c3::Diameter{3, 5}, [&](auto& s) { EXPECT_NEAR(radius(s, 3), 2.5, 1e-7); }},
      {"Angle", c3::Angle{0, 1, 90},
       [&](auto& s) { EXPECT_NEAR(dot(normalize_or_zero(line(s, 0)), normalize_or_zero(line(s, 1))), 0, 1e-7); }},
      {"Perpendicular", c3::Perpendicular{0, 1},
       [&](auto& s) { EXPECT_NEAR(dot(normalize_or_zero(line(s, 0)), normalize_or_zero(line(s, 1))), 0, 1e-7); }},
      {"Parallel", c3::Parallel{0, 1},
       [&](auto& s) {
         EXPECT_NEAR(length(cross(normalize_or_zero(line(s, 0)), normalize_or_zero(line(s, 1)))), 0, 1e-7);
       }},
      {"PointOnCurve line", c3::PointOnCurve{10, 1}, {}},
      {"PointOnCurve circle", c3::PointOnCurve{10, 3},
       [&](auto& s) { EXPECT_NEAR(distance(at(s, 10), centre(s, 3)), radius(s, 3), 1e-7); }},
      {"Coincident", c3::Coincident{0, 10}, [&](auto& s) { EXPECT_NEAR(distance(at(s, 0), at(s, 10)), 0, 1e-8); }},
      {"Midpoint", c3::Midpoint{10, 0},
       [&](auto& s) { EXPECT_NEAR(distance(at(s, 10), (at(s, 0) + at(s, 1)) * 0.5), 0, 1e-8); }},
      {"Collinear", c3::Collinear{0, 1}, {}},
      {"Equal lines", c3::Equal{0, 1}, [&](auto& s) { EXPECT_NEAR(length(line(s, 0)), length(line(s, 1)), 1e-7); }},
      {"Equal circles", c3::Equal{2, 3}, [&](auto& s) { EXPECT_NEAR(radius(s, 2), radius(s, 3), 1e-7); }},
      {"Concentric", c3::Concentric{2, 3},
       [&](auto& s) { EXPECT_NEAR(distance(centre(s, 2), centre(s, 3)), 0, 1e-7); }},
      {"AtCenter", c3::AtCenter{10, 3}, [&](auto& s) { EXPECT_NEAR(distance(at(s, 10), centre(s, 3)), 0, 1e-7); }},
      {"Tangent line circle", c3::Tangent{1, 3}, {}},
      {"Tangent circles", c3::Tangent{2, 3}, {}},
      {"Fixed", c3::Fixed{10, {1, 2, 3}},
       [&](auto& s) {
         EXPECT_NEAR(distance(at(s, 10), {1, 2, 3}), 0, 1e-8);
       }},
      {"AlongAxis Y", c3::AlongAxis{0, 1},
       [&](auto& s) { EXPECT_NEAR(std::abs(normalize_or_zero(line(s, 0)).y), 1, 1e-7); }},
      {"AlongAxis 7 is Z", c3::AlongAxis{0, 7},
       [&](auto& s) { EXPECT_NEAR(std::abs(normalize_or_zero(line(s, 0)).z), 1, 1e-7); }},
      {"Symmetric", c3::Symmetric{0, 10, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from fresh figures, because the solve moves the points and would otherwise
    // hand its result to the next case.
    doc::Sketch3dFeature s = figures();
    s.relations = {relation(c.c)};
    const auto report = solve_sketch3d_points(s, {}, {});
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->unsatisfied.empty());
    EXPECT_NE(report->status, solver::SolveStatus::OverConstrained);
    if (const auto m = measure_relation3d(s, c.c)) {
      std::visit(
          [&](const auto& r) {
            // Only relations with a member called value can be compared with what was measured.
            // The check has to sit in a generic lambda: there r's type is a template parameter, so
            // for the other relations the branch is dropped instead of failing to compile.
            if constexpr (requires { r.value; }) {
              EXPECT_NEAR(*m, r.value, 1e-6);
            }
          },
          c.c);
    }
    if (c.check) c.check(s);
  }
}

TEST(Sketch3dSolve, FreedomAndConflicts) {
  doc::Sketch3dFeature s;
  doc::add_point3d(s, {0, 0, 0});
  doc::add_point3d(s, {3, 4, 1});
  s.relations = {relation(c3::Fixed{0, {1, 1, 1}}), relation(c3::Distance{0, 1, 10})};
  doc::Sketch3dFeature moved = s;
  const auto report = solve_sketch3d_points(moved, {}, {});
  ASSERT_TRUE(report);
  // Fixed removes three degrees and Distance one, which leaves point 1 free to move on a sphere of
  // radius 10 about (1, 1, 1).
  EXPECT_EQ(report->degrees_of_freedom, 2u);  // 6 variables, rank 4
  EXPECT_NEAR(distance(at(moved, 0), {1, 1, 1}), 0, 1e-8);
  EXPECT_NEAR(distance(at(moved, 0), at(moved, 1)), 10, 1e-8);
  // The stored sketch is never changed by the feature's solve.
  const auto solved = solve_plain(s);
  ASSERT_TRUE(solved);
  EXPECT_NEAR(distance(solved->points[0], solved->points[1]), 10, 1e-8);
  EXPECT_EQ(at(s, 1), (Point3{3, 4, 1}));

  // Point 0 is already fixed at (1, 1, 1), so no position can satisfy both relations.
  s.relations.push_back(relation(c3::Fixed{0, {5, 5, 5}}));
  doc::Sketch3dFeature conflict = s;
  EXPECT_EQ(solve_sketch3d_points(conflict, {}, {})->status, solver::SolveStatus::OverConstrained);
  for (const bool english : {false, true}) {
    // The scope has to be alive during the solve, since the error text is produced there in the
    // language then in force.
    i18n::LanguageScope scope(english);
    EXPECT_EQ(solve_plain(s).error().text, english ? "3D sketch: conflicting dimensions or relations"
                                                   : "esquisse 3D : cotes ou relations en conflit");
  }
}

TEST(Sketch3dSolve, DrivenUnusableAndAnchored) {
  doc::Sketch3dFeature s = figures();
  // Driven only: nothing to solve.
  s.relations = {relation(c3::Length{0, 99}, true)};
  EXPECT_FALSE(solve_sketch3d_points(s, {}, {}));
  // Operands out of range contribute zeros and do not fail.
  s.relations = {relation(c3::Length{99, 3}), relation(c3::Tangent{0, 1}), relation(c3::PointOnCurve{0, 99})};
  // Unlike the driven relation above, these still produce a report, though none of them has usable
  // operands: there is no curve 99, and a tangency of two lines has no circle.
  const auto report = solve_sketch3d_points(s, {}, {});
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->unsatisfied.empty());
  EXPECT_FALSE(measure_relation3d(s, c3::Length{99, 0}));

  // Collinear arc points: no radius.
  doc::Sketch3dFeature flat;
  for (double x : {0.0, 1.0, 2.0}) doc::add_point3d(flat, {x, 0, 0});
  doc::add_curve3d(flat, Curve3dKind::Arc, {0, 1, 2});
  EXPECT_FALSE(measure_relation3d(flat, c3::Radius{0, 1}));

  // A point anchored on an edge slides along it; its ratio stays within 0..1.
  doc::Sketch3dFeature slide;
  doc::add_point3d(slide, {0, 0, 0}, doc::point_ref::OnEdge{{}, 0.6});  // off the symmetric start
  doc::add_point3d(slide, {0, 3, 0});
  // Point 1 is 3 away from the edge's line, so a distance of 5 puts point 0 at x = 4 or x = -4 (a
  // 3-4-5 triangle).
  slide.relations = {relation(c3::Fixed{1, {0, 3, 0}}), relation(c3::Distance{0, 1, 5})};
  const std::vector<Point3> edge{{-10, 0, 0}, {10, 0, 0}};
  // The flags mark the anchored points and the second list gives the polyline a point slides on.
  // Point 0 is anchored with a polyline, so it keeps one variable; point 1 is an ordinary free
  // point.
  const auto on_edge = solve_sketch3d_points(slide, {true, false}, {edge, std::nullopt});
  ASSERT_TRUE(on_edge);
  EXPECT_TRUE(on_edge->unsatisfied.empty());
  EXPECT_NEAR(std::abs(at(slide, 0).x), 4, 1e-7);
  EXPECT_NEAR(at(slide, 0).y, 0, 1e-12);
  // The solve also writes the new ratio back into the anchor: on this edge of length 20, x = 4
  // gives 14 / 20 = 0.7 and x = -4 gives 0.3.
  const double ratio = std::get<doc::point_ref::OnEdge>(*slide.points[0].anchor).ratio;
  EXPECT_NEAR(ratio, (at(slide, 0).x + 10) / 20, 1e-9);

  // Two anchored points: no variable; a distance that holds is fine, one that does not conflicts.
  doc::Sketch3dFeature held;
  doc::add_point3d(held, {0, 0, 0}, doc::point_ref::Origin{});
  doc::add_point3d(held, {0, 0, 0}, doc::point_ref::Origin{});
  const auto anchor = [](const doc::Point3d& p) -> Outcome<Point3> {
    return std::holds_alternative<doc::point_ref::Origin>(*p.anchor) ? Point3{0, 0, 0} : Point3{0, 0, 0};
  };
  held.relations = {relation(c3::Distance{0, 1, 0})};
  auto fine = solve_sketch3d(
      held, anchor, [](const doc::Point3d&) { return std::optional<std::vector<Point3>>{}; },
      [](const doc::Sketch3dFeature&, const doc::LinkOp3d&) {
        return Outcome<std::vector<LinkCurve>>(std::vector<LinkCurve>{});
      });
  EXPECT_TRUE(fine);
  // Both points are held at the origin, so their distance stays 0 and 4 cannot be reached.
  held.relations = {relation(c3::Distance{0, 1, 4})};
  doc::Sketch3dFeature still = held;
  EXPECT_EQ(solve_sketch3d_points(still, {true, true}, {})->status, solver::SolveStatus::OverConstrained);

  // A failing anchor is the solve's failure.
  const auto no_anchor = [](const doc::Point3d&) -> Outcome<Point3> { return failure("anchor text"); };
  // The other two callbacks are left empty, so the anchor's failure has to come back before either
  // is needed.
  EXPECT_EQ(solve_sketch3d(held, no_anchor, {}, {}).error().text, "anchor text");
}

TEST(Sketch3dSolve, DirectionsMatterForAngles) {
  doc::Sketch3dFeature s;
  doc::add_curve3d(s, Curve3dKind::Line, {doc::add_point3d(s, {0, 0, 0}), doc::add_point3d(s, {1, 0, 0})});
  doc::add_curve3d(s, Curve3dKind::Line, {doc::add_point3d(s, {0, 0, 0}), doc::add_point3d(s, {-1, 0.001, 0})});
  // Lines count as directed from first to second point, so the angle is about 179.94 and is not
  // folded to 0.06. The value inside the relation passed in, 0 here, has no effect on the
  // measurement.
  EXPECT_NEAR(*measure_relation3d(s, c3::Angle{0, 1, 0}), 180, 0.1);
  EXPECT_NEAR(*measure_relation3d(s, c3::AngleTo{0, {0, 1, 0}, 0}), 90, 1e-9);
  // Antiparallel lines are parallel.
  doc::Sketch3dFeature anti = s;
  // Makes the lines exactly antiparallel, so the relation already holds and the solve must leave
  // the point exactly where it is.
  anti.points[3].position = {-1, 0, 0};
  anti.relations = {relation(c3::Parallel{0, 1})};
  const auto report = solve_sketch3d_points(anti, {}, {});
  EXPECT_TRUE(report->unsatisfied.empty());
  EXPECT_EQ(at(anti, 3), (Point3{-1, 0, 0}));
}

TEST(PointAtRatio, WalksThePolyline) {
  const std::vector<Point3> l{{0, 0, 0}, {1, 0, 0}, {1, 3, 0}};
  // The ratio is taken over the whole length: 0.5 of 1 + 3 is 2, which is 1 along the first
  // segment and 1 up the second. Ratios outside 0..1 stop at the ends.
  EXPECT_EQ(point_at_ratio(l, 0.5), (Point3{1, 1, 0}));
  EXPECT_EQ(point_at_ratio(l, -2), (Point3{0, 0, 0}));
  EXPECT_EQ(point_at_ratio(l, 7), (Point3{1, 3, 0}));
  EXPECT_EQ(point_at_ratio({}, 0.5), (Point3{0, 0, 0}));
  // A polyline of no length has nothing to divide by, so its own point is the answer.
  const std::vector<Point3> still{{2, 2, 2}, {2, 2, 2}};
  EXPECT_EQ(point_at_ratio(still, 0.5), (Point3{2, 2, 2}));
}

}  // namespace
}  // namespace vx::features
