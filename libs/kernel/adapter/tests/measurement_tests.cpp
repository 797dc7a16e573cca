#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

#include "kernel/adapter/measurement.hpp"
#include "kernel/bridge/modelling.hpp"
#include "kernel/bridge/triangulation.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::kernel::adapter {
namespace {

namespace bridge = kernel::bridge;

const std::vector<double> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

TEST(MeasureVolume, UnitCubeFromTheKernel) {
  const ShapeHandle cube = bridge::make_box({0, 0, 0}, {1, 1, 1});
  const ShapeMeasure m = measure_volume(cube);
  EXPECT_NEAR(m.volume, 1, 1e-9);
  EXPECT_NEAR(m.area, 6, 1e-9);
  EXPECT_NEAR(m.min.x, 0, 1e-6);
  EXPECT_NEAR(m.max.z, 1, 1e-6);
  const BoundingBox box = bounding_box(cube);
  EXPECT_NEAR(box.min.y, 0, 1e-6);
  EXPECT_NEAR(box.max.y, 1, 1e-6);
}

// Two cubes of 1 and 8 mm3 apart: the kernel's centre of mass lies near the big one, far from the box's middle.
TEST(MeasureVolume, TheKernelsCentreOfMass) {
  bridge::CompoundHandle both = bridge::new_compound();
  bridge::compound_add(both, bridge::make_box({0, 0, 0}, {1, 1, 1}));
  bridge::compound_add(both, bridge::make_box({5, 0, 0}, {7, 2, 2}));
  const ShapeMeasure m = measure_volume(bridge::compound_to_shape(std::move(both)));
  EXPECT_NEAR(m.volume, 9, 1e-9);
  ASSERT_TRUE(m.centre);
  EXPECT_NEAR(m.centre->x, (0.5 + 8 * 6.0) / 9, 1e-9);
  EXPECT_NEAR(m.centre->y, (0.5 + 8 * 1.0) / 9, 1e-9);
  EXPECT_NEAR(m.centre->z, (0.5 + 8 * 1.0) / 9, 1e-9);
}

TEST(MeasureVolume, ShapeWithoutFacesGivesZeros) {
  const ShapeHandle nothing = make_compound({});
  EXPECT_EQ(measure_volume(nothing), ShapeMeasure{});
  EXPECT_EQ(bounding_box(nothing), BoundingBox{});
}

TEST(MeasureVolume, FallbackWhenTheKernelGivesNoVolume) {
  // The faces of a cube gathered in a compound without a solid: the kernel's volume properties of an
  // open collection of faces still integrate, but a single open face gives none, so the mesh decides.
  const ShapeHandle cube = bridge::make_box({0, 0, 0}, {2, 2, 2});
  bridge::ExplorerHandle faces = bridge::explore_shapes(cube, bridge::SubShape::Face);
  bridge::CompoundHandle one = bridge::new_compound();
  auto first = bridge::next_face(faces);
  ASSERT_TRUE(first.has_value());
  bridge::compound_add(one, bridge::face_to_shape(std::move(*first)));
  const ShapeMeasure m = measure_volume(bridge::compound_to_shape(std::move(one)));
  EXPECT_NEAR(m.area, 4, 1e-9);
  EXPECT_GE(m.volume, 0);
  EXPECT_NEAR(m.max.x - m.min.x + m.max.y - m.min.y + m.max.z - m.min.z, 4, 1e-6);
}

// The volume alone is measure_volume's, to the bit, on the kernel's path and on the mesh fallback. Each
// side measures a shape of its own, so that neither reads what the other left in the face cache. A
// boolean's result gives the volume its boolean measured, the same but for rounding.
TEST(ShapeVolume, SameAsMeasureVolume) {
  const auto lone_face = [] {
    bridge::ExplorerHandle faces = bridge::explore_shapes(bridge::make_box({0, 0, 0}, {2, 2, 2}), bridge::SubShape::Face);
    bridge::CompoundHandle one = bridge::new_compound();
    auto first = bridge::next_face(faces);
    if (first) bridge::compound_add(one, bridge::face_to_shape(std::move(*first)));
    return bridge::compound_to_shape(std::move(one));
  };
  const auto drilled = [] {
    auto cut = boolean_op(bridge::make_box({0, 0, 0}, {10, 4, 2}),
                          bridge::make_cylinder({5, 2, -1}, {0, 0, 1}, 1, 4), BooleanOp::Difference);
    return cut ? std::move(cut->shape) : make_compound({});
  };
  const std::vector<std::pair<const char*, std::function<ShapeHandle()>>> cases{
      {"box", [] { return bridge::make_box({0, 0, 0}, {1, 2, 3}); }},
      {"sphere", [] { return bridge::make_sphere({1, 2, 3}, 2, 2 * std::numbers::pi); }},
      {"drilled plate, copied", [&] { return bridge::clone_shape_handle(drilled()); }},
      {"lone face", lone_face},
      {"nothing", [] { return make_compound({}); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(shape_volume(make()), measure_volume(make()).volume);
  }
  const ShapeHandle cut = drilled();
  ASSERT_TRUE(bridge::measured_volume(cut).has_value());
  EXPECT_FALSE(bridge::measured_volume(bridge::clone_shape_handle(cut)).has_value());
  EXPECT_NEAR(shape_volume(cut), 80 - 2 * std::numbers::pi, 1e-9);
  EXPECT_NEAR(shape_volume(cut), measure_volume(drilled()).volume, 1e-12 * 80);

  // The boolean's first operand keeps the measure too: a cut's removed-material test reads both.
  const ShapeHandle plate = bridge::make_box({0, 0, 0}, {10, 4, 2});
  EXPECT_FALSE(bridge::measured_volume(plate).has_value());
  ASSERT_TRUE(boolean_op(plate, bridge::make_cylinder({5, 2, -1}, {0, 0, 1}, 1, 4), BooleanOp::Difference));
  ASSERT_TRUE(bridge::measured_volume(plate).has_value());
  EXPECT_NEAR(*bridge::measured_volume(plate), 80, 1e-9);
}

TEST(MeshVolume, SignedSumOfCompleteTriangles) {
  auto meshed = bridge::mesh_shape_kernel(bridge::make_box({0, 0, 0}, {1, 2, 3}), 0.01);
  ASSERT_TRUE(meshed.has_value());
  auto mesh = bridge::shape_mesh_from(std::move(*meshed));
  ASSERT_TRUE(mesh.has_value());
  EXPECT_NEAR(mesh_volume(*mesh), 6, 1e-9);
  mesh->indices.push_back(0);  // a trailing incomplete triangle is ignored
  EXPECT_NEAR(mesh_volume(*mesh), 6, 1e-9);
}

TEST(MassProperties, VolumeSurfaceAndSignCorrection) {
  const ShapeHandle cube = bridge::make_box({0, 0, 0}, {1, 1, 1});
  auto props = mass_properties(cube, std::nullopt);
  ASSERT_TRUE(props.has_value());
  EXPECT_NEAR((*props)[0], 1, 1e-9);
  EXPECT_NEAR((*props)[1], 6, 1e-9);
  EXPECT_NEAR((*props)[2], 0.5, 1e-9);
  EXPECT_GT((*props)[5], 0);

  auto given = mass_properties(cube, 7.5);
  ASSERT_TRUE(given.has_value());
  EXPECT_NEAR((*given)[1], 7.5, 1e-12);
  auto floored = mass_properties(cube, -5);  // passes 0, not -1
  ASSERT_TRUE(floored.has_value());
  EXPECT_NEAR((*floored)[1], 0, 1e-12);

  // A mirrored cube is a solid with reversed orientation inside.
  const std::vector<double> mirror{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  auto mirrored = transform_shape(cube, mirror);
  ASSERT_TRUE(mirrored.has_value());
  auto reversed = mass_properties(*mirrored, std::nullopt);
  ASSERT_TRUE(reversed.has_value());
  EXPECT_NEAR((*reversed)[0], 1, 1e-9);
  EXPECT_GT((*reversed)[5], 0);
  EXPECT_GT((*reversed)[9], 0);
  EXPECT_GT((*reversed)[13], 0);

  auto surface = surface_mass_properties(cube, std::nullopt);
  ASSERT_TRUE(surface.has_value());
  EXPECT_EQ((*surface)[0], 0);
  EXPECT_NEAR((*surface)[1], 6, 1e-9);
  EXPECT_EQ((*surface)[17], 1);
  EXPECT_EQ((*surface)[21], 1);
  EXPECT_EQ((*surface)[25], 1);
  EXPECT_NEAR((*surface)[29], 1, 1e-6);

  EXPECT_EQ(mass_properties(make_compound({}), std::nullopt).error(), BuildError::empty_solid());
  EXPECT_EQ(surface_mass_properties(make_compound({}), 1.0).error(), BuildError::empty_solid());
}

TEST(ShapeDistance, ElementsOfOneShape) {
  i18n::LanguageScope english(true);
  std::vector<ShapeHandle> two;
  two.push_back(bridge::make_box({0, 0, 0}, {1, 1, 1}));
  two.push_back(bridge::make_box({3, 0, 0}, {4, 1, 1}));
  const ShapeHandle both = make_compound(two);
  // Face 1 of the first box is its x = 1 face; face 6 of the pair is the second box's x = 3 face.
  auto d = shape_distance(both, {0, 1}, {0, 6});
  ASSERT_TRUE(d.has_value());
  EXPECT_NEAR((*d)[0], 2, 1e-9);
  EXPECT_NEAR((*d)[1], 1, 1e-9);
  EXPECT_NEAR((*d)[4], 3, 1e-9);
  auto vertices = shape_distance(both, {2, 0}, {2, 0});
  ASSERT_TRUE(vertices.has_value());
  EXPECT_NEAR((*vertices)[0], 0, 1e-12);

  EXPECT_EQ(shape_distance(both, {0, 12}, {0, 0}).error(), BuildError::failed("distance cannot be computed"));
  EXPECT_EQ(shape_distance(both, {0, -1}, {0, 0}).error(), BuildError::failed("distance cannot be computed"));
  EXPECT_EQ(shape_distance(both, {5, 0}, {0, 0}).error(), BuildError::failed("distance cannot be computed"));
  EXPECT_EQ(shape_distance(make_compound({}), {0, 0}, {0, 0}).error(), BuildError::empty_solid());
}

}  // namespace
}  // namespace vx::kernel::adapter
