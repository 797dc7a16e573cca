/*
 * Evaluates small parts and checks that faces carry names made of the feature's id and the side,
 * such as "F1/top", and that references written against those names still resolve after a resize.
 * Builder helpers make the features, the evaluation yields a topology, and the lookup helpers read
 * it by name. Names and faces are parallel lists there, so one index serves both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "kernel/adapter/measurement.hpp"

namespace vx::features {
namespace {

using namespace testing;

doc::Feature primitive(std::uint32_t id, doc::Primitive shape, doc::Vec3 at = {0, 0, 0}) {
  return doc::Feature{doc::FeatureId{id}, "Primitive", false,
                      doc::feature_kind::Primitive{doc::PrimitiveFeature{std::move(shape), at, doc::BooleanOp::Union}},
                      std::nullopt};
}

doc::Feature fillet(std::uint32_t id, doc::EdgeRef edge, double radius) {
  doc::FinishFeature r;
  r.value = radius;
  r.edges = {std::move(edge)};
  return doc::Feature{doc::FeatureId{id}, "Fillet", false, doc::feature_kind::Fillet{std::move(r)}, std::nullopt};
}

// The result refers into the evaluation's model, so the evaluation must outlive every use of it. A
// temporary passed in lasts only to the end of the full expression.
const BodyTopology& topology_of(const PartEvaluation& e) {
  EXPECT_TRUE(e.model);
  return e.model->topology;
}

// Sorts a copy, because an index into the names must keep matching the same face.
std::vector<std::string> sorted_names(const BodyTopology& t) {
  std::vector<std::string> names = t.names;
  std::ranges::sort(names);
  return names;
}

// The reference carries an empty point, so the name has to find the face. A missing one is
// reported by name and yields the origin, which lets the test go on.
Point3 centre_of(const BodyTopology& t, const std::string& name) {
  const auto face = find_face(t, doc::FaceRef{name, {}});
  EXPECT_TRUE(face) << name;
  return face ? t.faces[*face].centroid : Point3{};
}

TEST(PrimitiveNaming, EachFaceIsNamedByItsSideAndKeepsItsNameWhenTheSizesChange) {
  const std::vector<std::string> box_names{"F1/back", "F1/bottom", "F1/front", "F1/left", "F1/right", "F1/top"};
  for (const double width : {10.0, 40.0}) {
    EvaluationCache cache;
    const PartEvaluation e = evaluate_part(cache, part_of({primitive(1, doc::primitive::Box{width, 20, 30}, {1, 2, 3})}), {});
    const BodyTopology& t = topology_of(e);
    EXPECT_EQ(sorted_names(t), box_names) << width;
    // The box is centred on its position: at width 40 the right face lies at x = 1 + 20 = 21 and
    // the left at -19.
    EXPECT_NEAR(centre_of(t, "F1/right").x, 1 + width / 2, 1e-9);
    EXPECT_NEAR(centre_of(t, "F1/left").x, 1 - width / 2, 1e-9);
    EXPECT_NEAR(centre_of(t, "F1/back").y, 2 + 10, 1e-9);
    EXPECT_NEAR(centre_of(t, "F1/top").z, 3 + 15, 1e-9);
  }
  struct Case {
    doc::Primitive shape;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {doc::primitive::Cylinder{5, 10}, {"F1/bottom", "F1/side", "F1/top"}},
      {doc::primitive::Cone{5, 2, 10}, {"F1/bottom", "F1/side", "F1/top"}},
      {doc::primitive::Sphere{5}, {"F1/new"}},
  };
  for (const Case& c : cases) {
    EvaluationCache cache;
    EXPECT_EQ(sorted_names(topology_of(evaluate_part(cache, part_of({primitive(1, c.shape)}), {}))), c.names);
  }
}

// A fillet kept from a box 10 wide finds the same edge on the box made 40 wide, though its stored point now
// lies nearer other edges; a reference written when every face was "F1/new" is found by its point.
TEST(PrimitiveNaming, AFilletOnTwoNamedFacesFollowsThemThroughARebuild_OldNamesStillResolve) {
  // The middle of this edge on a box 10 wide. At width 40 the edge has moved to x = 20, 15 away,
  // while the top edge at y = 10 is only 10 away.
  const doc::EdgeRef right_top{{"F1/right", "F1/top"}, {5, 0, 15}};
  EvaluationCache cache;
  const PartEvaluation e = evaluate_part(
      cache, part_of({primitive(1, doc::primitive::Box{40, 20, 30}), fillet(2, right_top, 2)}), {});
  const BodyTopology& t = topology_of(e);
  const Point3 blend = centre_of(t, "F2/blend(F1/right|F1/top)");
  EXPECT_GT(blend.x, 17.0);
  EXPECT_GT(blend.z, 12.0);
  // Section lost by rounding with radius 2: the square of 4 less a quarter disc of 3.14, about
  // 0.858, taken over the edge's length of 20.
  const double corner = 2.0 * 2.0 - M_PI * 2.0 * 2.0 / 4.0;
  EXPECT_NEAR(kernel::adapter::measure_volume(e.model->shape).volume, 40.0 * 20 * 30 - corner * 20, 1e-6);

  EvaluationCache fresh;
  const PartEvaluation plain = evaluate_part(fresh, part_of({primitive(1, doc::primitive::Box{40, 20, 30})}), {});
  const BodyTopology& box = topology_of(plain);
  const auto face = find_face(box, doc::FaceRef{"F1/new", {0, 0, 14}});
  ASSERT_TRUE(face);
  EXPECT_EQ(box.names[*face], "F1/top");
  // The point lies on the left face, 1 above its bottom edge, so the nearest edge is the one
  // shared with the bottom.
  const auto edge = find_edge(box, doc::EdgeRef{{"F1/new", "F1/new"}, {-20, 0, -14}});
  ASSERT_TRUE(edge);
  const TopologyEdge& found = box.edges[*edge];
  EXPECT_EQ(edge_key(box.names[*found.face_a], box.names[*found.face_b]),
            (std::pair<std::string, std::string>{"F1/bottom", "F1/left"}));
  EXPECT_FALSE(find_face(box, doc::FaceRef{"F2/new", {0, 0, 14}})) << "another feature's faces";
}

}  // namespace
}  // namespace vx::features
