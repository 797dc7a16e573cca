#include <gtest/gtest.h>

#include <cmath>

#include "features/evaluate.hpp"
#include "features/extrude.hpp"
#include "features/regions.hpp"
#include "features/tests/fixtures.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using namespace testing;

const feature_status::Failed* failure_of(const PartEvaluation& e, std::uint32_t id) {
  for (const auto& [fid, status] : e.statuses) {
    if (fid.value == id) return std::get_if<feature_status::Failed>(&status);
  }
  return nullptr;
}

// The shaft (radius 5 along Z, 0..50) and a 4 × 4 square on the plane y = 20 facing −Y, extruded up to
// the shaft's side.
doc::Part to_the_shaft(double end_offset) {
  doc::Part part = shaft();
  // On XZ with offset −20 the plane is y = 20 and its normal −Y points at the shaft.
  part.features.push_back(sketch_feature(3, rectangle(-2, 20, 4, 4), doc::sketch_plane::Base{doc::BasePlane::XZ, -20}));
  doc::ExtrudeFeature r = extrusion(3, 1);
  r.limit = doc::extrude_limit::To{doc::plane_ref::Face{doc::FaceRef{"F2/C0", {0, 5, 22}}}};
  r.end_offset = end_offset;
  part.features.push_back(extrude_feature(4, r));
  return part;
}

TEST(ExtrudeLimits, ToACylindricalFaceTrimsAtTheFace) {
  EvaluationCache cache;
  const PartEvaluation e = evaluate_part(cache, to_the_shaft(0), {});
  ASSERT_EQ(failure_of(e, 4), nullptr) << failure_of(e, 4)->text;
  ASSERT_EQ(e.bodies.size(), 1u);
  const auto box = kernel::adapter::bounding_box(e.model->shape);
  EXPECT_NEAR(box.max.y, 20, 1e-6);
  // The stub reaches the cylinder and no further: the union adds less than a full 4 × 4 × 20 block.
  const double stub = kernel::adapter::measure_volume(e.model->shape).volume - std::acos(-1.0) * 25 * 50;
  EXPECT_GT(stub, 4 * 4 * 15.0);
  EXPECT_LT(stub, 4 * 4 * 15.2);
}

TEST(ExtrudeLimits, ToATiltedPlaneSplitsTheExtrusion) {
  // The square 0..4 on XY up to the plane through (0, 0, 10) whose normal is (0, -1, 1)/sqrt(2): the top
  // is cut along z = 10 + y, and the cut face is the end cap.
  const SketchRegions square = *closed_regions(rectangle(0, 0, 4, 4), SketchFrame{}, false);
  const double h = std::sqrt(0.5);
  const ConstructionMap planes{{doc::FeatureId{5}, construction_value::Plane{{0, 0, 10}, {1, 0, 0}, {0, h, h}}}};
  doc::ExtrudeFeature r = extrusion(1, 1);
  r.limit = doc::extrude_limit::To{doc::plane_ref::Datum{doc::FeatureId{5}}};
  const ReferenceContext context{&planes, nullptr, nullptr, nullptr, nullptr};
  const auto body = extrude_body(doc::FeatureId{2}, r, square, nullptr, context);
  ASSERT_TRUE(body) << body.error().text;
  EXPECT_NEAR(kernel::adapter::measure_volume(body->shape).volume, 4 * 4 * 12.0, 1e-6);
  const auto& names = body->topology.names;
  ASSERT_EQ(std::count(names.begin(), names.end(), "F2/end"), 1);
  const auto end = static_cast<std::size_t>(std::find(names.begin(), names.end(), "F2/end") - names.begin());
  EXPECT_NEAR(body->topology.faces[end].centroid.z, 12, 1e-6);
  EXPECT_EQ(std::count(names.begin(), names.end(), "F2/start"), 1);
}

TEST(ExtrudeLimits, ToAPlanarFaceOfThePartIsAParallelPlane) {
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, rectangle(5, 5, 4, 4), doc::sketch_plane::Base{doc::BasePlane::XY, 30}));
  doc::ExtrudeFeature r = extrusion(3, 1);
  r.extent = doc::Extent::Symmetric;  // not consulted toward a parallel plane
  r.limit = doc::extrude_limit::To{doc::plane_ref::Face{doc::FaceRef{"F2/end", {}}}};
  part.features.push_back(extrude_feature(4, r));
  EvaluationCache cache;
  const PartEvaluation e = evaluate_part(cache, part, {});
  ASSERT_EQ(failure_of(e, 4), nullptr) << failure_of(e, 4)->text;
  ASSERT_EQ(e.bodies.size(), 1u);  // it reaches the plate and joins it
  EXPECT_NEAR(kernel::adapter::measure_volume(e.model->shape).volume, 12000.0 + 16 * 20, 1e-6);
}

}  // namespace
}  // namespace vx::features
