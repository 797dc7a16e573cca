/*
 * Checks lofting at two levels. The earlier tests call geometry helpers directly on small
 * hand-written sections; their grids are stored row by row with one column per section point, so a
 * point sits at row * columns + column. The later tests build a part from sketches and solids,
 * evaluate it whole with run, then look up a failure by feature id, measure the volume or count
 * face names by prefix. The part builders fix their feature ids, so a loft handed to them must
 * refer to those numbers. Expected messages depend on the language scope, which is opened before
 * the call that yields them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "features/evaluate.hpp"
#include "features/made/loft.hpp"
#include "features/made/loft_geometry.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "features/tests/made_fixtures.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::features {
namespace {

using namespace testing;
namespace fs = feature_status;
constexpr double pi = std::numbers::pi;

// A square section of side 2 at height z, one group of 5 corner points (closed, repeating the first).
PreparedSection square_at(double z) {
  // The repeated first point counts as a column of its own, which is why grids built from this
  // section have 5 columns and not 4.
  return PreparedSection{{{{0, 0, z}, {2, 0, z}, {2, 2, z}, {0, 2, z}, {0, 0, z}}}, std::nullopt, true};
}

TEST(LoftGrid, RowsPerSpanAndStraightColumns) {
  struct Case {
    std::size_t sections;
    bool closed;
    std::uint32_t rows;
  };
  // Each span between neighbouring sections adds 12 rows to the first one: 2 sections give 12 + 1
  // = 13, 3 give 24 + 1 = 25. Closing the loft adds a span back to the first section, so 3 give 36
  // + 1 = 37. A single section has no span and gives a grid of 0 rows, not an empty list of grids.
  for (const Case c : {Case{2, false, 13}, Case{3, false, 25}, Case{3, true, 37}, Case{1, false, 0}}) {
    std::vector<PreparedSection> s;
    for (std::size_t i = 0; i < c.sections; ++i) s.push_back(square_at(10.0 * static_cast<double>(i)));
    const auto grids = loft_grid(s, {}, {}, false, c.closed);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0].rows, c.rows) << c.sections << c.closed;
    EXPECT_EQ(grids[0].columns, 5u);
    // A grid without rows has no points to index below.
    if (c.rows == 0) continue;
    if (c.closed) {
      // The last row of a closed loft repeats the first with identical coordinates, not merely
      // close ones: with 37 rows, point k is compared with point k + 180.
      for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(grids[0].points[k], grids[0].points[k + (c.rows - 1) * 5]);
    } else {
      // Straight between two parallel sections: row r at z = 10 r / 12; a middle section is met exactly.
      EXPECT_NEAR(grids[0].points[6 * 5].z, 5.0, 1e-12);
      // Row 12 ends the first span, so index 12 * 5 = 60 is the first corner of the second
      // section.
      if (c.sections == 3) {
        EXPECT_EQ(grids[0].points[12 * 5], s[1].groups[0][0]);
      }
    }
  }
}

TEST(LoftGrid, StartTangencyLeavesAlongTheDirection) {
  std::vector<PreparedSection> s{square_at(0), square_at(10)};
  // The first section leaves along +X, with weight 2: the first rows bulge towards +X.
  s[0].directions = std::vector<std::vector<Point3>>{std::vector<Point3>(5, Point3{1, 0, 0})};
  const auto grids = loft_grid(s, doc::LoftEnd{true, 2}, {}, false, false);
  // Index 5 is the first column of row 1. Without the tangency this column would run straight up
  // at x = 0, so an x above 0.1 can come only from the start direction.
  EXPECT_GT(grids[0].points[1 * 5].x, s[0].groups[0][0].x + 0.1);
}

TEST(LoftSectionGeometry, CornersGroupsAndResampling) {
  const std::vector<Point3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // A closed outline also turns at its first and last points, so all four are corners. The same
  // points taken as open have no turn at either end, which leaves 1 and 2.
  EXPECT_EQ(outline_corners(square, true), (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_TRUE(outline_corners(square, false) == (std::vector<std::size_t>{1, 2}));
  // Groups hold point indices, and neighbouring groups share the corner between them. On a closed
  // outline the last group returns to the first corner, so group 3 is {3, 0}.
  const auto groups = split_outline(4, true, {0, 1, 2, 3});
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[3], (std::vector<std::size_t>{3, 0}));
  // With no corners a closed outline stays in one piece and still repeats its first index at the
  // end.
  EXPECT_EQ(split_outline(3, true, {}), (std::vector<std::vector<std::size_t>>{{0, 1, 2, 0}}));
  // An open outline is cut at the corner, and index 2 belongs to both pieces.
  EXPECT_EQ(split_outline(4, false, {2}), (std::vector<std::vector<std::size_t>>{{0, 1, 2}, {2, 3}}));
  // Points are spaced by length, not by input vertex: a length of 4 in 5 points gives steps of 1,
  // so the third lands at x = 2, inside the long second piece.
  const auto even = resample_polyline({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}}, 5);
  ASSERT_EQ(even.size(), 5u);
  EXPECT_NEAR(even[1].x, 1.0, 1e-12);
  EXPECT_NEAR(even[2].x, 2.0, 1e-12);
  // A polyline of zero length has no length to divide, yet the requested count is kept by
  // repeating the point.
  EXPECT_EQ(resample_polyline({{1, 1, 1}, {1, 1, 1}}, 9), std::vector<Point3>(9, Point3{1, 1, 1}));
}

TEST(LoftSectionGeometry, ChainingPiecesOfEdges) {
  // The second piece runs backwards, the third touches only the start.
  std::vector<EdgePiece> pieces{{{{0, 0, 0}, {1, 0, 0}}, 4}, {{{2, 0, 0}, {1, 0, 0}}, 5}, {{{-1, 0, 0}, {0, 0, 0}}, 6}};
  // The third piece is put in front and the second is reversed, giving x = -1, 0, 1, 2. The six
  // input points become four because each joint is kept once, and each point carries the number of
  // an edge it came from.
  auto chain = chain_section_edges(pieces);
  ASSERT_TRUE(chain);
  ASSERT_EQ(chain->size(), 4u);
  EXPECT_EQ((*chain)[0], (ChainedPoint{{-1, 0, 0}, 6}));
  EXPECT_EQ((*chain)[3], (ChainedPoint{{2, 0, 0}, 5}));
  i18n::LanguageScope english(true);
  EXPECT_EQ(chain_section_edges({}).error().text, "empty section");
  // Within 1 of the origin the tolerance is 1e-5.
  auto apart = chain_section_edges({{{{0, 0, 0}, {0.5, 0, 0}}, 0}, {{{0.5 + 1.1e-5, 0, 0}, {0.9, 0, 0}}, 1}});
  ASSERT_FALSE(apart);
  EXPECT_EQ(apart.error().text, "the edges of a section must follow one another");
  // The two gaps bracket the tolerance: 1.1e-5 is refused above, 0.9e-5 is chained here.
  EXPECT_TRUE(chain_section_edges({{{{0, 0, 0}, {0.5, 0, 0}}, 0}, {{{0.5 + 0.9e-5, 0, 0}, {0.9, 0, 0}}, 1}}));
}

TEST(LoftSectionGeometry, AlignmentPicksTheNearestTurn) {
  const PreparedSection base = square_at(0);
  PreparedSection turned = base;
  // The same square as the base, but starting one corner later. Alignment has to turn the list so
  // that it starts above (0, 0) again; otherwise the columns would twist between the sections.
  turned.groups[0] = {{2, 0, 5}, {2, 2, 5}, {0, 2, 5}, {0, 0, 5}, {2, 0, 5}};
  const PreparedSection aligned = align_section(base, turned);
  EXPECT_EQ(aligned.groups[0].front(), (Point3{0, 0, 5}));
  // A section that already lines up comes back unchanged, closing point included.
  EXPECT_EQ(align_section(base, square_at(5)), square_at(5));
}

TEST(LoftCenterline, ErrorsNumberedFromOne) {
  const std::vector<PreparedSection> s{square_at(0), square_at(10)};
  i18n::LanguageScope english(true);
  // A single point has no direction to follow, so it is refused like an empty centerline.
  EXPECT_EQ(centerline_grid(s, {{1, 1, 0}}, {}, {}, false).error().text, "empty centerline");
  // The centerline stops at z = 5, short of the second section at z = 10.
  EXPECT_EQ(centerline_grid(s, {{1, 1, 0}, {1, 1, 5}}, {}, {}, false).error().text,
            "the centerline does not pass through section 2");
  // Both sections meet the centerline at the same place, z = 0, so neither comes after the other.
  EXPECT_EQ(centerline_grid({square_at(0), square_at(0)}, {{1, 1, -5}, {1, 1, 5}}, {}, {}, false).error().text,
            "the sections must follow one another along the centerline");
  // A straight centerline through the centres gives the plain grid.
  auto along = centerline_grid(s, {{1, 1, -1}, {1, 1, 11}}, {}, {}, false);
  ASSERT_TRUE(along);
  const auto plain = loft_grid(s, {}, {}, false, false);
  for (std::size_t i = 0; i < plain[0].points.size(); ++i)
    EXPECT_NEAR(distance(along->at(0).points[i], plain[0].points[i]), 0, 1e-9);
  // What decides is where the rail crosses the sections: (1, 1) is the centre of the square, while
  // (0, 0) is one of its corners.
  EXPECT_TRUE(rail_is_centerline(s, {{1, 1, -1}, {1, 1, 11}}));
  EXPECT_FALSE(rail_is_centerline(s, {{0, 0, -1}, {0, 0, 11}}));  // on the outline
}

TEST(LoftRails, FittingErrorsAndAStraightRailThatChangesNothing) {
  const std::vector<PreparedSection> s{square_at(0), square_at(10)};
  i18n::LanguageScope english(true);
  auto grids = loft_grid(s, {}, {}, false, false);
  EXPECT_EQ(apply_rails(grids, s, {{{0, 0, 0}}}, false).error().text, "guide 1 is empty");
  // The first guide passes through the corner (2, 0) of both sections and is accepted, so the
  // message has to name the second one.
  EXPECT_EQ(apply_rails(grids, s, {{{2, 0, 0}, {2, 0, 10}}, {{9, 9, 0}, {9, 9, 10}}}, false).error().text,
            "guide 2 does not touch section 1");
  // apply_rails works on the grids in place, so a copy is needed to compare with. Taking it after
  // the refused calls limits the comparison to the next call.
  const auto before = grids;
  // The rail follows the column of corner (2, 2), which is already straight, so there is nothing
  // to move.
  ASSERT_TRUE(apply_rails(grids, s, {{{2, 2, 0}, {2, 2, 10}}}, false));
  for (std::size_t i = 0; i < grids[0].points.size(); ++i)
    EXPECT_NEAR(distance(grids[0].points[i], before[0].points[i]), 0, 1e-12);
}

TEST(LoftBoundary, FreeEdgesAndChains) {
  auto edge = [](Point3 a, Point3 b, bool two_faces) {
    TopologyEdge e;
    e.points = {a, b};
    e.face_a = 0;
    // An edge with only face_a set borders one face and counts as free.
    if (two_faces) e.face_b = 1;
    return e;
  };
  const std::vector<TopologyEdge> edges{edge({0, 0, 0}, {1, 0, 0}, false), edge({1, 0, 0}, {1, 1, 0}, false),
                                        edge({5, 5, 5}, {6, 5, 5}, false), edge({1, 1, 0}, {0, 0, 0}, true),
                                        edge({1 + 5e-5, 1, 0}, {3, 3, 0}, false)};
  // Edge 3 is left out because it has two faces, although it would close the triangle formed with
  // edges 0 and 1.
  EXPECT_EQ(free_edges(edges, 0, edges.size()), (std::vector<std::size_t>{0, 1, 2, 4}));
  // Edge 1 starts where edge 0 ends, so they form one chain. Edge 4 starts 5e-5 away from the end
  // of edge 1, which is too far to join, and stays alone like the distant edge 2.
  EXPECT_EQ(edge_chains(edges, {0, 1, 2, 4}), (std::vector<std::vector<std::size_t>>{{0, 1}, {2}, {4}}));
  EXPECT_TRUE(edge_chains(edges, {}).empty());
}

doc::Feature loft_feature(std::uint32_t id, doc::LoftFeature r) {
  return doc::Feature{doc::FeatureId{id}, "Loft", false, doc::feature_kind::Loft{std::move(r)}, std::nullopt};
}

doc::LoftFeature two_sections(std::uint32_t a, std::uint32_t b) {
  doc::LoftFeature r;
  r.sections = {doc::loft_section::Sketch{doc::FeatureId{a}}, doc::loft_section::Sketch{doc::FeatureId{b}}};
  return r;
}

// The squares are features 1 and 2 and the loft is feature 3, so the sections in r must name 1 and
// 2 and failures are looked up under 3.
doc::Part two_squares(doc::LoftFeature r) {
  return part_of({sketch_feature(1, rectangle(0, 0, 10, 10)),
                  sketch_feature(2, rectangle(0, 0, 10, 10), doc::sketch_plane::Base{doc::BasePlane::XY, 10}),
                  loft_feature(3, std::move(r))});
}

TEST(Loft, TwoSketchesLoftDirectly) {
  const PartEvaluation e = run(two_squares(two_sections(1, 2)));
  // failure_of gives null for a feature that succeeded. The streamed text is evaluated only when
  // the assertion fails, so the null pointer is not read.
  ASSERT_EQ(failure_of(e, 3), nullptr) << failure_of(e, 3)->text;
  // Two equal squares of side 10 at a distance of 10 enclose 10 * 10 * 10 = 1000.
  EXPECT_NEAR(volume(e.model), 1000, 1e-3);
  // The side faces are named after the curves of the second section, "{name}@1".
  EXPECT_EQ(count_prefixed(e.model, "F3/L"), 4u);
  EXPECT_EQ(count_prefixed(e.model, "F3/L2@1"), 1u);
  EXPECT_EQ(count_prefixed(e.model, "F3/start"), 1u);
}

TEST(Loft, EndTangencyTakesTheGeneralPathAndClosesTheSkin) {
  doc::LoftFeature r = two_sections(1, 2);
  r.start = doc::LoftEnd{true, 1};
  const PartEvaluation e = run(two_squares(r));
  ASSERT_EQ(failure_of(e, 3), nullptr) << failure_of(e, 3)->text;
  // Side faces from the general path carry a lower-case "l" in their names, where the direct path
  // uses "L"; the prefix therefore tells which path was taken.
  EXPECT_GT(count_prefixed(e.model, "F3/l"), 0u);
  EXPECT_GT(volume(e.model), 900);
}

TEST(Loft, OneSectionLeavesTheBodyAndLinesCannotMakeASolid) {
  doc::LoftFeature one;
  // A single section is not a failure: the loft adds nothing and the plate keeps its volume of
  // 12000.
  one.sections = {doc::loft_section::Sketch{doc::FeatureId{1}}};
  doc::Part part = plate();
  part.features.push_back(loft_feature(3, one));
  const PartEvaluation same = run(part);
  EXPECT_EQ(failure_of(same, 3), nullptr);
  EXPECT_NEAR(volume(same.model), 12000, 1e-6);

  sketch::Sketch a = sketch::empty_sketch(), b = sketch::empty_sketch();
  sketch::add_line(a, sketch::add_point(a, 0, 0), sketch::add_point(a, 10, 0));
  sketch::add_line(b, sketch::add_point(b, 0, 0), sketch::add_point(b, 10, 0));
  // Open sections go the general way (here by their end tangency): the skin's free boundary is one loop.
  doc::LoftFeature open = two_sections(1, 2);
  open.start = doc::LoftEnd{true, 1};
  const doc::Part lines =
      part_of({sketch_feature(1, a), sketch_feature(2, b, doc::sketch_plane::Base{doc::BasePlane::XY, 10}),
               loft_feature(3, open)});
  for (bool english : {false, true}) {
    // The part is evaluated again inside each scope, so the failure text is produced in the
    // language being checked.
    i18n::LanguageScope language(english);
    const PartEvaluation e = run(lines);
    ASSERT_NE(failure_of(e, 3), nullptr);
    EXPECT_EQ(failure_of(e, 3)->text,
              english ? "a solid loft needs closed sections" : "le lissage solide demande des sections fermees");
  }
}

sketch::Sketch circle_sketch(double r) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_circle(s, sketch::add_point(s, 0, 0), r);
  return s;
}

// Here z0 and z1 are the sketch's own second coordinates. They become heights only when the sketch
// lies in the XZ plane, as two_circles places it.
sketch::Sketch vertical_line(double x, double z0, double z1) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_line(s, sketch::add_point(s, x, z0), sketch::add_point(s, x, z1));
  return s;
}

// Any sections already in the loft are replaced; only its rails, centerline and end settings
// matter. Sketch 3 runs along the common axis from z = -1 to 21, past both circles, and sketch 4
// runs up their rim at x = 5.
doc::Part two_circles(doc::LoftFeature loft) {
  loft.sections = {doc::loft_section::Sketch{doc::FeatureId{1}}, doc::loft_section::Sketch{doc::FeatureId{2}}};
  return part_of({sketch_feature(1, circle_sketch(5)),
                  sketch_feature(2, circle_sketch(5), doc::sketch_plane::Base{doc::BasePlane::XY, 20}),
                  sketch_feature(3, vertical_line(0, -1, 21), doc::sketch_plane::Base{doc::BasePlane::XZ}),
                  sketch_feature(4, vertical_line(5, 0, 20), doc::sketch_plane::Base{doc::BasePlane::XZ}),
                  loft_feature(5, loft)});
}

// A section of model edges is checked as the section rules say before it is lofted: at least one edge,
// all of them in one plane.
TEST(Loft, AnEdgeSectionNeedsEdgesInOnePlane) {
  doc::Part part = part_of({doc::Feature{doc::FeatureId{1}, "Box1", false,
                                         doc::feature_kind::Primitive{doc::PrimitiveFeature{doc::primitive::Box{10, 10, 10}, {}, {}}},
                                         {}}});
  const PartEvaluation e = run(part);
  ASSERT_TRUE(e.snapshot);
  const BodyTopology& t = e.snapshot->topology;
  // Heights are taken from the edges themselves, so the search below does not depend on where the
  // box sits.
  double high = -1e300, low = 1e300;
  for (const TopologyEdge& edge : t.edges) {
    high = std::max(high, edge.mid_point.z);
    low = std::min(low, edge.mid_point.z);
  }
  // A top edge and the upright edge farthest from it: no plane holds both.
  std::optional<std::size_t> top, upright;
  for (std::size_t i = 0; i < t.edges.size() && !top; ++i)
    if (std::abs(t.edges[i].mid_point.z - high) < 1e-6) top = i;
  ASSERT_TRUE(top);
  // Upright edges have their midpoint halfway up. Two of the four touch the top edge at a corner
  // and so share a plane with it; their midpoints are about 7.1 away, against about 12.2 for the
  // other two. Taking the farthest gives an edge that neither meets the top edge nor is parallel
  // to it.
  for (std::size_t i = 0; i < t.edges.size(); ++i) {
    const Point3 m = t.edges[i].mid_point;
    if (std::abs(m.z - (high + low) / 2) < 1e-6 &&
        (!upright || distance(m, t.edges[*top].mid_point) > distance(t.edges[*upright].mid_point, t.edges[*top].mid_point)))
      upright = i;
  }
  ASSERT_TRUE(top && upright);
  part.features.push_back(sketch_feature(2, circle(5, 5, 3), doc::sketch_plane::Base{doc::BasePlane::XY, 30}));
  const auto failed_with = [&](std::vector<doc::EdgeRef> edges) {
    // Each attempt works on a copy, so no loft from an earlier attempt stays in the part.
    doc::Part lofted = part;
    doc::LoftFeature r;
    r.sections = {doc::loft_section::Edges{std::move(edges)}, doc::loft_section::Sketch{doc::FeatureId{2}}};
    lofted.features.push_back(loft_feature(3, std::move(r)));
    const PartEvaluation evaluated = run(lofted);
    const feature_status::Failed* failed = failure_of(evaluated, 3);
    // Success is turned into a text too, so an unexpected build shows up as a plain mismatch of
    // strings.
    return failed ? failed->text : std::string("built");
  };
  i18n::LanguageScope english(true);
  EXPECT_EQ(failed_with({*edge_ref_of(t, *top), *edge_ref_of(t, *upright)}),
            "the edges of a section must lie in one plane");
  EXPECT_EQ(failed_with({}), "section without edges");
}

TEST(Loft, ACenterlineAndARailGiveTheCylinder) {
  doc::LoftFeature with_centerline;
  with_centerline.centerline = doc::path_ref::Sketch{doc::FeatureId{3}, {}};
  doc::LoftFeature with_rail;
  with_rail.rails = {doc::path_ref::Sketch{doc::FeatureId{4}, {}}};
  doc::LoftFeature rail_as_centerline;
  rail_as_centerline.rails = {doc::path_ref::Sketch{doc::FeatureId{3}, {}}};
  // The centerline, a rail on the rim and a rail through the centres must each give the cylinder
  // of radius 5 and height 20, about 1570.8, within 2 percent.
  for (const doc::LoftFeature& loft : {with_centerline, with_rail, rail_as_centerline}) {
    const PartEvaluation e = run(two_circles(loft));
    ASSERT_EQ(failure_of(e, 5), nullptr) << failure_of(e, 5)->text;
    EXPECT_NEAR(volume(e.model), pi * 25 * 20, 0.02 * pi * 25 * 20);
    EXPECT_GT(count_prefixed(e.model, "F5/l"), 0u);
  }
}

TEST(Loft, AGuideThatMissesASectionIsNamed) {
  doc::LoftFeature loft;
  loft.rails = {doc::path_ref::Sketch{doc::FeatureId{3}, {}}, doc::path_ref::Sketch{doc::FeatureId{4}, {}}};
  // The first rail runs through the centres and becomes the centerline; the remaining one is guide 1.
  doc::Part part = two_circles(loft);
  // Index 3 holds feature 4, and the replacement keeps that id so the loft's second rail still
  // finds it. At x = 9 the line passes 4 outside the circles of radius 5.
  part.features[3] = sketch_feature(4, vertical_line(9, 0, 20), doc::sketch_plane::Base{doc::BasePlane::XZ});
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    const PartEvaluation e = run(part);
    ASSERT_NE(failure_of(e, 5), nullptr);
    EXPECT_EQ(failure_of(e, 5)->text,
              english ? "guide 1 does not touch section 1" : "le guide 1 ne touche pas la section 1");
  }
}

TEST(LoftSections, CirclesAndRectanglesAsGroups) {
  const doc::Part part =
      part_of({sketch_feature(1, circle(0, 0, 5)),
               sketch_feature(2, rectangle(-5, -5, 10, 10), doc::sketch_plane::Base{doc::BasePlane::XY, 10}),
               sketch_feature(3, rectangle(-2, -2, 4, 4), doc::sketch_plane::Base{doc::BasePlane::XY, 20})});
  const PartEvaluation e = run(part);
  const FeatureContext c{part, e.snapshot, e.sketch_frames, e.construction, e.sketches3d};
  using S = doc::loft_section::Sketch;
  // A circle and a rectangle: one group of 48 points each, the circle's last point repeating its first.
  auto mixed = loft_sections(c, {S{doc::FeatureId{1}}, S{doc::FeatureId{2}}});
  ASSERT_TRUE(mixed) << mixed.error().text;
  // The circle has no corners to pair with those of the rectangle, so the rectangle is not split
  // either: both sections need the same number of groups for their points to match.
  ASSERT_EQ(mixed->at(0).groups.size(), 1u);
  EXPECT_EQ(mixed->at(0).groups[0].size(), 48u);
  EXPECT_NEAR(distance(mixed->at(0).groups[0].front(), mixed->at(0).groups[0].back()), 0, 1e-9);
  EXPECT_EQ(mixed->at(1).groups.size(), 1u);
  // Directions along the sketch normal, towards the next section.
  ASSERT_TRUE(mixed->at(0).directions);
  EXPECT_NEAR(mixed->at(0).directions->at(0).at(0).z, 1, 1e-12);
  // The last section has no next one, so its direction points back towards the one before.
  EXPECT_NEAR(mixed->at(1).directions->at(0).at(0).z, -1, 1e-12);
  // Two rectangles: four groups of 12, corner to corner.
  auto squares = loft_sections(c, {S{doc::FeatureId{2}}, S{doc::FeatureId{3}}});
  ASSERT_TRUE(squares);
  ASSERT_EQ(squares->at(1).groups.size(), 4u);
  // Four groups of 12 make the same 48 points as the single group above.
  for (const auto& g : squares->at(1).groups) EXPECT_EQ(g.size(), 12u);
  // An open line beside a closed circle.
  sketch::Sketch line = sketch::empty_sketch();
  sketch::add_line(line, sketch::add_point(line, 0, 0), sketch::add_point(line, 5, 0));
  const doc::Part open_part = part_of({sketch_feature(1, circle(0, 0, 5)), sketch_feature(2, line)});
  const PartEvaluation open_e = run(open_part);
  const FeatureContext oc{open_part, open_e.snapshot, open_e.sketch_frames, open_e.construction, open_e.sketches3d};
  i18n::LanguageScope english(true);
  EXPECT_EQ(loft_sections(oc, {S{doc::FeatureId{1}}, S{doc::FeatureId{2}}}).error().text,
            "the sections must be all open or all closed");
  // The missing body is reported before the edge list is looked at: the same empty list on a part
  // with a body gives "section without edges".
  EXPECT_EQ(loft_sections(oc, {doc::loft_section::Edges{}}).error().text, "no body");
}

TEST(LoftSections, AnEdgeSectionLeavesAlongTheFaceAtEachPoint) {
  // The rim of a dome (a sphere r 10 cut at z = 0) lofted towards a circle below it: at every point of
  // the rim the sphere, taken at that point and not by one normal for the whole face, leads straight down.
  doc::ExtrudeFeature cut = extrusion(2, 20, doc::BooleanOp::Difference);
  // Reversed sends the cut below the sketch plane, where 40 x 40 x 20 covers the whole lower half
  // of the sphere and leaves the dome above z = 0.
  cut.extent = doc::Extent::Reversed;
  doc::Part part = part_of(
      {doc::Feature{doc::FeatureId{1}, "Sphere1", false,
                    doc::feature_kind::Primitive{doc::PrimitiveFeature{doc::primitive::Sphere{10}, {}, {}}}, {}},
       sketch_feature(2, rectangle(-20, -20, 40, 40)), extrude_feature(3, cut),
       sketch_feature(4, circle(0, 0, 6), doc::sketch_plane::Base{doc::BasePlane::XY, -30})});
  const PartEvaluation e = run(part);
  ASSERT_TRUE(e.snapshot);
  const BodyTopology& t = e.snapshot->topology;
  // The rim is found by its shape, a circular edge at height 0, and not by a fixed position in the
  // edge list.
  std::optional<doc::EdgeRef> rim;
  for (std::size_t i = 0; i < t.edges.size(); ++i)
    if (t.edges[i].circle && std::abs(t.edges[i].mid_point.z) < 1e-6) rim = edge_ref_of(t, i);
  ASSERT_TRUE(rim);
  const FeatureContext c{part, e.snapshot, e.sketch_frames, e.construction, e.sketches3d};
  auto sections = loft_sections(c, {doc::loft_section::Edges{{*rim}}, doc::loft_section::Sketch{doc::FeatureId{4}}});
  ASSERT_TRUE(sections) << sections.error().text;
  ASSERT_TRUE(sections->at(0).directions);
  // Counting the points keeps the test from passing on empty groups, where the check inside the
  // loop would not run.
  std::size_t points = 0;
  for (const auto& group : *sections->at(0).directions)
    for (const Point3& d : group) {
      ++points;
      // At (10, 0, 0) the sphere's normal is along X and the rim runs along Y, so the direction in
      // the surface across the rim is vertical; away from the dome, that is z = -1.
      EXPECT_NEAR(d.z, -1, 1e-9) << d.x << " " << d.y;
    }
  EXPECT_GT(points, 8u);
}

}  // namespace
}  // namespace vx::features
