/*
 * Builds parts in which a section is carried along a path, as pipes, sweeps and coils, then
 * compares the evaluated solids with figures worked out by hand. Where a volume is expected, it is
 * the section's area times the path's length, backed by bounding boxes and by face names such as
 * F2/start. Paths come from flat sketches, 3D sketches or model edges, and a plane or face can
 * limit an open one. The Spiral tests call spiral_path directly for its points, frame and
 * refusals, apart from the last, which builds the solid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc-model/edits/sketch3d_edit.hpp"
#include "features/evaluate.hpp"
#include "features/made/coil.hpp"
#include "features/tests/fixtures.hpp"
#include "features/tests/made_fixtures.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::features {
namespace {

using namespace testing;
namespace fs = feature_status;
constexpr double pi = std::numbers::pi;

// Looks for the whole name, not a prefix. body is dereferenced unchecked, so callers first assert
// that the feature did not fail.
bool has_name(const SharedBody& body, std::string_view name) {
  const auto& n = body->topology.names;
  return std::find(n.begin(), n.end(), name) != n.end();
}

// A line on the XZ plane, from (0, z0) to (0, z1): along Z at the origin.
sketch::Sketch vertical_line(double z0, double z1) {
  // On the XZ plane the sketch's second coordinate is the model's z, so callers have to pass that
  // plane for the line to stand upright.
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_line(s, sketch::add_point(s, 0, z0), sketch::add_point(s, 0, z1));
  return s;
}

doc::Feature feature(std::uint32_t id, doc::FeatureKind kind) {
  return doc::Feature{doc::FeatureId{id}, "F" + std::to_string(id), false, std::move(kind), std::nullopt};
}

// Sets only the path and the size, and leaves operation, wall and limits at their defaults for the
// test to change. size is the outside diameter: the tests expect a section of π × 2² for a size of
// 4.
doc::PipeFeature pipe_on(std::uint32_t path, double size) {
  doc::PipeFeature p;
  p.path = doc::FeatureId{path};
  p.size = size;
  return p;
}

TEST(Pipe, AlongASketchLineWithItsFacesNamed) {
  doc::Part part = part_of({sketch_feature(1, vertical_line(0, 30), doc::sketch_plane::Base{doc::BasePlane::XZ}),
                            feature(2, doc::feature_kind::Pipe{pipe_on(1, 4)})});
  const PartEvaluation e = run(part);
  ASSERT_EQ(failure_of(e, 2), nullptr) << failure_of(e, 2)->text;
  // Size 4 means radius 2, so the section is π × 4 and the volume over a length of 30 is about
  // 377.
  EXPECT_NEAR(volume(e.model), pi * 4 * 30, 0.5);
  for (const char* n : {"F2/outer", "F2/start", "F2/end"}) EXPECT_TRUE(has_name(e.model, n)) << n;
  doc::PipeFeature hollow = pipe_on(1, 4);
  hollow.hollow = true;
  hollow.wall = 1;
  // The index is the position in the list, not the id: features[1] is the feature with id 2.
  part.features[1] = feature(2, doc::feature_kind::Pipe{hollow});
  const PartEvaluation h = run(part);
  ASSERT_EQ(failure_of(h, 2), nullptr) << failure_of(h, 2)->text;
  // A wall of 1 inside the radius of 2 leaves a bore of radius 1, so the section is π × (2² - 1²)
  // = 3π and the volume about 283.
  EXPECT_NEAR(volume(h.model), pi * (4 - 1) * 30, 0.5);
  EXPECT_TRUE(has_name(h.model, "F2/inner"));
}

TEST(Pipe, ALimitedEndIsExtendedThenCutOnThePlane) {
  // A path from z 5 to 30 stopped at the start on the XY plane: extended by 2001 without a body, then cut.
  doc::PipeFeature p = pipe_on(1, 4);
  p.start_limit = doc::plane_ref::Base{doc::BasePlane::XY};
  const PartEvaluation e =
      run(part_of({sketch_feature(1, vertical_line(5, 30), doc::sketch_plane::Base{doc::BasePlane::XZ}),
                   feature(2, doc::feature_kind::Pipe{p})}));
  ASSERT_EQ(failure_of(e, 2), nullptr) << failure_of(e, 2)->text;
  // The limit lengthens the pipe here: the path alone is 25 long and would give about 314, while
  // reaching down to z = 0 makes it 30 long and about 377.
  EXPECT_NEAR(volume(e.model), pi * 4 * 30, 0.5);
  const auto box = kernel::adapter::measure_volume(e.model->shape);
  EXPECT_NEAR(box.min.z, 0, 1e-3);
  EXPECT_NEAR(box.max.z, 30, 1e-3);
  EXPECT_TRUE(has_name(e.model, "F2/start"));
  EXPECT_TRUE(has_name(e.model, "F2/end"));
}

TEST(Pipe, StoppedOnACurvedFace) {
  // A shaft of radius 5 along Z; a pipe along X at height 25 from x = −30 towards it, stopped on its side.
  doc::Part part = shaft();
  sketch::Sketch s = sketch::empty_sketch();
  // The path ends at x = -15, 10 short of the shaft's side at x = -5, so the pipe must be extended
  // to reach the face.
  sketch::add_line(s, sketch::add_point(s, -30, 25), sketch::add_point(s, -15, 25));
  part.features.push_back(sketch_feature(3, s, doc::sketch_plane::Base{doc::BasePlane::XZ}));
  doc::PipeFeature p = pipe_on(3, 2);
  // As a new body the pipe is not fused with the shaft, so it can be measured alone as bodies[1].
  p.op = doc::BooleanOp::NewBody;
  // The line of the pipe would meet the cylinder on both sides, at x = -5 and x = 5. The point
  // given with the face lies on the near one.
  p.end_limit = doc::plane_ref::Face{doc::FaceRef{"F2/C0", {-5, 0, 25}}};
  part.features.push_back(feature(4, doc::feature_kind::Pipe{p}));
  const PartEvaluation e = run(part);
  ASSERT_EQ(failure_of(e, 4), nullptr) << failure_of(e, 4)->text;
  ASSERT_EQ(e.bodies.size(), 2u);
  const auto m = kernel::adapter::measure_volume(e.bodies[1].data->shape);
  EXPECT_NEAR(m.min.x, -30, 1e-3);
  // The pipe has radius 1, and at y = ±1 the shaft's surface lies at x = -√(25 - 1) ≈ -4.9. The
  // curved end therefore reaches slightly further there than at y = 0, where it stops at -5.
  EXPECT_NEAR(m.max.x, -4.9, 0.1);  // up to the shaft's side, a little past its axis line at the pipe's edge
  EXPECT_TRUE(has_name(e.bodies[1].data, "F4/end"));
}

TEST(Pipe, LimitsNeedAnOpenPathInBothLanguages) {
  doc::PipeFeature p = pipe_on(1, 2);
  const doc::Part closed_loop =
      part_of({sketch_feature(1, rectangle(0, 0, 20, 10)), feature(2, doc::feature_kind::Pipe{p})});
  // closed_loop holds its own copy of p, so the limit set on p afterwards does not reach it. This
  // shows that the refusal below comes from the limit and not from the closed path.
  EXPECT_EQ(failure_of(run(closed_loop), 2), nullptr);  // builds without limits
  p.end_limit = doc::plane_ref::Base{doc::BasePlane::YZ};
  const doc::Part limited =
      part_of({sketch_feature(1, rectangle(0, 0, 20, 10)), feature(2, doc::feature_kind::Pipe{p})});
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    const PartEvaluation e = run(limited);
    ASSERT_NE(failure_of(e, 2), nullptr);
    EXPECT_EQ(failure_of(e, 2)->text,
              english ? "a limit needs an open path" : "une limite demande une trajectoire ouverte");
  }
}

TEST(Pipe, ModelEdgesWinOverTheNamedSketch) {
  doc::Part part = plate();
  // The sketch would give a 30 mm path; the edge between the top face and the side at y = 0 is 40 long.
  part.features.push_back(sketch_feature(3, vertical_line(0, 30), doc::sketch_plane::Base{doc::BasePlane::XZ}));
  doc::PipeFeature p = pipe_on(3, 2);
  // As a new body the pipe stays apart from the plate, so its own volume can be compared.
  p.op = doc::BooleanOp::NewBody;
  // Evaluated before the pipe is added, to read the face names and the mid point that the edge
  // reference needs. t points into this result.
  const PartEvaluation plain = run(part);
  const auto& t = plain.model->topology;
  std::optional<doc::EdgeRef> top_front;
  for (const auto& edge : t.edges) {
    if (!edge.face_a || !edge.face_b) continue;
    const std::string& a = t.names[*edge.face_a];
    const std::string& b = t.names[*edge.face_b];
    if ((a == "F2/end" || b == "F2/end") && std::abs(edge.mid_point.y) < 1e-6) {
      auto key = edge_key(a, b);
      top_front = doc::EdgeRef{{key.first, key.second}, {edge.mid_point.x, edge.mid_point.y, edge.mid_point.z}};
    }
  }
  ASSERT_TRUE(top_front);
  // path still names sketch 3, which is a usable path by itself, so only the volume can show which
  // of the two was followed.
  p.edges = {*top_front};
  part.features.push_back(feature(4, doc::feature_kind::Pipe{p}));
  const PartEvaluation e = run(part);
  ASSERT_EQ(failure_of(e, 4), nullptr) << failure_of(e, 4)->text;
  ASSERT_EQ(e.bodies.size(), 2u);
  // Radius 1 along the 40 long edge gives about 125.7. The 30 long sketch line would give about
  // 94.2, far outside the tolerance.
  EXPECT_NEAR(volume(e.bodies[1].data), pi * 40, 0.3);
}

TEST(Pipe, APathThatDoesNotChainSaysSo) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto c = sketch::add_point(s, 0, 0);
  // The three lines start at the same point c, so three curves meet there and the path has no
  // single way on. They are joined by sharing the point, not by having equal coordinates.
  for (auto [x, y] : {std::pair{10.0, 0.0}, {0.0, 10.0}, {-10.0, 0.0}})
    sketch::add_line(s, c, sketch::add_point(s, x, y));
  i18n::LanguageScope english(true);
  const PartEvaluation e = run(part_of({sketch_feature(1, s), feature(2, doc::feature_kind::Pipe{pipe_on(1, 2)})}));
  ASSERT_NE(failure_of(e, 2), nullptr);
  EXPECT_EQ(failure_of(e, 2)->text, "path: branching profile (more than two curves at a vertex)");
}

TEST(Sweep, AProfileAlongASketchPath) {
  doc::SweepFeature r;
  r.profile = doc::FeatureId{1};
  r.path = doc::FeatureId{2};
  const PartEvaluation e =
      run(part_of({sketch_feature(1, circle(0, 0, 2)),
                   sketch_feature(2, vertical_line(0, 20), doc::sketch_plane::Base{doc::BasePlane::XZ}),
                   feature(3, doc::feature_kind::Sweep{r})}));
  ASSERT_EQ(failure_of(e, 3), nullptr) << failure_of(e, 3)->text;
  // The third argument of circle is a radius, unlike a pipe's size, so the section is π × 2² and
  // the volume over 20 about 251.
  EXPECT_NEAR(volume(e.model), pi * 4 * 20, 0.5);
  EXPECT_TRUE(has_name(e.model, "F3/start"));
}

// A sketch of one circle is a closed path: a pipe or a profile taken round it makes a ring.
TEST(Sweep, AlongASketchOfOneCircle) {
  // A torus has the volume 2π²Rr², here 2π² × 20 × 2² ≈ 1579.
  constexpr double ring = 2 * pi * pi * 20 * 2 * 2;  // a torus of radii 20 and 2
  doc::SweepFeature r;
  r.profile = doc::FeatureId{1};
  r.path = doc::FeatureId{2};
  const PartEvaluation swept =
      run(part_of({sketch_feature(1, circle(20, 0, 2), doc::sketch_plane::Base{doc::BasePlane::XZ}),
                   sketch_feature(2, circle(0, 0, 20)), feature(3, doc::feature_kind::Sweep{r})}));
  ASSERT_EQ(failure_of(swept, 3), nullptr) << failure_of(swept, 3)->text;
  EXPECT_NEAR(volume(swept.model), ring, 0.01 * ring);

  // A pipe of size 4 has the radius 2 of the profile swept above, so the same ring is expected
  // without a profile sketch.
  const PartEvaluation piped =
      run(part_of({sketch_feature(1, circle(0, 0, 20)), feature(2, doc::feature_kind::Pipe{pipe_on(1, 4)})}));
  ASSERT_EQ(failure_of(piped, 2), nullptr) << failure_of(piped, 2)->text;
  EXPECT_NEAR(volume(piped.model), ring, 0.01 * ring);
}

// ---- paths drawn in a 3D sketch

doc::Feature sketch3d_feature(std::uint32_t id, doc::Sketch3dFeature s) {
  return doc::Feature{doc::FeatureId{id}, "Sketch3d", false, doc::feature_kind::Sketch3d{std::move(s)}, std::nullopt};
}

// Each call adds two points of its own, so lines drawn this way meet by equal coordinates and not
// by shared points. The braces create the point for a before the one for b.
doc::Index line3d(doc::Sketch3dFeature& s, doc::Vec3 a, doc::Vec3 b) {
  return doc::add_curve3d(s, doc::Curve3dKind::Line, {doc::add_point3d(s, a), doc::add_point3d(s, b)});
}

// A helix about Z through (3, 0, 0): pitch 4, two turns, 2 × √((6π)² + 4²) long.
doc::Sketch3dFeature helix_sketch() {
  doc::Sketch3dFeature s;
  doc::Curve3d helix{doc::Curve3dKind::Helix,
                     {doc::add_point3d(s, {0, 0, 0}), doc::add_point3d(s, {3, 0, 0})},
                     false,
                     doc::Helix3d{{0, 0, 1}, 4, 2, 0, false, {}, false}};
  // The curve is pushed directly because it carries helix data besides its points. Its radius of 3
  // follows from the two points, the centre (0, 0, 0) and the start (3, 0, 0).
  s.curves.push_back(helix);
  return s;
}

TEST(Sketch3dPath, APipeAlongAHelix) {
  // Unrolled, one turn is the slanted side of a triangle with the sides 2π × 3 = 6π and 4, about
  // 19.27 long, so two turns are about 38.5 long.
  const double length = 2 * std::hypot(6 * pi, 4.0);
  const PartEvaluation helix =
      run(part_of({sketch3d_feature(1, helix_sketch()), feature(2, doc::feature_kind::Pipe{pipe_on(1, 1)})}));
  ASSERT_EQ(failure_of(helix, 2), nullptr) << failure_of(helix, 2)->text;
  // Size 1 is radius 0.5, so the section is π × 0.25 and the volume about 30.3, checked to one
  // percent.
  EXPECT_NEAR(volume(helix.model), pi * 0.25 * length, 0.01 * pi * 0.25 * length);
  const auto box = kernel::adapter::measure_volume(helix.model->shape);
  EXPECT_NEAR(box.max.x, 3.5, 0.05);
  // The centre line climbs from z = 0 to 8, and the section adds up to 0.5 at both ends. The end
  // sections lean with the slope and reach about 0.49, which the tolerance of 0.1 allows for.
  EXPECT_NEAR(box.min.z, -0.5, 0.1);
  EXPECT_NEAR(box.max.z, 8.5, 0.1);
  for (const char* n : {"F2/outer", "F2/start", "F2/end"}) EXPECT_TRUE(has_name(helix.model, n)) << n;
}

// Three lines along the edges of a box, out of any one plane and drawn out of order: chained head to
// tail into one 60 mm path whose section turns at both sharp bends.
TEST(Sketch3dPath, APipeAlongBentLines) {
  doc::Sketch3dFeature s;
  line3d(s, {20, 20, 0}, {20, 20, 20});
  line3d(s, {0, 0, 0}, {20, 0, 0});
  // Drawn against the direction of travel: the path goes from (20, 0, 0) to (20, 20, 0), so this
  // line has to be reversed when it is chained.
  line3d(s, {20, 20, 0}, {20, 0, 0});
  const PartEvaluation e = run(part_of({sketch3d_feature(1, s), feature(2, doc::feature_kind::Pipe{pipe_on(1, 2)})}));
  ASSERT_EQ(failure_of(e, 2), nullptr) << failure_of(e, 2)->text;
  // A mitred bend gains on its outer side what it loses on the inner one, so the volume is still
  // the section times the centre line, π × 1² × 60 ≈ 188.5.
  EXPECT_NEAR(volume(e.model), pi * 60, 1e-3 * pi * 60);
  const auto box = kernel::adapter::measure_volume(e.model->shape);
  EXPECT_NEAR(box.min.x, 0, 1e-3);
  // The flat ends close the pipe at x = 0 and z = 20, while the two lines lying at z = 0 put the
  // pipe's underside one radius lower, at -1.
  EXPECT_NEAR(box.min.z, -1, 1e-3);
  EXPECT_NEAR(box.max.z, 20, 1e-3);
  for (const char* n : {"F2/outer", "F2/start", "F2/end"}) EXPECT_TRUE(has_name(e.model, n)) << n;
}

TEST(Sketch3dPath, ALimitedPipeIsExtendedAlongTheSpacePathThenCut) {
  // A 3D-sketch line from z 5 to 30 stopped at the start on the XY plane: extended by 2001, then cut.
  doc::Sketch3dFeature s;
  line3d(s, {0, 0, 5}, {0, 0, 30});
  doc::PipeFeature p = pipe_on(1, 4);
  p.start_limit = doc::plane_ref::Base{doc::BasePlane::XY};
  const PartEvaluation e = run(part_of({sketch3d_feature(1, s), feature(2, doc::feature_kind::Pipe{p})}));
  ASSERT_EQ(failure_of(e, 2), nullptr) << failure_of(e, 2)->text;
  // The same figure as for a flat sketch path: 30 long once it reaches the plane, where the 25 of
  // the line alone would give about 314.
  EXPECT_NEAR(volume(e.model), pi * 4 * 30, 0.5);
  const auto box = kernel::adapter::measure_volume(e.model->shape);
  EXPECT_NEAR(box.min.z, 0, 1e-3);
  EXPECT_NEAR(box.max.z, 30, 1e-3);
  EXPECT_TRUE(has_name(e.model, "F2/start"));

  // A closed 3D path cannot be limited.
  doc::Sketch3dFeature loop;
  // The corners are shared points, so the three lines close into a loop by identity and not merely
  // by position.
  const auto a = doc::add_point3d(loop, {0, 0, 0}), b = doc::add_point3d(loop, {10, 0, 0}),
             c = doc::add_point3d(loop, {10, 10, 5});
  for (const auto& [from, to] : {std::pair{a, b}, {b, c}, {c, a}})
    doc::add_curve3d(loop, doc::Curve3dKind::Line, {from, to});
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    // p still carries the start limit set above, and a closed path has no start to which it could
    // apply.
    const PartEvaluation closed = run(part_of({sketch3d_feature(1, loop), feature(2, doc::feature_kind::Pipe{p})}));
    ASSERT_NE(failure_of(closed, 2), nullptr);
    EXPECT_EQ(failure_of(closed, 2)->text,
              english ? "a limit needs an open path" : "une limite demande une trajectoire ouverte");
  }
}

TEST(Sketch3dPath, SweepsAProfileAlongTheChosenCurves) {
  // C0 runs up the Z axis; C1 lies elsewhere and is left out by the choice.
  doc::Sketch3dFeature s;
  line3d(s, {0, 0, 0}, {0, 0, 20});
  line3d(s, {30, 0, 0}, {30, 30, 30});
  doc::SweepFeature r;
  r.profile = doc::FeatureId{1};
  r.path = doc::FeatureId{2};
  // Curves are chosen by name, and the names follow the order of drawing: the first line is C0,
  // the second C1.
  r.path_curves = {"C0"};
  doc::Part part =
      part_of({sketch_feature(1, circle(0, 0, 2)), sketch3d_feature(2, s), feature(3, doc::feature_kind::Sweep{r})});
  const PartEvaluation e = run(part);
  ASSERT_EQ(failure_of(e, 3), nullptr) << failure_of(e, 3)->text;
  EXPECT_NEAR(volume(e.model), pi * 4 * 20, 0.5);
  EXPECT_TRUE(has_name(e.model, "F3/start"));
  EXPECT_TRUE(has_name(e.model, "F3/end"));

  // Both curves taken: they do not meet, and the path says so.
  std::get<doc::feature_kind::Sweep>(part.features[2].kind).value.path_curves = {};
  i18n::LanguageScope english(true);
  // An empty choice means the whole sketch, not nothing. C0 stays at x = 0 and C1 at x = 30, so
  // the two cannot be chained.
  const PartEvaluation apart = run(part);
  ASSERT_NE(failure_of(apart, 3), nullptr);
  EXPECT_EQ(failure_of(apart, 3)->text, "path: branching or disconnected path");
  // A name that is not in the sketch leaves nothing to sweep along.
  std::get<doc::feature_kind::Sweep>(part.features[2].kind).value.path_curves = {"C7"};
  // The unknown name matches no curve, so the refusal is about the empty path and does not mention
  // C7. The English scope opened above is still in force.
  EXPECT_EQ(failure_of(run(part), 3)->text, "path: empty path");
}

// A coil about the Z axis. Offset, section position, turning sense and the flat spiral keep their
// defaults unless the test sets them.
doc::CoilFeature coil(double diameter, double pitch, double turns, double size) {
  doc::CoilFeature c;
  c.axis = doc::axis_ref::Base{doc::BaseAxis::Z};
  c.diameter = diameter;
  c.pitch = pitch;
  c.turns = turns;
  c.size = size;
  return c;
}

TEST(Coil, TheOffsetMovesItsStartAlongTheAxis) {
  for (double offset : {10.0, -5.0}) {
    doc::CoilFeature c = coil(20, 5, 2, 2);
    c.offset = offset;
    const PartEvaluation e = run(part_of({feature(1, doc::feature_kind::Coil{c})}));
    ASSERT_EQ(failure_of(e, 1), nullptr) << failure_of(e, 1)->text;
    const auto box = kernel::adapter::measure_volume(e.model->shape);
    // Two turns of pitch 5 climb 10, and the section of size 2 adds 1 below and above. Offset 10
    // gives z from 9 to 21, and offset -5 gives -6 to 6.
    EXPECT_NEAR(box.min.z, offset - 1, 0.05) << offset;
    EXPECT_NEAR(box.max.z, offset + 10 + 1, 0.05) << offset;
    EXPECT_TRUE(has_name(e.model, "F1/c0"));
  }
}

TEST(Spiral, SegmentsAndStartRadius) {
  struct Case {
    double turns;
    std::size_t points;
  };
  // The counts fit 48 segments a turn plus the closing point: 48 + 1 = 49 and 2.5 × 48 + 1 = 121.
  // For 0.1 turn that rule would give about 5 segments, but 8 are expected, so short spirals keep
  // a minimum.
  for (const Case c : {Case{0.1, 9}, Case{1, 49}, Case{2.5, 121}}) {
    auto path = spiral_path(coil(10, 5, c.turns, 2), {0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(path);
    const auto& line = std::get<kernel::traits::profile::Polyline>(path->curves.at(0).curve);
    EXPECT_EQ(line.points.size(), c.points) << c.turns;
    EXPECT_EQ(path->curves[0].name, "s0");
  }
  struct Start {
    doc::SectionPosition position;
    double r0;
  };
  // The position says on which side of the nominal radius, 10 / 2 = 5, the section lies. Half the
  // size of 4 is 2, so the centre line starts at 5 - 2 = 3 inside, at 5 centred and at 5 + 2 = 7
  // outside.
  for (const Start s : {Start{doc::SectionPosition::Inside, 3},
                        {doc::SectionPosition::Center, 5},
                        {doc::SectionPosition::Outside, 7}}) {
    doc::CoilFeature c = coil(10, 5, 1, 4);
    c.position = s.position;
    auto path = spiral_path(c, {0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(path);
    // The first point lies on the frame's x axis, so its x is the start radius itself.
    EXPECT_NEAR(std::get<kernel::traits::profile::Polyline>(path->curves[0].curve).points[0].x, s.r0, 1e-12);
  }
}

TEST(Spiral, FramesAndTurningSense) {
  // An axis along X takes its in-plane x direction from n × Y.
  auto along_x = spiral_path(coil(10, 5, 1, 2), {0, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(along_x);
  // (1, 0, 0) × (0, 1, 0) = (0, 0, 1), so the frame's x axis points along the model's z.
  EXPECT_NEAR(along_x->frame.x_axis.z, 1.0, 1e-12);
  auto ccw = spiral_path(coil(10, 5, 1, 2), {0, 0, 0}, {0, 0, 1});
  doc::CoilFeature cw_record = coil(10, 5, 1, 2);
  cw_record.clockwise = true;
  auto cw = spiral_path(cw_record, {0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(ccw && cw);
  const auto& a = std::get<kernel::traits::profile::Polyline>(ccw->curves[0].curve).points;
  const auto& b = std::get<kernel::traits::profile::Polyline>(cw->curves[0].curve).points;
  // With 48 segments a turn, point 12 is a quarter turn on, where y is furthest from zero. The
  // clockwise path must mirror the other one across the x axis, with equal size and opposite sign.
  EXPECT_GT(a[12].y, 0);
  EXPECT_LT(b[12].y, 0);
  EXPECT_NEAR(a[12].y, -b[12].y, 1e-12);
}

TEST(Spiral, RefusedValuesInBothLanguages) {
  struct Case {
    doc::CoilFeature record;
    const char* fr;
    const char* en;
  };
  // Starting inside puts the centre line at 5 - 3 = 2, less than the half section of 3, so the
  // section would cross the axis. The pitch of 8 exceeds the size of 6, so the overlap check does
  // not answer first.
  doc::CoilFeature inside = coil(10, 8, 1, 6);
  inside.position = doc::SectionPosition::Inside;
  // The order of the checks shows here: a pitch of 0 is also smaller than the section of 2, yet it
  // is reported as a zero value. The third case, 0.998 × 2 = 1.996, lies just under the section.
  const std::vector<Case> cases{
      {coil(10, 0, 1, 2), "spirale : valeurs nulles", "spiral: zero values"},
      {coil(10, 5, 0, 2), "spirale : valeurs nulles", "spiral: zero values"},
      {coil(10, 0.998 * 2, 1, 2), "spirale : le pas est plus petit que la section (spires qui se recouvrent)",
       "spiral: the pitch is smaller than the section (overlapping turns)"},
      {inside, "spirale : diametre de depart trop petit pour la section",
       "spiral: start diameter too small for the section"},
  };
  for (const Case& c : cases) {
    for (bool english : {false, true}) {
      i18n::LanguageScope language(english);
      auto path = spiral_path(c.record, {0, 0, 0}, {0, 0, 1});
      ASSERT_FALSE(path);
      EXPECT_EQ(path.error().text, english ? c.en : c.fr);
    }
  }
  EXPECT_TRUE(spiral_path(coil(10, 2, 1, 2), {0, 0, 0}, {0, 0, 1}));  // a pitch equal to the section passes
}

TEST(Spiral, TheSolidOfAFlatSpiral) {
  doc::CoilFeature c = coil(10, 4, 1.5, 2);
  // With this set the turns widen in one plane instead of climbing: as a coil, 1.5 turns of pitch
  // 4 would rise by 6.
  c.spiral = true;
  c.offset = 3;
  const PartEvaluation e = run(part_of({feature(1, doc::feature_kind::Coil{c})}));
  ASSERT_EQ(failure_of(e, 1), nullptr) << failure_of(e, 1)->text;
  const auto m = kernel::adapter::measure_volume(e.model->shape);
  // The spiral stays at the height of the offset, 3, and the section of size 2 reaches 1 below and
  // above it, so z runs from 2 to 4.
  EXPECT_NEAR(m.min.z, 2, 0.05);
  EXPECT_NEAR(m.max.z, 4, 0.05);
  EXPECT_GT(m.volume, 0);
  EXPECT_TRUE(has_name(e.model, "F1/c0"));
}

}  // namespace
}  // namespace vx::features
