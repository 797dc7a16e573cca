/*
 * Checks the path from a sketch to usable profiles: curves are collected as edges and closed
 * loops, walked head to tail into chains, then oriented and nested into regions with holes.
 * Sampling and placement of single curves are checked beside it, as are the texts of the errors.
 * Tests build their own sketches, in which L0 and L1 are already taken by the axes, so the first
 * line drawn is L2. Failures come back as a ProfileError in the result, which is why many checks
 * read error() directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "features/profile_chains.hpp"
#include "features/profile_points.hpp"
#include "features/regions.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::features {
namespace {

namespace profile = kernel::traits::profile;
using sketch::add_point;

std::vector<std::string> names_of(const std::vector<NamedCurve>& curves) {
  std::vector<std::string> names;
  for (const auto& c : curves) names.push_back(c.name);
  return names;
}

// The corner (x, y) is the lowest and leftmost one, and the sides become L2 to L5 since the axes
// hold the first two numbers.
sketch::Sketch square(double x, double y, double side) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_rectangle(s, x, y, side, side);
  return s;
}

void add_square(sketch::Sketch& s, double x, double y, double side) { sketch::add_rectangle(s, x, y, side, side); }

TEST(CollectSketchEdges, SkipsAxesShortLinesAndConstructionAndNamesEveryCurve) {
  sketch::Sketch s = sketch::empty_sketch();  // L0 and L1 are the axes
  sketch::add_line(s, add_point(s, 0, 0), add_point(s, 5e-7, 0));       // L2: too short
  sketch::add_line(s, add_point(s, 0, 1), add_point(s, 1e-6, 1));  // L3: just long enough
  const auto centre = add_point(s, 0, 0);
  sketch::add_arc(s, centre, 2, 0, 2 * std::numbers::pi);  // A0: a full turn
  s.conics.push_back(sketch::Conic{add_point(s, 0, 0), add_point(s, 4, 0), add_point(s, 2, 2), 0.0, false});
  sketch::add_circle(s, centre, 1);
  s.circles.push_back(sketch::Circle{centre, 1e-6, false});  // too small
  sketch::add_line(s, add_point(s, 0, 5), add_point(s, 5, 5));
  s.lines.back().centerline = true;  // L4
  Joints joints;
  const SketchGraph graph = collect_sketch_edges(s, joints, false);
  // A curve's number is its position in the sketch's own list, so a skipped curve still uses one
  // up: L2 is dropped and the next line stays L3.
  ASSERT_EQ(graph.edges.size(), 2u) << graph.edges[0].curve.name;
  EXPECT_EQ(graph.edges[0].curve.name, "L3");
  EXPECT_EQ(graph.edges[1].curve.name, "K0");
  const auto& conic = std::get<profile::Bezier>(graph.edges[1].curve.curve);
  // The conic was stored with 0.0, yet its middle weight is that of 0.01, from r / (1 - r) = 0.01
  // / 0.99. A raw zero would give the middle point no weight at all.
  EXPECT_NEAR(conic.weights[1], 0.01 / 0.99, 1e-15);
  // Curves closed in themselves never become edges; they form loops of one curve. The full-turn
  // arc arrives as a circle but keeps its name A0, and C1 is missing because a radius of 1e-6 is
  // still too small, although a line of that length is kept.
  ASSERT_EQ(graph.closed_loops.size(), 2u);
  EXPECT_EQ(graph.closed_loops[0][0].name, "A0");
  EXPECT_TRUE(std::holds_alternative<profile::Circle>(graph.closed_loops[0][0].curve));
  EXPECT_EQ(graph.closed_loops[1][0].name, "C0");
  EXPECT_TRUE(curve_is_construction(s, "L4"));
  // The second collection gets an empty Joints of its own rather than the one already handed to
  // the first.
  Joints all;
  EXPECT_EQ(collect_sketch_edges(s, all, true).edges.size(), 3u);  // the centre line with construction kept
}

TEST(CollectSketchEdges, PointsOutsideTheSketchArePassedOver) {
  sketch::Sketch s = square(0, 0, 2);
  // A curve that refers to a missing point is dropped without an error, and the four sides of the
  // square are still collected.
  s.lines.push_back(sketch::Line{sketch::PointId{0}, sketch::PointId{999}, false, false});
  s.circles.push_back(sketch::Circle{sketch::PointId{1234}, 3, false});
  Joints joints;
  const SketchGraph graph = collect_sketch_edges(s, joints, false);
  EXPECT_EQ(graph.edges.size(), 4u);
  EXPECT_TRUE(graph.closed_loops.empty());
}

TEST(CurveIsConstruction, ReadsTheNameStrictly) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_line(s, add_point(s, 0, 0), add_point(s, 1, 0));
  sketch::add_line(s, add_point(s, 0, 1), add_point(s, 1, 1));
  // Index 2 is L2, the first line drawn, because the axes fill 0 and 1.
  s.lines[2].construction = true;
  // What follows the letter must be a whole number that exists in the list. A plus sign is
  // accepted, but a minus sign, trailing letters, no digits, another prefix or an index past the
  // end all give false rather than an error.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"L2", true}, {"L+2", true}, {"L3", false}, {"L", false}, {"L-1", false}, {"Lx", false}, {"T0", false},
      {"L99", false}, {"L0", true} /* an axis line is a construction line */};
  for (const auto& [name, expected] : cases) EXPECT_EQ(curve_is_construction(s, name), expected) << name;
}

TEST(SampleProfileCurve, FixedCounts) {
  // Three collinear points span no circle, so the arc is sampled as its start and middle point.
  // The end is left out, so that the next curve can supply it without a duplicate.
  EXPECT_EQ(sample_profile_curve(profile::Arc{{0, 0}, {1, 0}, {2, 0}}), (std::vector<Point2>{{0, 0}, {1, 0}}));
  const auto quarter = sample_profile_curve(profile::Arc{{1, 0}, {std::sqrt(0.5), std::sqrt(0.5)}, {0, 1}});
  ASSERT_EQ(quarter.size(), 24u);
  const double last = std::atan2(quarter.back().y, quarter.back().x) * 180 / std::numbers::pi;
  // 24 equal steps over 90 degrees are 3.75 degrees each, and with the end dropped the last sample
  // sits at 86.25.
  EXPECT_NEAR(last, 90 - 3.75, 1e-9);
  const auto circle = sample_profile_curve(profile::Circle{{1, 1}, 2, false});
  ASSERT_EQ(circle.size(), 64u);
  // Sampling starts at angle zero, which is the centre (1, 1) plus the radius 2 along x.
  EXPECT_EQ(circle[0], (Point2{3, 1}));
  // The last vertex is dropped here too, so four points give three and a single point gives none.
  EXPECT_EQ(sample_profile_curve(profile::Polyline{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}).size(), 3u);
  EXPECT_TRUE(sample_profile_curve(profile::Polyline{{{0, 0}}}).empty());
  EXPECT_EQ(sample_profile_curve(profile::Bezier{{{0, 0}, {1, 1}, {2, 0}}, {}}).size(), 16u);
  // A spline with its own knots: 8 equal steps per control point, the closing point dropped.
  const auto spline = sample_profile_curve(profile::Spline{{{0, 0}, {1, 2}, {3, 2}, {4, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}, 3});
  ASSERT_EQ(spline.size(), 32u);
  EXPECT_EQ(spline.front(), (Point2{0, 0}));
  // Sample 16 of 32 is the parameter 0.5. These knots make the spline a cubic Bezier, so x = (0 +
  // 3·1 + 3·3 + 4) / 8 = 2 and y = (0 + 3·2 + 3·2 + 0) / 8 = 1.5.
  EXPECT_NEAR(spline[16].x, 2.0, 1e-12);
  EXPECT_NEAR(spline[16].y, 1.5, 1e-12);
}

TEST(ProfilePolyline, JoinsCurvesAndClosesCircles) {
  const std::vector<NamedCurve> l = {{"L0", profile::Line{{0, 0}, {1, 0}}}, {"L1", profile::Line{{1, 0}, {1, 1}}}};
  EXPECT_EQ(profile_polyline(l), (std::vector<Point2>{{0, 0}, {1, 0}, {1, 1}}));
  const std::vector<NamedCurve> c = {{"C0", profile::Circle{{0, 0}, 1, false}}};
  const auto points = profile_polyline(c);
  // The 64 samples of the circle plus its start once more, so that the polyline closes on itself.
  // The joined lines above list their shared corner just once.
  ASSERT_EQ(points.size(), 65u);
  EXPECT_EQ(points.front(), points.back());
  EXPECT_TRUE(profile_polyline({}).empty());
}

TEST(ProfileCurvePoints, LeaveOutTheEndPoint) {
  const FixedTolerance fine{std::nullopt, 1e-3};
  const auto circle = profile_curve_points(profile::Circle{{0, 0}, 2, false}, fine);
  ASSERT_GT(circle.size(), 8u);
  EXPECT_NEAR(circle.front().x, 2, 1e-12);
  // The start point must occur exactly once; a sampler that also returned the end of the full turn
  // would count 2.
  EXPECT_EQ(std::count_if(circle.begin(), circle.end(), [](Point2 p) { return std::abs(p.x - 2) < 1e-9 && std::abs(p.y) < 1e-9; }), 1);
  EXPECT_EQ(profile_curve_points(profile::Arc{{0, 0}, {1, 1}, {2, 2}}, fine), (std::vector<Point2>{{0, 0}, {1, 1}}));
  EXPECT_EQ(profile_curve_points(profile::Polyline{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, fine).size(), 3u);
  // Both arcs run from (1, 0) to (-1, 0), and only the middle point tells them apart: through (0,
  // 1) the second sample goes above the x axis, through (0, -1) below it.
  const auto ccw = profile_curve_points(profile::Arc{{1, 0}, {0, 1}, {-1, 0}}, fine);
  const auto cw = profile_curve_points(profile::Arc{{1, 0}, {0, -1}, {-1, 0}}, fine);
  ASSERT_GT(ccw.size(), 2u);
  EXPECT_GT(ccw[1].y, 0);
  EXPECT_LT(cw[1].y, 0);
}

TEST(PlaceCurve, LineHasTwoPointsAndItsEndAsMiddle) {
  const sketch::Sketch s = sketch::empty_sketch();
  // A frame parallel to XY but raised by 5, so the sketch point (3, 4) lands at (3, 4, 5).
  const PlaneFrame frame{{0, 0, 5}, {1, 0, 0}, {0, 1, 0}};
  const auto placed = place_curve({"L7", profile::Line{{0, 0}, {3, 4}}}, frame, {0, 0, 1}, s);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->points.size(), 2u);
  EXPECT_FALSE(placed->centre);
  EXPECT_EQ(placed->radius, 0);
  EXPECT_EQ(placed->middle, (Point3{3, 4, 5}));
  EXPECT_DOUBLE_EQ(placed->length, 5);
  EXPECT_EQ(placed->name, "L7");
}

TEST(ProfileChains, WalksChainsHeadToTail) {
  // A rectangle starts with its first line forward.
  const auto rect = sketch_chain(square(0, 0, 1), {});
  ASSERT_TRUE(rect);
  EXPECT_EQ(names_of(rect->curves), (std::vector<std::string>{"L2", "L3", "L4", "L5"}));
  // The open L-shape starts at its free end (0,0): L2 forward, then L3 reversed, ending at (1,1).
  sketch::Sketch l = sketch::empty_sketch();
  sketch::add_line(l, add_point(l, 0, 0), add_point(l, 1, 0));
  sketch::add_line(l, add_point(l, 1, 1), add_point(l, 1, 0));
  const auto chain = sketch_chain(l, {});
  ASSERT_TRUE(chain);
  ASSERT_EQ(chain->curves.size(), 2u);
  EXPECT_EQ(std::get<profile::Line>(chain->curves[0].curve), (profile::Line{{0, 0}, {1, 0}}));
  // Reversing a line swaps its ends but leaves its name alone, so the curve can still be traced
  // back to L3 in the sketch.
  EXPECT_EQ(std::get<profile::Line>(chain->curves[1].curve), (profile::Line{{1, 0}, {1, 1}}));
  EXPECT_EQ(chain->curves[1].name, "L3");
}

TEST(ProfileChains, Failures) {
  sketch::Sketch two_circles = sketch::empty_sketch();
  sketch::add_circle(two_circles, add_point(two_circles, 0, 0), 1);
  sketch::add_circle(two_circles, add_point(two_circles, 5, 0), 1);
  // With no curves named, the first circle is taken and the other ignored. Naming both asks for
  // one chain out of two separate loops, which is refused.
  const auto first = sketch_chain(two_circles, {});
  ASSERT_TRUE(first);
  EXPECT_EQ(names_of(first->curves), (std::vector<std::string>{"C0"}));
  EXPECT_EQ(chosen_chain(two_circles, {}, {"C0", "C1"}).error(), ProfileError::BranchingProfile);

  sketch::Sketch star = sketch::empty_sketch();
  const auto o = add_point(star, 0, 0);
  // All three lines share the point o, so that vertex has three curves and there is no single way
  // to walk on.
  for (int i = 0; i < 3; ++i) sketch::add_line(star, o, add_point(star, std::cos(i * 2.0), std::sin(i * 2.0)));
  EXPECT_EQ(sketch_chain(star, {}).error(), ProfileError::BranchingProfile);

  sketch::Sketch apart = sketch::empty_sketch();
  sketch::add_line(apart, add_point(apart, 0, 0), add_point(apart, 1, 0));
  sketch::add_line(apart, add_point(apart, 0, 5), add_point(apart, 1, 5));
  // Two chains that never touch report the same error as a real branch.
  EXPECT_EQ(sketch_chain(apart, {}).error(), ProfileError::BranchingProfile);

  sketch::Sketch construction = sketch::empty_sketch();
  sketch::add_line(construction, add_point(construction, 0, 0), add_point(construction, 1, 0));
  construction.lines.back().construction = true;
  EXPECT_EQ(sketch_chain(construction, {}).error(), ProfileError::NoClosedProfile);
  // Construction curves are passed over when the chain is searched for, but naming one explicitly
  // makes it usable.
  EXPECT_TRUE(chosen_chain(construction, {}, {"L2"}));
}

TEST(ProfileChains, FreeCurvesJoinWithinTheLooserTolerance) {
  const auto lines = [](double gap) {
    return std::vector<NamedCurve>{{"a", profile::Line{{0, 0}, {1, 0}}}, {"b", profile::Line{{1 + gap, 0}, {2, 0}}}};
  };
  // A gap of 5e-5 between the lines still joins them, while 2e-4 leaves two pieces and fails as a
  // branching profile.
  EXPECT_TRUE(chain_from_curves(lines(5e-5), {}));
  EXPECT_EQ(chain_from_curves(lines(2e-4), {}).error(), ProfileError::BranchingProfile);
  const std::vector<NamedCurve> open_spline = {{"s", profile::Spline{{{0, 0}, {1, 1}, {2, 0}}, {}, 3, true}}};
  EXPECT_TRUE(chain_from_curves(open_spline, {}));
}

TEST(ClosedOutline, OrientsCounterClockwise) {
  std::vector<NamedCurve> clockwise = {{"a", profile::Line{{0, 0}, {0, 1}}}, {"b", profile::Line{{0, 1}, {1, 1}}},
                                       {"c", profile::Line{{1, 1}, {1, 0}}}, {"d", profile::Line{{1, 0}, {0, 0}}}};
  const auto outline = closed_outline(clockwise, {});
  ASSERT_TRUE(outline);
  const auto& outer = outline->regions[0].outer;
  // The square was drawn up, right, down and left, which is clockwise. Turning it round reverses
  // both the order of the curves and the direction of each, so d comes first and now runs from (0,
  // 0) to (1, 0).
  EXPECT_EQ(names_of(outer), (std::vector<std::string>{"d", "c", "b", "a"}));
  EXPECT_EQ(std::get<profile::Line>(outer[0].curve), (profile::Line{{0, 0}, {1, 0}}));
  clockwise.back().curve = profile::Line{{1, 0}, {0, 2e-4}};
  EXPECT_EQ(closed_outline(clockwise, {}).error(), ProfileError::OpenProfile);
  EXPECT_EQ(closed_outline({}, {}).error(), ProfileError::NoClosedProfile);
  // A circle is a complete outline alone. Put beside an open line it no longer is, and the whole
  // outline is refused.
  EXPECT_TRUE(closed_outline({{"c", profile::Circle{{3, 3}, 1, false}}}, {}));
  EXPECT_EQ(closed_outline({{"l", profile::Line{{1, 1}, {2, 2}}}, {"c", profile::Circle{{3, 3}, 1, false}}}, {}).error(),
            ProfileError::OpenProfile);
}

TEST(SketchCurveNames, LeavesTextsOut) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_line(s, add_point(s, 0, 0), add_point(s, 1, 0));
  sketch::Text text;
  text.anchor = add_point(s, 0, 0);
  text.content = "o";
  text.height = 5;
  s.texts.push_back(text);
  sketch::add_circle(s, add_point(s, 9, 9), 1);
  EXPECT_EQ(sketch_curve_names(s), (std::vector<std::string>{"L2", "C0"}));  // never the axes
}

TEST(ClosedRegions, NestingAndOrientation) {
  sketch::Sketch s = square(0, 0, 10);
  const auto centre = add_point(s, 5, 5);
  sketch::add_circle(s, centre, 3);
  // The last argument decides what happens to curves that form no closed loop: false makes them an
  // error, true passes over them.
  auto regions = closed_regions(s, {}, false);
  ASSERT_TRUE(regions);
  ASSERT_EQ(regions->regions.size(), 1u);
  // The area is signed, so a positive value means the outer loop runs counter-clockwise. Holes run
  // the other way, hence the clockwise flag on the circle.
  EXPECT_GT(polygon_area(loop_polygon(regions->regions[0].outer)), 0);
  ASSERT_EQ(regions->regions[0].holes.size(), 1u);
  EXPECT_TRUE(std::get<profile::Circle>(regions->regions[0].holes[0][0].curve).clockwise);

  sketch::add_circle(s, centre, 1);  // an island in the hole
  regions = closed_regions(s, {}, false);
  ASSERT_TRUE(regions);
  // Nesting alternates: the square is an outline, C0 inside it is a hole, and C1 inside C0 is
  // solid again and becomes a region of its own, not a second hole of the square.
  ASSERT_EQ(regions->regions.size(), 2u);
  // In loop order: the closed curves come before the walked square.
  EXPECT_EQ(regions->regions[0].outer[0].name, "C1");
  EXPECT_TRUE(regions->regions[0].holes.empty());
  EXPECT_EQ(regions->regions[1].outer[0].name, "L2");
  ASSERT_EQ(regions->regions[1].holes.size(), 1u);
  EXPECT_EQ(regions->regions[1].holes[0][0].name, "C0");

  // (5, 7) is 2 from the centre, so inside C0 with radius 3 but outside C1 with radius 1. That is
  // the empty ring, even though the square surrounds it.
  const auto hole_pick = regions_at_points(s, {}, {{5, 7}});
  EXPECT_EQ(hole_pick.error(), ProfileError::NoProfileAtPoint);
  // The centre lies inside all three loops, yet only the island is picked, since the square's
  // region has a hole there.
  const auto island_pick = regions_at_points(s, {}, {{5, 5}});
  ASSERT_TRUE(island_pick);
  ASSERT_EQ(island_pick->regions.size(), 1u);
  EXPECT_EQ(island_pick->regions[0].outer[0].name, "C1");
}

TEST(ClosedRegions, OpenAndBranchingCurves) {
  sketch::Sketch side_by_side = square(0, 0, 1);
  add_square(side_by_side, 3, 0, 1);
  EXPECT_EQ(closed_regions(side_by_side, {}, false)->regions.size(), 2u);

  sketch::Sketch dangling = square(0, 0, 1);
  sketch::add_line(dangling, sketch::PointId{3}, add_point(dangling, -1, -1));  // from the corner (0,0)
  EXPECT_EQ(closed_regions(dangling, {}, false).error(), ProfileError::BranchingProfile);
  // Passing over open curves doesn't rescue the square: the extra line makes its corner a branch,
  // so the connected curves drop out together and no profile is left.
  EXPECT_EQ(closed_regions(dangling, {}, true).error(), ProfileError::NoClosedProfile);

  sketch::Sketch open_line = square(0, 0, 1);
  sketch::add_line(open_line, add_point(open_line, 5, 5), add_point(open_line, 6, 6));
  EXPECT_EQ(closed_regions(open_line, {}, false).error(), ProfileError::OpenProfile);
  // Here the stray line touches nothing, so only it is left out and the square survives.
  EXPECT_EQ(closed_regions(open_line, {}, true)->regions.size(), 1u);

  sketch::Sketch flat = sketch::empty_sketch();
  const auto a = add_point(flat, 0, 0), b = add_point(flat, 1, 0), c = add_point(flat, 2, 0);
  sketch::add_line(flat, a, b);
  sketch::add_line(flat, b, c);
  // The three lines close a loop whose corners all lie on y = 0. It is topologically closed but
  // encloses no area, which is an error when strict and leaves nothing when lenient.
  sketch::add_line(flat, c, a);
  EXPECT_EQ(closed_regions(flat, {}, false).error(), ProfileError::DegenerateProfile);
  EXPECT_EQ(closed_regions(flat, {}, true).error(), ProfileError::NoClosedProfile);

  sketch::Sketch chain_only = sketch::empty_sketch();
  sketch::add_line(chain_only, add_point(chain_only, 0, 0), add_point(chain_only, 1, 0));
  // A sketch without any closed loop is reported as such before the picked points matter; here
  // there are none.
  EXPECT_EQ(regions_at_points(chain_only, {}, {}).error(), ProfileError::NoClosedProfile);
}

TEST(ProfileErrorTexts, BothLanguages) {
  const std::vector<std::tuple<ProfileError, const char*, const char*>> cases = {
      {ProfileError::NoClosedProfile, "l'esquisse ne contient aucun contour ferme", "the sketch contains no closed profile"},
      {ProfileError::OpenProfile, "contour ouvert dans l'esquisse", "open profile in the sketch"},
      {ProfileError::BranchingProfile, "contour ramifie (plus de deux courbes a un sommet)",
       "branching profile (more than two curves at a vertex)"},
      {ProfileError::DegenerateProfile, "contour degenere (aire nulle)", "degenerate profile (zero area)"},
      {ProfileError::NoProfileAtPoint, "aucun profil ferme a l'endroit choisi", "no closed profile where chosen"},
  };
  for (const auto& [error, fr, en] : cases) {
    {
      // The inner block ends the French scope before the English one begins, so the two settings
      // don't overlap.
      i18n::LanguageScope french(false);
      EXPECT_EQ(profile_error_text(error), fr);
    }
    i18n::LanguageScope english(true);
    EXPECT_EQ(profile_error_text(error), en);
  }
  i18n::LanguageScope english(true);
  // These wrappers put the kind of use before the same error text, so one ProfileError reads
  // properly for a rib, a path or a profile.
  EXPECT_EQ(rib_text(ProfileError::OpenProfile), "rib: open profile in the sketch");
  EXPECT_EQ(path_text(ProfileError::NoClosedProfile), "path: the sketch contains no closed profile");
  EXPECT_EQ(profile_text(ProfileError::DegenerateProfile), "profile: degenerate profile (zero area)");
}

}  // namespace
}  // namespace vx::features
