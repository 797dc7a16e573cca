/*
 * Checks how references to faces, edges, vertices, origin elements and datums become points, axes,
 * planes and frames, and that the solver can place a part from them. Small parts are built and
 * evaluated by the real feature code, then put into a document with a nested assembly. The frame
 * of a reference leaves out the placement of the top-level component its path starts with, since
 * the solver varies that placement; element_world_frame applies it as well. The last test feeds
 * such frames through element_resolver into solve_assembly and compares the result with a position
 * worked out by hand.
 */
#include "assembly/element_frames.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "features/evaluate.hpp"
#include "sketch/model/model.hpp"

namespace vx::assembly {
namespace {

namespace efk = element_frame_kind;
namespace me = doc::mate_element;

doc::Feature sketch_feature(std::uint32_t id, sketch::Sketch s, doc::SketchPlane plane = doc::sketch_plane::Base{}) {
  return doc::Feature{doc::FeatureId{id}, "Sketch" + std::to_string(id), false,
                      doc::feature_kind::Sketch{doc::SketchFeature{std::move(plane), std::move(s), {}}}, std::nullopt};
}
// The extrusion names its sketch by feature id, so the sketch has to be in the same part under
// that id. With reversed set it runs against the sketch normal: from a sketch at height 10, a
// depth of 10 reaches down to 0.
doc::Feature extrude_feature(std::uint32_t id, std::uint32_t sketch, double depth,
                             doc::BooleanOp op = doc::BooleanOp::Union, bool reversed = false) {
  doc::ExtrudeFeature r;
  r.sketch = doc::FeatureId{sketch};
  r.depth = depth;
  r.op = op;
  if (reversed) r.extent = doc::Extent::Reversed;
  return doc::Feature{doc::FeatureId{id}, "Extrude" + std::to_string(id), false, doc::feature_kind::Extrude{r},
                      std::nullopt};
}
doc::Part part_of(std::string name, std::vector<doc::Feature> features) {
  doc::Part part;
  part.name = std::move(name);
  part.features = std::move(features);
  // Holds only while the features are numbered 1 to n without gaps: four features give 5 as the
  // next free id.
  part.next_id = static_cast<std::uint32_t>(part.features.size()) + 1;
  return part;
}
// A 40 × 30 × 10 plate with a hole of radius 5 at (20, 15), and a shaft of radius 5 and length 50.
doc::Part drilled_plate() {
  sketch::Sketch outline = sketch::empty_sketch();
  sketch::add_rectangle(outline, 0, 0, 40, 30);
  sketch::Sketch hole = sketch::empty_sketch();
  sketch::add_circle(hole, sketch::add_point(hole, 20, 15), 5);
  // The ids given here come back in the face names the tests use: F2/start is the bottom made by
  // extrusion 2, F4/C0 the wall of the hole cut by feature 4. Renumbering the features would break
  // those references.
  return part_of("Plate", {sketch_feature(1, outline), extrude_feature(2, 1, 10),
                           sketch_feature(3, hole, doc::sketch_plane::Base{doc::BasePlane::XY, 10}),
                           extrude_feature(4, 3, 10, doc::BooleanOp::Difference, true)});
}
doc::Part shaft() {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_circle(s, sketch::add_point(s, 0, 0), 5);
  return part_of("Shaft", {sketch_feature(1, s), extrude_feature(2, 1, 50)});
}

// Each call starts from an empty cache, so parts can't influence one another; the snapshot is
// returned by value and outlives that cache.
features::SharedBody evaluated(const doc::Part& part) {
  features::EvaluationCache cache;
  const features::PartEvaluation e = features::evaluate_part(cache, part, {});
  return e.snapshot;
}

doc::Component component(std::uint32_t id, doc::ComponentSource source, doc::Transform t, bool grounded = false) {
  return doc::Component{doc::ComponentId{id}, "C" + std::to_string(id), source, t, grounded};
}

void expect_near(const Vec3& a, const Vec3& b, double tol = 1e-9) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

// The path lists component ids from the outermost inwards; an empty one means the assembly itself.
// The hint is a point on the face in the part's own coordinates: {25, 15, 5} lies on the hole
// wall, 5 from the axis at (20, 15) and halfway up the plate.
doc::MateRef face(std::vector<std::uint32_t> path, std::string name, Vec3 hint = {}) {
  doc::MateRef r{{}, me::Face{{std::move(name), hint}}};
  for (auto id : path) r.path.push_back(doc::ComponentId{id});
  return r;
}

// The plate sits in a sub-assembly placed by a quarter turn; the shaft is a top-level component.
struct Fixture : ::testing::Test {
  doc::Document document;
  PartTopologies topologies;
  PartDatums datums;
  // The scalar part comes last; sine and cosine of 45° are both √0.5. The turn takes (x, y) to
  // (-y, x).
  const Quat quarter{0, 0, std::sqrt(0.5), std::sqrt(0.5)};  // +90° about Z

  void SetUp() override {
    document.parts = {drilled_plate(), shaft()};
    doc::Assembly top;
    // Components refer to parts and assemblies by index into the document's lists, so the order of
    // both lists below matters: Assembly{1} is the sub-assembly, Part{1} the shaft.
    top.components = {component(1, doc::component_source::Assembly{1}, {{100, 0, 0}, quarter}, true),
                      component(2, doc::component_source::Part{1}, {{0, 0, 40}, identity_rotation})};
    doc::Assembly sub;
    sub.components = {component(5, doc::component_source::Part{0}, {{0, 0, 7}, quarter})};
    document.assemblies = {top, sub};
    // Topologies and datums run parallel to document.parts. A null datum entry stands for a part
    // without construction data.
    topologies = {evaluated(document.parts[0]), evaluated(document.parts[1])};
    datums = {nullptr, nullptr};
  }
  std::optional<ElementFrame> frame(const doc::MateRef& r) const {
    return element_frame(document, topologies, datums, 0, r);
  }
};

TEST_F(Fixture, OriginElementsAndPathsThatNameNoPart) {
  auto xy = frame({{}, me::Origin{doc::OriginElement::PlaneXY}});
  ASSERT_TRUE(xy);
  EXPECT_EQ(*xy, (ElementFrame{efk::Plane{{0, 0, 0}, {0, 0, 1}}}));
  EXPECT_FALSE(frame(face({}, "F2/start")));
  EXPECT_FALSE(frame(face({1}, "F2/start")));     // stops at the sub-assembly
  EXPECT_FALSE(frame(face({2, 9}, "F2/start")));  // goes on after a part
  EXPECT_FALSE(frame(face({1, 6}, "F2/start")));  // no such component below
  EXPECT_FALSE(frame(face({3}, "F2/start")));     // no such top-level component
  // Index 7 is beyond the two assemblies of the document, which gives no frame.
  EXPECT_FALSE(element_frame(document, topologies, datums, 7, face({2}, "F2/C0")));
  // A part the job has not evaluated yet resolves once its naming data is there.
  PartTopologies none{nullptr, nullptr};
  EXPECT_FALSE(element_frame(document, none, datums, 0, face({2}, "F2/C0")));
  auto origin = frame({{doc::ComponentId{2}}, me::Origin{doc::OriginElement::AxisY}});
  ASSERT_TRUE(origin);
  // The axis passes through the part's own origin: the component's offset of 40 in Z is not in it.
  EXPECT_EQ(*origin, (ElementFrame{efk::Axis{{0, 0, 0}, {0, 1, 0}, 0}}));
}

TEST_F(Fixture, FacesEdgesAndVerticesOfEvaluatedParts) {
  // The hole of the plate two levels down: placed by the nested component only (the top-level
  // component's quarter turn and offset are the solver's).
  auto hole = frame(face({1, 5}, "F4/C0", {25, 15, 5}));
  ASSERT_TRUE(hole);
  const auto& axis = std::get<efk::Axis>(*hole);
  EXPECT_NEAR(axis.radius, 5.0, 1e-9);
  // Only the line matters, so either sense of the axis direction is accepted.
  EXPECT_NEAR(std::abs(axis.direction[2]), 1.0, 1e-12);
  EXPECT_NEAR(axis.point[0], -15.0, 1e-9);  // (20, 15) turned a quarter about Z
  EXPECT_NEAR(axis.point[1], 20.0, 1e-9);

  auto bottom = frame(face({1, 5}, "F2/start"));
  ASSERT_TRUE(bottom);
  const auto& plane = std::get<efk::Plane>(*bottom);
  // The normal points out of the solid, hence down, and turns about Z leave it unchanged.
  expect_near(plane.normal, {0, 0, -1});
  EXPECT_NEAR(plane.point[2], 7.0, 1e-9);

  // In assembly coordinates the top-level placement is applied too.
  auto world = element_world_frame(document, topologies, datums, 0, face({1, 5}, "F2/start"));
  ASSERT_TRUE(world);
  // The top-level placement moves nothing in Z, so the height stays 7; its effect shows in the
  // hole's x and y below.
  EXPECT_NEAR(std::get<efk::Plane>(*world).point[2], 7.0, 1e-9);
  auto world_hole = element_world_frame(document, topologies, datums, 0, face({1, 5}, "F4/C0", {25, 15, 5}));
  ASSERT_TRUE(world_hole);
  // The second quarter turn takes (-15, 20) to (-20, -15), and the offset of 100 gives (80, -15).
  // Where along the axis the point lies is left open, so its own z is used as the expected value.
  expect_near(std::get<efk::Axis>(*world_hole).point, {100 - 20, -15, std::get<efk::Axis>(*world_hole).point[2]});

  // The shaft's rim is a circle: an axis with its radius; a vertex is a point on the edge.
  const features::BodyTopology& t = topologies[1]->topology;
  std::optional<std::size_t> rim;
  for (std::size_t i = 0; i < t.edges.size() && !rim; ++i)
    if (t.edges[i].circle) rim = i;
  ASSERT_TRUE(rim);
  auto edge_ref = features::edge_ref_of(t, *rim);
  ASSERT_TRUE(edge_ref);
  auto edge = frame({{doc::ComponentId{2}}, me::Edge{*edge_ref}});
  ASSERT_TRUE(edge);
  EXPECT_NEAR(std::get<efk::Axis>(*edge).radius, 5.0, 1e-9);
  auto vertex = frame({{doc::ComponentId{2}}, me::Vertex{*edge_ref, 0}});
  ASSERT_TRUE(vertex);
  const Vec3 p = std::get<efk::Point>(*vertex).point;
  EXPECT_NEAR(std::hypot(p[0], p[1]), 5.0, 1e-6);
  EXPECT_FALSE(frame(face({2}, "F9/nothing")));
}

TEST(FaceFrames, SurfaceKindsAndDegenerateEdges) {
  features::TopologyFace sphere;
  sphere.kind = 3;
  sphere.axis = kernel::adapter::AxisData{{0, 0, 0}, {0, 0, 2}, 4};
  EXPECT_FALSE(face_element_frame(sphere));
  features::TopologyFace cone = sphere;
  cone.kind = 2;
  auto c = face_element_frame(cone);
  ASSERT_TRUE(c);
  // The direction comes out at unit length, from (0, 0, 2) to (0, 0, 1), while the radius 4 is
  // kept.
  EXPECT_EQ(*c, (ElementFrame{efk::Axis{{0, 0, 0}, {0, 0, 1}, 4}}));
  features::TopologyFace spline;
  spline.kind = 5;
  EXPECT_FALSE(face_element_frame(spline));
  features::TopologyFace flat;
  flat.kind = 0;
  flat.normal = {0, 3, 0};
  flat.centroid = {1, 2, 3};
  EXPECT_EQ(face_element_frame(flat), (std::optional<ElementFrame>{efk::Plane{{1, 2, 3}, {0, 1, 0}}}));

  // Straight edges and datums of a hand-made part.
  doc::Document document;
  document.parts.resize(1);
  doc::Assembly a;
  a.components = {component(1, doc::component_source::Part{0}, {{}, identity_rotation})};
  document.assemblies = {a};
  features::BodyData body;
  body.topology.names = {"A", "B"};
  body.topology.faces.resize(2);
  features::TopologyEdge tiny;
  // The edge is found through the names of the two faces it lies between, A and B; its ends are
  // only 1e-13 apart, too close to give a direction.
  tiny.face_a = 0;
  tiny.face_b = 1;
  tiny.points = {{0, 0, 0}, {1e-13, 0, 0}};
  body.topology.edges = {tiny};
  PartTopologies topologies{features::share(std::move(body))};
  // The vectors are deliberately not of unit length. The plane's normal is the cross product of
  // its two directions, (0, 0, 4) before scaling; the frame keeps its first two axes, whose cross
  // product gives the third.
  auto map = std::make_shared<features::ConstructionMap>();
  (*map)[doc::FeatureId{4}] = features::construction_value::Plane{{0, 0, 5}, {2, 0, 0}, {0, 2, 0}};
  (*map)[doc::FeatureId{5}] = features::construction_value::Frame{{1, 1, 1}, {0, 2, 0}, {0, 0, 3}, {1, 0, 0}};
  PartDatums datums{map};
  const doc::MateRef edge{{doc::ComponentId{1}}, me::Edge{{{"A", "B"}, {}}}};
  EXPECT_FALSE(element_frame(document, topologies, datums, 0, edge));
  auto plane = element_frame(document, topologies, datums, 0, {{doc::ComponentId{1}}, me::Datum{doc::FeatureId{4}}});
  EXPECT_EQ(plane, (std::optional<ElementFrame>{efk::Plane{{0, 0, 5}, {0, 0, 1}}}));
  auto fr = element_frame(document, topologies, datums, 0, {{doc::ComponentId{1}}, me::Datum{doc::FeatureId{5}}});
  EXPECT_EQ(fr, (std::optional<ElementFrame>{efk::Frame{{1, 1, 1}, {0, 1, 0}, {0, 0, 1}}}));
  // A feature id absent from the map gives nothing, and so does a datum list with no entry for the
  // part.
  EXPECT_FALSE(element_frame(document, topologies, datums, 0, {{doc::ComponentId{1}}, me::Datum{doc::FeatureId{6}}}));
  EXPECT_FALSE(
      element_frame(document, topologies, PartDatums{}, 0, {{doc::ComponentId{1}}, me::Datum{doc::FeatureId{4}}}));
}

TEST_F(Fixture, ShaftSolvedIntoTheHole) {
  // The shaft goes through the plate's hole, its bottom flush with the plate's bottom.
  doc::Assembly& top = document.assemblies[0];
  // Coaxial leaves the shaft free to slide along the hole and to spin. Align then fixes the
  // height, so one rotation remains, which is the revolute joint with one degree of freedom
  // expected below.
  top.mates.push_back(doc::Mate{1, "Coaxialite1", doc::mate_kind::Coaxial{}, face({1, 5}, "F4/C0", {25, 15, 5}),
                                face({2}, "F2/C0"), false, std::nullopt});
  top.mates.push_back(doc::Mate{2, "Alignement1", doc::mate_kind::Align{}, face({1, 5}, "F2/start"),
                                face({2}, "F2/start"), false, std::nullopt});
  const MateSolveReport r =
      solve_assembly(top, element_resolver(document, topologies, datums, 0), assembly_solve_options());
  EXPECT_TRUE(r.errors.empty());
  // The remaining spin means the assembly is not fully constrained, so the test only rules out a
  // failed solve.
  ASSERT_NE(r.status, MateSolveStatus::Unsolved);
  EXPECT_EQ(r.joints[1].second, (JointKind{JointType::Revolute, 1}));
  // Index 1 is the shaft, second in the component list; the grounded sub-assembly comes first.
  const doc::Transform& t = r.placements[1].second;
  // The shaft's own axis (0, 0) lands on the hole's axis in assembly coordinates, (80, -15).
  const Vec3 base = add(rotate(t.rotation, {0, 0, 0}), t.translation);
  EXPECT_NEAR(base[0], 80.0, 1e-7);
  EXPECT_NEAR(base[1], -15.0, 1e-7);
  EXPECT_NEAR(base[2], 7.0, 1e-7);
}

}  // namespace
}  // namespace vx::assembly
