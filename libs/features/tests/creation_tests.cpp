/*
 * Checks the steps that turn chosen edges and sketches into geometry for sections and paths. Edge
 * references are resolved against a body's topology, the edges are given a common plane and become
 * a chain of named curves, and a section check then requires closed regions. Tests on tolerances
 * and curve kinds use hand-made edges, while the others evaluate a plate or a shaft first. Two
 * further tests cover the face mesh cache, which keeps its first result, and the screen polylines
 * of 3D sketch curves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "features/creation/face_meshes.hpp"
#include "features/creation/section_profiles.hpp"
#include "features/evaluate.hpp"
#include "features/ref_lists.hpp"
#include "features/sketch3d/screen_polylines.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::features {
namespace {

namespace space = kernel::traits::space;
namespace profile = kernel::traits::profile;

void expect_near(Point3 a, Point3 b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Sets only the samples and the circle; the adjacent faces stay empty because the plane search is
// called without names.
TopologyEdge edge(std::vector<Point3> points, std::optional<kernel::adapter::CircleData> circle = std::nullopt) {
  TopologyEdge e;
  e.points = std::move(points);
  e.circle = circle;
  return e;
}

TEST(SectionEdgesPlane, CentroidNormalAndTolerance) {
  // A right triangle at z = 2 whose three edges each carry both end points, so every corner occurs
  // twice.
  const std::vector<TopologyEdge> triangle = {edge({{0, 0, 2}, {6, 0, 2}}), edge({{6, 0, 2}, {0, 3, 2}}),
                                              edge({{0, 3, 2}, {0, 0, 2}})};
  const auto f = section_edges_plane(triangle);
  ASSERT_TRUE(f);
  // The mean of the six samples: x = 12 / 6 = 2 and y = 6 / 6 = 1.
  expect_near(f->origin, {2, 1, 2});
  expect_near(f->x_axis, {1, 0, 0});
  expect_near(cross(f->x_axis, f->y_axis), {0, 0, 1});
  // A single circle: its axis is the normal, whatever its points.
  const auto circle = section_edges_plane(
      {edge({{5, 0, 0}, {0, 5, 0}, {-5, 0, 0}, {5, 0, 0}}, kernel::adapter::CircleData{{0, 0, 0}, {0, 0, -1}, 5})});
  ASSERT_TRUE(circle);
  // The samples run counter-clockwise, which would suggest +Z; the circle's own axis points to -Z
  // and wins.
  expect_near(cross(circle->x_axis, circle->y_axis), {0, 0, -1});
  // Off the plane by up to max(v, 1) × 1e-4: v = 6 here.
  std::vector<TopologyEdge> bent = triangle;
  // One extra sample is raised by 5.9e-4, just under the limit 6 × 1e-4; the 1e-2 used next is
  // well over it.
  bent.push_back(edge({{3, 1, 2 + 5.9e-4}}));
  EXPECT_TRUE(section_edges_plane(bent));
  bent.back() = edge({{3, 1, 2 + 1e-2}});
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    EXPECT_EQ(section_edges_plane(bent).error().text, english
                                                          ? "the edges of a section must lie in one plane"
                                                          : "les aretes d'une section doivent etre dans un meme plan");
    // No edges is a failure too, not a default plane.
    EXPECT_FALSE(section_edges_plane({}));
  }
}

TEST(PolygonProfileLines, RepeatedPointsLeaveGaps) {
  // The polygon closes itself, so four points give four sides. Side 1 runs from (4, 0) to (4, 0),
  // has no length and is dropped, but the others keep their numbers: P0, P2, P3.
  const auto lines = polygon_profile_lines({{0, 0}, {4, 0}, {4, 0}, {4, 3}}, "P");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].name, "P0");
  EXPECT_EQ(lines[1].name, "P2");
  EXPECT_EQ(lines[2].name, "P3");
  // The last side leads from the last point back to the first.
  EXPECT_EQ(lines[2].curve, (ProfileCurve{profile::Line{{4, 3}, {0, 0}}}));
}

// The order of the members matters, because C++ initialises them as declared: the evaluation needs
// the part and the cache, and context and body hold pointers into the evaluation.
struct PlateSections : ::testing::Test {
  doc::Part part = testing::plate();  // 40 × 30 × 10
  EvaluationCache cache;
  PartEvaluation e = evaluate_part(cache, part, {});
  ReferenceContext context{&e.construction, &e.snapshot->topology, &part, &e.sketch_frames, &e.sketches3d};
  const BodyTopology* body = &e.snapshot->topology;
  // Each reference names the two faces that meet at the edge and gives its middle: the first side
  // is 40 long, so its middle is x = 20 on the top at z = 10.
  std::vector<doc::EdgeRef> top{{{"F2/end", "F2/L2"}, {20, 0, 10}},
                                {{"F2/end", "F2/L3"}, {40, 15, 10}},
                                {{"F2/end", "F2/L4"}, {20, 30, 10}},
                                {{"F2/end", "F2/L5"}, {0, 15, 10}}};
};

TEST_F(PlateSections, EdgeSectionsPathsAndTheirFailures) {
  const auto chain = section_profile(context, body, doc::loft_section::Edges{top});
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->curves.size(), 4u);
  EXPECT_EQ(chain->curves[0].name, "E0");
  // The plane of the edges may face up or down, so only the size of the normal's z is checked.
  EXPECT_NEAR(std::abs(cross(chain->frame.x_axis, chain->frame.y_axis).z), 1, 1e-12);
  EXPECT_NEAR(chain->frame.origin.z, 10, 1e-9);
  // The check goes one step further than section_profile and builds regions: four sides close into
  // one.
  const auto regions = check_section_profile(context, body, doc::loft_section::Edges{top});
  ASSERT_TRUE(regions);
  EXPECT_EQ(regions->regions.size(), 1u);
  const auto whole = check_section_profile(context, body, doc::loft_section::Sketch{doc::FeatureId{1}});
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->regions.size(), 1u);

  // A path takes the body directly instead of a context, and its curves carry no plane.
  const auto path = edges_as_path(body, top);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->size(), 4u);
  EXPECT_TRUE(std::holds_alternative<space::Line>((*path)[0]));

  struct Case {
    // A plain function pointer: the lambdas capture nothing and receive the fixture as an argument
    // instead.
    Outcome<ProfileChain> (*run)(PlateSections&);
    const char* fr;
    const char* en;
  };
  // One row per reason: no body at all, an edge whose faces are unknown, an empty edge list, and a
  // curve section, which this function does not handle.
  const std::vector<Case> cases = {
      {[](PlateSections& t) { return section_profile(t.context, nullptr, doc::loft_section::Edges{t.top}); },
       "aucun corps", "no body"},
      {[](PlateSections& t) {
         return section_profile(t.context, t.body, doc::loft_section::Edges{{{{"F2/end", "F9/x"}, {}}}});
       },
       "arete introuvable", "edge not found"},
      {[](PlateSections& t) { return section_profile(t.context, t.body, doc::loft_section::Edges{}); },
       "section sans aretes", "section without edges"},
      {[](PlateSections& t) { return section_profile(t.context, t.body, doc::loft_section::Curves{}); },
       "section de courbes : lissage par grille", "curve section: grid loft"},
  };
  for (const Case& c : cases) {
    for (const bool english : {false, true}) {
      i18n::LanguageScope scope(english);
      auto r = c.run(*this);
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().text, english ? c.en : c.fr);
    }
  }
  // The open three sides fail with the profile text of their kind.
  i18n::LanguageScope english(true);
  // Leaving out the fourth side opens the outline, so the region check must refuse it.
  std::vector<doc::EdgeRef> open(top.begin(), top.begin() + 3);
  EXPECT_EQ(check_section_profile(context, body, doc::loft_section::Edges{open}).error().text,
            profile_error_text(ProfileError::OpenProfile));
  EXPECT_EQ(edges_as_path(nullptr, top).error().text, "no body");
  // The path failure lists the two face names, unlike the section failure above, which only says
  // that the edge was not found.
  EXPECT_EQ(edges_as_path(body, {{{"a", "b"}, {}}}).error().text, "edge not found: a | b");
}

TEST(SectionProfile, BranchingSketchFallsBackToItsCurves) {
  // Three lines leave one centre point, so they form neither a loop nor a single chain. The
  // section must still return all three curves instead of failing.
  sketch::Sketch s = sketch::empty_sketch();
  const auto centre = sketch::add_point(s, 0, 0);
  for (const auto& [x, y] : {std::pair{5.0, 0.0}, {0.0, 5.0}, {-5.0, 0.0}})
    sketch::add_line(s, centre, sketch::add_point(s, x, y));
  const doc::Part part = testing::part_of({testing::sketch_feature(1, s)});
  // The sketch comes from the part and its placement from this map, both under the same feature
  // id.
  const FeatureMap<SketchFrame> frames{{doc::FeatureId{1}, SketchFrame{}}};
  const ReferenceContext context{nullptr, nullptr, &part, &frames, nullptr};
  const auto chain = section_profile(context, nullptr, doc::loft_section::Sketch{doc::FeatureId{1}});
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->curves.size(), 3u);
}

TEST(EdgePathCurve, CirclesArcsLinesSplines) {
  EvaluationCache cache;
  const PartEvaluation e = evaluate_part(cache, testing::shaft(), {});
  const BodyTopology& t = e.snapshot->topology;
  // The rim where the end face meets the side is a closed circle of radius 5 at z = 50, and must
  // come back as a circle, not as sampled points.
  const auto rim = edge_path_curve(t, {{"F2/end", "F2/C0"}, {5, 0, 50}});
  ASSERT_TRUE(rim);
  const auto* c = std::get_if<space::Circle>(&*rim);
  ASSERT_NE(c, nullptr);
  EXPECT_NEAR(c->radius, 5, 1e-9);
  EXPECT_NEAR(c->centre.z, 50, 1e-9);
}

// Makes a named edge from samples. The circle data is fixed to the unit circle around Z, so the
// flag fits only samples of that circle. The middle sample serves as mid point, with a default for
// an empty list.
TopologyEdge sampled_edge(std::vector<Point3> points, bool circle, std::uint64_t a, std::uint64_t b) {
  TopologyEdge e;
  e.points = std::move(points);
  e.face_a = a;
  e.face_b = b;
  if (circle) e.circle = kernel::adapter::CircleData{{0, 0, 0}, {0, 0, 1}, 1};
  e.mid_point = e.points.empty() ? Point3{} : e.points[e.points.size() / 2];
  return e;
}

TEST(RefLists, EdgesBecomePathCurvesAndTheFirstMissingReferenceIsNamed) {
  BodyTopology t;
  t.names = {"a", "b", "c", "d", "e", "f", "g", "h"};
  t.faces.resize(8);
  // full takes 33 samples around the circle and half the first 17, up to half a turn.
  std::vector<Point3> full, half;
  for (int i = 0; i <= 32; ++i) {
    const double th = 2 * 3.141592653589793 * i / 32;
    full.push_back({std::cos(th), std::sin(th), 0});
    if (i <= 16) half.push_back({std::cos(th), std::sin(th), 0});
  }
  // The sine of a full turn is not exactly zero in floating point, so the end is copied from the
  // start to make the edge closed exactly.
  full.back() = full.front();
  // Edge i lies between faces i and i + 1, so each edge has its own pair of names and can be found
  // without ambiguity.
  t.edges = {sampled_edge({{0, 0, 0}, {5, 0, 0}}, false, 0, 1), sampled_edge(full, true, 1, 2),
             sampled_edge(half, true, 2, 3),
             // Closed and without circle data: a spline, even with its samples on one line.
             sampled_edge({{0, 0, 0}, {1, 1e-7, 0}, {2, 0, 0}, {0, 0, 0}}, false, 3, 4),
             // The straightness tolerance is 1e-6 x max(length, 1) off the chord, whatever the length.
             sampled_edge({{0, 0, 0}, {500, 0.5, 0}, {1000, 0, 0}}, false, 4, 5),
             sampled_edge({{0, 0, 0}, {500, 0.0009, 0}, {1000, 0, 0}}, false, 5, 6),
             sampled_edge({{0, 0, 0}, {0.25, 0.9e-6, 0}, {0.5, 0, 0}}, false, 6, 7)};
  std::vector<doc::EdgeRef> refs;
  // Builds the references from the same names and middle points, so each must resolve back to its
  // own edge.
  for (const auto& e : t.edges)
    refs.push_back({{t.names[*e.face_a], t.names[*e.face_b]}, {e.mid_point.x, e.mid_point.y, e.mid_point.z}});
  auto curves = edge_ref_curves(t, refs);
  ASSERT_TRUE(curves) << curves.error().text;
  ASSERT_EQ(curves->size(), 7u);
  const auto* line = std::get_if<space::Line>(&(*curves)[0]);
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR(line->end.x, 5, 1e-12);
  EXPECT_TRUE(std::holds_alternative<space::Circle>((*curves)[1]));
  const auto* arc = std::get_if<space::Arc>(&(*curves)[2]);
  ASSERT_NE(arc, nullptr);
  // Sample 8 of the half circle is at a quarter turn, (0, 1, 0), and becomes the arc's middle.
  EXPECT_NEAR(arc->mid.y, 1.0, 1e-12);
  EXPECT_TRUE(std::holds_alternative<space::Spline>((*curves)[3]));
  // The limit is 1e-6 × 1000 = 1e-3: a bow of 0.5 is a spline, and the next edge's 0.0009 is still
  // a line. For the 0.5 long edge the length counts as 1, so the limit is 1e-6 and 0.9e-6 passes.
  EXPECT_TRUE(std::holds_alternative<space::Spline>((*curves)[4])) << "a 1000 mm edge bowed by 0.5 mm";
  EXPECT_TRUE(std::holds_alternative<space::Line>((*curves)[5])) << "within 1e-3 of a 1000 mm chord";
  EXPECT_TRUE(std::holds_alternative<space::Line>((*curves)[6])) << "within 1e-6 of a 0.5 mm chord";

  // The unknown reference stands between two good ones, so one miss fails the whole list and is
  // the one named.
  std::vector<doc::EdgeRef> missing{refs[0], {{"x", "y"}, {}}, refs[1]};
  EXPECT_EQ(edge_ref_curves(t, missing).error().text, "arete introuvable : x | y");
  {
    i18n::LanguageScope english(true);
    EXPECT_EQ(resolve_edge_refs(t, missing).error().text, "edge not found: x | y");
    // The section variant leaves the names out of its text.
    EXPECT_EQ(resolve_section_edges(t, missing).error().text, "edge not found");
    EXPECT_EQ(resolve_face_refs(t, {{"zz", {}}}).error().text, "face not found: zz");
  }
  EXPECT_EQ(*resolve_edge_refs(t, {refs[2]}), (std::vector<std::size_t>{2}));
  // This variant returns the edges themselves, where resolve_edge_refs returns indices.
  EXPECT_EQ(resolve_section_edges(t, {refs[2]})->front(), t.edges[2]);
  EXPECT_EQ(*resolve_face_refs(t, {{"c", {}}}), (std::vector<std::size_t>{2}));
}

TEST(FaceMeshesOnce, KeptWithTheirFailure) {
  FaceMeshCache none;
  i18n::LanguageScope english(true);
  // The failure for a missing body is stored in the cache like a result.
  EXPECT_EQ(face_meshes_once(none, nullptr).error().text, "no body");
  EvaluationCache cache;
  const PartEvaluation e = evaluate_part(cache, testing::plate(), {});
  // A valid snapshot no longer helps once the failure is stored, so a cache belongs to one
  // snapshot and a new one needs a new cache.
  EXPECT_EQ(face_meshes_once(none, e.snapshot.get()).error().text, "no body");  // kept from the first call
  FaceMeshCache plate;
  const auto& meshes = face_meshes_once(plate, e.snapshot.get());
  ASSERT_TRUE(meshes);
  EXPECT_EQ(meshes->size(), 6u);
  // The stored meshes are returned by reference and the argument is not looked at again: even null
  // gives the same address.
  EXPECT_EQ(&face_meshes_once(plate, nullptr), &meshes);
}

TEST(CurveHitPolylines, OnePolylinePerDrawnCurve) {
  tessellate::ScreenView view;
  // An identity projection for any aspect ratio, so curve coordinates are already screen
  // coordinates from -1 to 1.
  view.projection = [](float) {
    tessellate::ProjectionMatrix m{};
    for (int i = 0; i < 4; ++i) m[i][i] = 1;
    return m;
  };
  view.rect_min = {0, 0};
  view.rect_max = {200, 100};
  kernel::traits::ViewFrustum frustum;
  // The frustum gets the same matrix, so both descriptions of the view agree.
  frustum.view_projection = view.projection(2);
  frustum.viewport_height = 100;
  frustum.orthographic = true;
  frustum.ortho_distance = 1;
  const std::vector<NamedCurve3d> curves = {
      {space::Line{{0, 0, 0}, {0.5, 0.5, 0}}, "C0", false},
      {space::Line{{1, 1, 0}, {2, 2, 0}}, "C1", true},
      {space::Circle{{0, 0, 0}, {0, 0, 1}, 0.5}, "C2", false},
  };
  const auto lines = curve_hit_polylines(curves, view, frustum);
  // C1 carries the flag that keeps it from being drawn, so only C0 and C2 give a polyline.
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 2u);
  EXPECT_FLOAT_EQ(lines[0][0][0], 100);
  EXPECT_FLOAT_EQ(lines[0][0][1], 50);
  // x = 0.5 maps to 100 + 0.5 × 100 = 150. y points down on the screen, so 0.5 maps to 50 - 0.5 ×
  // 50 = 25.
  EXPECT_FLOAT_EQ(lines[0][1][0], 150);
  EXPECT_FLOAT_EQ(lines[0][1][1], 25);
  // A line needs only its two ends, but a circle must be sampled finely enough to be hit along its
  // curve.
  EXPECT_GE(lines[1].size(), 16u);
  const std::vector<NamedCurve3d> hidden = {{space::Line{{0, 0, 0}, {1, 0, 0}}, "C0", true}};
  EXPECT_TRUE(curve_hit_polylines(hidden, view, frustum).empty());
}

}  // namespace
}  // namespace vx::features
