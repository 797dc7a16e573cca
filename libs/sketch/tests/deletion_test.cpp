#include "sketch/model/deletion.hpp"

#include <gtest/gtest.h>

#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

using namespace kind;
using Map = ConstraintMap;
// Marks a removed entry, both in the expected maps and in the index tables given to
// remap_constraint.
constexpr auto none = std::nullopt;

TEST(DeletePoints, Renumbering) {
  struct Case {
    const char* name;
    std::function<SketchSelection(Sketch&)> build;  // builds the sketch, returns the selection
    // Gets the sketch after the deletion and the returned map. A failed ASSERT in here returns
    // from this function alone, so the remaining cases still run.
    std::function<void(const Sketch&, const Map&)> check;
  };
  std::vector<Case> cases = {
      {"origin, axes and axis ends never go",
       [](Sketch& s) {
         PointId p = add_point(s, 5, 5);
         SketchSelection sel;
         // Of these, just the added point 3 may go. The others must keep their indices, because
         // origin and axes refer to them.
         sel.points = {0, 1, 2, p.index};
         sel.lines = {0, 1};
         return sel;
       },
       [](const Sketch& s, const Map&) {
         EXPECT_EQ(s.points.size(), 3u);
         EXPECT_EQ(s.lines.size(), 2u);
         EXPECT_EQ(s.origin, PointId(0));
         EXPECT_EQ(s.axes, (std::pair{LineId(0), LineId(1)}));
       }},
      {"a circle goes with its centre, and so do its constraints",
       [](Sketch& s) {
         // The centre is point 3 and keep is point 4, so the surviving Coincident must name point
         // 3 afterwards.
         PointId c = add_point(s, 5, 5);
         CircleId ci = add_circle(s, c, 2);
         PointId keep = add_point(s, 9, 9);
         s.constraints.push_back(Radius{ci, 2});
         s.constraints.push_back(Coincident{keep, s.origin});
         s.constraints.push_back(ConcentricPointCircle{c, ci});
         SketchSelection sel;
         sel.points = {c.index};
         return sel;
       },
       [](const Sketch& s, const Map& m) {
         EXPECT_TRUE(s.circles.empty());
         // Radius falls with the circle and ConcentricPointCircle with both its members; the
         // constraint between them moves from 1 to 0.
         EXPECT_EQ(m, (Map{none, 0, none}));
         EXPECT_EQ(s.constraints, (std::vector<Constraint>{Coincident{PointId(3), PointId(0)}}));
       }},
      {"a deleted handle leaves the spline",
       [](Sketch& s) {
         SplineId sp = add_spline(s, {add_point(s, 0, 0), add_point(s, 1, 1), add_point(s, 2, 0)});
         PointId h = add_point(s, 0.5, 1);
         s.splines[sp.index].handles.first = h;
         // Point 4 is the spline's middle point and h is point 6. The pair goes as a whole when h
         // goes, while point 4 stays in the spline.
         s.splines[sp.index].inner.push_back({PointId(4), h});
         SketchSelection sel;
         sel.points = {h.index};
         return sel;
       },
       [](const Sketch& s, const Map&) {
         ASSERT_EQ(s.splines.size(), 1u);
         EXPECT_FALSE(s.splines[0].handles.first);
         EXPECT_TRUE(s.splines[0].inner.empty());
         EXPECT_EQ(s.splines[0].points.size(), 3u);
       }},
      {"a text loses the path whose line goes",
       [](Sketch& s) {
         LineId l = add_line(s, add_point(s, 0, 0), add_point(s, 5, 0));
         Text t;
         t.anchor = add_point(s, 1, 1);
         t.content = "A";
         t.height = 2;
         t.path = TextPath{l, false};
         s.texts.push_back(t);
         SketchSelection sel;
         sel.lines = {l.index};
         return sel;
       },
       [](const Sketch& s, const Map&) {
         ASSERT_EQ(s.texts.size(), 1u);
         EXPECT_FALSE(s.texts[0].path);
         // Still point 5: removing the line left its end points 3 and 4 in place, so nothing
         // shifted.
         EXPECT_EQ(s.texts[0].anchor, PointId(5));
       }},
      {"an empty selection is the identity",
       [](Sketch& s) {
         add_rectangle(s, 0, 0, 1, 1);
         return SketchSelection{};
       },
       [](const Sketch& s, const Map& m) {
         EXPECT_EQ(m, (Map{0, 1, 2, 3}));
         EXPECT_EQ(s.lines.size(), 6u);
       }},
      {"the first corner of a rectangle",
       [](Sketch& s) {
         Rectangle r = add_rectangle(s, 0, 0, 4, 2);
         SketchSelection sel;
         sel.points = {r.p0.index};
         return sel;
       },
       [](const Sketch& s, const Map& m) {
         EXPECT_EQ(m, (Map{none, 0, 1, none}));
         // L1 and L2 are now lines 2 and 3; the points moved down by one.
         EXPECT_EQ(s.constraints, (std::vector<Constraint>{Horizontal{LineId(3)}, Vertical{LineId(2)}}));
         EXPECT_EQ(s.lines[2], (Line{PointId(3), PointId(4), false, false}));
       }},
      {"out-of-range indices are ignored",
       [](Sketch& s) {
         add_point(s, 1, 1);
         SketchSelection sel;
         sel.points = {99};
         sel.texts = {7};
         return sel;
       },
       [](const Sketch& s, const Map&) { EXPECT_EQ(s.points.size(), 4u); }},
  };
  // Each case starts from its own fresh sketch, since the expected indices count from there. The
  // selection is built before the deletion because it holds the old indices.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sketch s = empty_sketch();
    SketchSelection sel = c.build(s);
    Map m = delete_points(s, sel);
    c.check(s, m);
  }
}

TEST(RemapConstraint, ThroughTheMaps) {
  // Each table takes an old index to its new one for a single kind of entity. Tables not filled
  // here stay empty, so a lookup in them finds nothing.
  EntityIndexMap map;
  map.tables[0] = {0, none, 1};     // points: 1 removed
  map.tables[2] = {none, 0};        // circles: 0 removed
  map.tables[3] = {none, 0};        // arcs: 0 removed
  map.tables[5] = {none, none, 0};  // ellipses
  EXPECT_EQ(remap_constraint(Distance{PointId(0), PointId(2), 4.5}, map),
            (Constraint{Distance{PointId(0), PointId(1), 4.5}}));
  EXPECT_EQ(remap_constraint(Distance{PointId(0), PointId(1), 4.5}, map), std::nullopt);
  // A round is either an arc or a circle, and the kind of id it holds picks the table. Arc 1 would
  // become 0, but circle 0 is gone, and one lost member drops the whole constraint.
  EXPECT_EQ(remap_constraint(TangentRounds{ArcId(1), CircleId(0), true}, map), std::nullopt);
  EXPECT_EQ(remap_constraint(TangentRounds{ArcId(1), CircleId(1), true}, map),
            (Constraint{TangentRounds{ArcId(0), CircleId(0), true}}));
  // Uses a copy of the map with a spline table added, so that spline 0 resolves and ellipse 2 can
  // be seen to become 0.
  EXPECT_EQ(remap_constraint(SplineJoin{SplineId(0), ArcEnd::End, EllipseId(2), true}, [&] {
              EntityIndexMap m = map;
              m.tables[4] = {0};
              return m;
            }()),
            (Constraint{SplineJoin{SplineId(0), ArcEnd::End, EllipseId(0), true}}));
  EXPECT_EQ(remap_constraint(Coincident{PointId(0), PointId(7)}, map), std::nullopt);  // past the table
}

TEST(DeleteConstraints, MapAndDrivenUntouched) {
  Sketch s = empty_sketch();
  PointId p = add_point(s, 1, 1);
  s.constraints = {Coincident{p, s.origin}, Horizontal{LineId(0)}, Vertical{LineId(1)}};
  s.driven = {Distance{p, s.origin, 1}};
  // Index 1 is given twice and 9 does not exist. Just one constraint goes, so old 2 moves to 1 and
  // not to 0.
  EXPECT_EQ(delete_constraints(s, {1, 1, 9}), (Map{0, none, 1}));
  EXPECT_EQ(s.constraints.size(), 2u);
  EXPECT_EQ(s.driven.size(), 1u);
}

TEST(DeleteWithConstraintMap, OnlyUnusedPoints) {
  Sketch s = empty_sketch();
  Rectangle r = add_rectangle(s, 0, 0, 1, 1);
  PointId orphan = add_point(s, 7, 7);
  // Being named by a constraint does not count as use: orphan belongs to no curve and can still be
  // deleted, taking this constraint along.
  s.constraints.push_back(Distance{orphan, s.origin, 3});
  s.constraints.push_back(Coincident{r.p1, r.p1});
  Sketch before = s;
  EXPECT_EQ(delete_with_constraint_map(s, {}), (Map{0, 1, 2, 3, 4, 5}));
  // p0 is an end of rectangle lines and 0 is the origin, so both are kept and the map is the
  // identity over all six constraints.
  EXPECT_EQ(delete_with_constraint_map(s, {r.p0.index, 0}), (Map{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(s, before);
  // Relies on the two calls above having changed nothing. The Distance at 4 falls with orphan and
  // the Coincident moves from 5 to 4; index 1000 is ignored.
  EXPECT_EQ(delete_with_constraint_map(s, {orphan.index, 1000}), (Map{0, 1, 2, 3, none, 4}));
  EXPECT_EQ(s.points.size(), before.points.size() - 1);
}

TEST(CopyConstraints, OnlyFullyCopiedAndNeverArcEnds) {
  // Points 0 and 2 were copied to 5 and 6; point 1 was not; arc 0 was copied to arc 1.
  EntityIndexMap map;
  map.tables[0] = {5, std::nullopt, 6};
  map.tables[3] = {1};
  const std::vector<Constraint> source{Distance{PointId{0}, PointId{2}, 4}, Distance{PointId{0}, PointId{1}, 4},
                                       ArcEndpoint{PointId{0}, ArcId{0}, ArcEnd::End}, ArcRadius{ArcId{0}, 2}};
  // The second Distance is left out because point 1 has no copy. ArcEndpoint is left out even
  // though its point and its arc both have one.
  EXPECT_EQ(copy_constraints(source, map),
            (std::vector<Constraint>{Distance{PointId{5}, PointId{6}, 4}, ArcRadius{ArcId{1}, 2}}));
}

}  // namespace
}  // namespace vx::sketch
