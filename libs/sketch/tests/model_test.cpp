/*
 * Checks the sketch model and its helpers. Each test starts from an empty sketch, changes it
 * through the creation helpers or by pushing entities straight into its vectors, then reads the
 * vectors back. Ids are positions in those vectors, and an empty sketch already holds three points
 * and two lines, so the first point a test adds gets id 3 and the first line id 2. The later tests
 * cover the tables that describe constraints and the check that refuses ids with no entity behind
 * them.
 */
#include "sketch/model/model.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "sketch/model/constraint_info.hpp"
#include "sketch/model/validate.hpp"

namespace vx::sketch {
namespace {

using namespace kind;

TEST(SketchModel, EmptySketchAndCreation) {
  Sketch s = empty_sketch();
  EXPECT_EQ(s.points.size(), 3u);
  EXPECT_EQ(s.lines.size(), 2u);
  EXPECT_TRUE(s.points[1].fixed);
  EXPECT_TRUE(s.lines[1].construction);
  EXPECT_TRUE(is_empty_sketch(s));
  s.constraints.push_back(Horizontal{LineId(0)});
  EXPECT_TRUE(is_empty_sketch(s));
  for (std::uint64_t count : {0u, 1u, 2u}) {
    Sketch t = empty_sketch();
    // A side count below three is raised to three rather than refused: 0, 1 and 2 each give a
    // triangle.
    EXPECT_EQ(add_polygon(t, t.origin, 1.0, count, 0.0).size(), 3u);
  }
  EXPECT_FALSE(is_empty_sketch([] {
    Sketch t = empty_sketch();
    add_point(t, 3, 3);
    return t;
  }()));
}

TEST(SketchModel, ArcReusesPointsButNeverAxisEnds) {
  Sketch s = empty_sketch();
  PointId existing = add_point(s, 0, 2 + 0.5e-7);
  // The arc ends at (0, 2), 0.5e-7 from the existing point, which is close enough to be reused.
  // Points 0 to 2 are built in and the existing one is 3, so the new start point gets id 4.
  auto [arc, start, end] = add_arc(s, s.origin, 2, 0, std::numbers::pi / 2);
  EXPECT_EQ(end, existing);
  EXPECT_EQ(start, PointId(4));  // (2, 0) is a new point
  // One ArcEndpoint per end: the reused end point is tied to the arc just like the new one.
  ASSERT_EQ(s.constraints.size(), 2u);
  EXPECT_EQ(s.constraints[0], (Constraint{ArcEndpoint{start, arc, ArcEnd::Start}}));
  // An end at (1, 0) never takes the axis end point, though the origin can be found.
  auto [arc2, start2, end2] = add_arc(s, s.origin, 1, 0, std::numbers::pi);
  EXPECT_NE(start2, PointId(1));
  EXPECT_EQ(find_or_add_point(s, 0, 0), s.origin);
  EXPECT_EQ(find_or_add_point(s, 5 + 0.99e-7, 5), find_or_add_point(s, 5, 5));
  std::size_t n = s.points.size();
  find_or_add_point(s, 5 + 1e-7, 5);
  EXPECT_EQ(s.points.size(), n + 1);
}

TEST(SketchModel, RectangleOrder) {
  Sketch s = empty_sketch();
  Rectangle r = add_rectangle(s, 1, 2, 3, 4);
  // The arguments are a corner and a size: (1 + 3, 2 + 4) gives the opposite corner.
  EXPECT_EQ(s.points[r.p2.index].pos, (DVec2{4, 6}));
  EXPECT_EQ(s.constraints, (std::vector<Constraint>{Horizontal{r.l0}, Horizontal{r.l2}, Vertical{r.l1},
                                                    Vertical{r.l3}}));
}

TEST(SketchModel, CenterlinesIsolatedPointsLabels) {
  Sketch s = empty_sketch();
  s.lines[0].centerline = true;
  EXPECT_FALSE(first_centerline(s));
  LineId l = add_line(s, add_point(s, 0, 0), add_point(s, 0, 5));
  s.lines[l.index].centerline = true;
  EXPECT_EQ(first_centerline(s), l);

  add_point(s, 7, 8);
  add_arc(s, add_point(s, 20, 20), 1, 0, 1);  // its centre and end points belong to it
  EXPECT_EQ(isolated_point_positions(s), (std::vector<DVec2>{{7, 8}}));

  Constraint d = Distance{PointId(3), PointId(4), 5};
  set_label_shift(s, d, 1, 2);
  set_label_shift(s, d, 3, 4);
  // The label is found by its dimension key, so the second shift replaced the first instead of
  // adding an entry.
  EXPECT_EQ(s.labels, (std::vector<DimLabel>{{"D3-4", {3, 4}}}));
  // A zero shift removes the entry. A Coincident has no dimension key, so the call after it stores
  // nothing.
  set_label_shift(s, d, 0, 0);
  EXPECT_TRUE(s.labels.empty());
  set_label_shift(s, Coincident{PointId(3), PointId(4)}, 1, 1);
  EXPECT_TRUE(s.labels.empty());
}

TEST(SketchModel, UnlinkClearsSiblings) {
  Sketch s = empty_sketch();
  PointId a = add_point(s, 0, 0), b = add_point(s, 1, 0), c = add_point(s, 2, 0);
  s.points[a.index].link = Link{7, 0};
  s.points[b.index].link = Link{7, 1};
  s.points[c.index].link = Link{8, 0};
  SketchSelection sel;
  sel.points = {a.index};
  // Selecting one point clears the whole group sharing the first Link number: a and b have 7, c
  // has 8 and keeps its link.
  EXPECT_EQ(unlink_points(s, sel), 2u);
  EXPECT_FALSE(s.points[b.index].link);
  EXPECT_TRUE(s.points[c.index].link);
}

TEST(ConstraintInfo, EntitiesLabelsKeys) {
  struct Row {
    Constraint c;
    // The lists run points, lines, circles, arcs, splines, ellipses, conics. Repeated ids stay, as
    // EqualRadius on circle 2 twice shows.
    ConstraintEntities entities;
    std::optional<std::string> key;
    const char* fr;
    const char* en;
  };
  std::vector<Row> rows = {
      {Distance{PointId(0), PointId(12), 1}, {{0, 12}, {}, {}, {}, {}, {}, {}}, "D0-12", "Distance", "Distance"},
      {Distance{PointId(12), PointId(0), 1}, {{12, 0}, {}, {}, {}, {}, {}, {}}, "D12-0", "Distance", "Distance"},
      {Horizontal{LineId(3)}, {{}, {3}, {}, {}, {}, {}, {}}, std::nullopt, "Horizontal", "Horizontal"},
      {EqualRadius{CircleId(2), CircleId(2)}, {{}, {}, {2, 2}, {}, {}, {}, {}}, std::nullopt, "Meme rayon", "Equal radius"},
      {Symmetric{PointId(1), PointId(2), LineId(4)}, {{1, 2}, {4}, {}, {}, {}, {}, {}}, std::nullopt, "Symetrique", "Symmetric"},
      {TangentRounds{CircleId(0), ArcId(2), false}, {{}, {}, {0}, {2}, {}, {}, {}}, std::nullopt, "Tangente", "Tangent"},
      {RadiusOffset{CircleId(1), ArcId(3), 2}, {{}, {}, {1}, {3}, {}, {}, {}}, "Qc1-a3", "Decalage", "Offset"},
      {LinearDiameter{LineId(2), PointId(5), 4}, {{5}, {2}, {}, {}, {}, {}, {}}, std::nullopt, "Diametre lineaire", "Linear diameter"},
      {TangentEllipseAt{PointId(1), ArcId(0), EllipseId(3)}, {{1}, {}, {}, {0}, {}, {3}, {}}, std::nullopt, "Tangente (ellipse)", "Tangent (ellipse)"},
      {SplineJoin{SplineId(1), ArcEnd::Start, ConicId(2), false}, {{}, {}, {}, {}, {1}, {}, {2}}, std::nullopt, "Raccord tangent (G1)", "Tangent join (G1)"},
      {SplineJoin{SplineId(1), ArcEnd::Start, LineId(2), true}, {{}, {2}, {}, {}, {1}, {}, {}}, std::nullopt, "Raccord courbure (G2)", "Curvature join (G2)"},
      {EllipseMajor{EllipseId(0), 1}, {{}, {}, {}, {}, {}, {0}, {}}, "E0", "Grand rayon", "Major radius"},
      {EllipseMinor{EllipseId(0), 1}, {{}, {}, {}, {}, {}, {0}, {}}, "e0", "Petit rayon", "Minor radius"},
      {Angle{LineId(2), LineId(3), 1}, {{}, {2, 3}, {}, {}, {}, {}, {}}, "G2-3", "Angle", "Angle"},
      {Diameter{CircleId(1), 1}, {{}, {}, {1}, {}, {}, {}, {}}, "O1", "Diametre", "Diameter"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(constraint_kind_name(r.c));
    EXPECT_EQ(constraint_entities(r.c), r.entities);
    // Keys keep the order of the ids, so D0-12 and D12-0 are different labels. Case matters too:
    // E0 is the major radius, e0 the minor.
    EXPECT_EQ(dimension_key(r.c), r.key);
    {
      i18n::LanguageScope fr(false);
      EXPECT_EQ(constraint_label(r.c), r.fr);
    }
    i18n::LanguageScope en(true);
    EXPECT_EQ(constraint_label(r.c), r.en);
  }
  EXPECT_EQ(equation_count(SplineJoin{SplineId(0), ArcEnd::End, LineId(0), false}), 1u);
  // Asking for curvature adds a second equation to the tangent one.
  EXPECT_EQ(equation_count(SplineJoin{SplineId(0), ArcEnd::End, LineId(0), true}), 2u);
  EXPECT_EQ(constraint_kind_name(0), "Coincident");
  EXPECT_EQ(constraint_kind_name(55), "SplineJoin");
}

TEST(Validate, OutsideIdsAreRefusedWithAText) {
  Sketch s = empty_sketch();
  EXPECT_TRUE(validate_sketch(s));
  s.lines.push_back(Line{PointId(0), PointId(99), false, false});
  auto bad = validate_sketch(s);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().en, "invalid id: point 99 in line 2");
  EXPECT_EQ(bad.error().fr, "identifiant invalide : point 99 dans la ligne 2");
  Sketch t = empty_sketch();
  t.constraints.push_back(TangentRounds{CircleId(0), ArcId(0), false});
  // Both the circle and the arc are absent; the text names the circle, the first of the two.
  EXPECT_EQ(validate_sketch(t).error().en, "invalid id: circle 0 in constraint 0");
  EXPECT_FALSE(validate_constraint(t, SplineJoin{SplineId(0), ArcEnd::End, LineId(1), false}));
  EXPECT_TRUE(validate_constraint(t, Horizontal{LineId(1)}));
}

}  // namespace
}  // namespace vx::sketch
