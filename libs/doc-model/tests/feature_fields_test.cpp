#include "doc-model/document/feature_fields.hpp"


#include <gtest/gtest.h>

namespace vx::doc {
namespace {

TEST(FeatureFields, WriteAndReadByExactName) {
  FeatureKind extrude = feature_kind::Extrude{};
  EXPECT_TRUE(set_feature_field(extrude, "depth", 25));
  EXPECT_EQ(std::get<feature_kind::Extrude>(extrude).value.depth, 25);
  EXPECT_FALSE(set_feature_field(extrude, "Depth", 1));
  EXPECT_EQ(feature_field_value(extrude, "depth"), 25);
  EXPECT_EQ(feature_field_value(extrude, "angle"), std::nullopt);

  PrimitiveFeature box;
  box.translation = {4, 5, 6};
  const FeatureKind prim = feature_kind::Primitive{box};
  EXPECT_EQ(feature_field_value(prim, "x"), 4);
  EXPECT_EQ(feature_field_value(prim, "radius"), std::nullopt);
  FeatureKind cone = feature_kind::Primitive{PrimitiveFeature{primitive::Cone{}, {}, {}}};
  EXPECT_TRUE(set_feature_field(cone, "top_radius", 3));
  EXPECT_EQ(feature_field_value(cone, "top_radius"), 3);

  FeatureKind coords = feature_kind::Construction{construction::CoordinatesPoint{}};
  FeatureKind on_plane = feature_kind::Construction{construction::PlanePoint{}};
  EXPECT_TRUE(set_feature_field(coords, "z", 2));
  EXPECT_FALSE(set_feature_field(on_plane, "z", 2));
  FeatureKind frame = feature_kind::Construction{construction::CoordinateSystem{}};
  EXPECT_TRUE(set_feature_field(frame, "ry", 30));
  EXPECT_EQ(std::get<construction::CoordinateSystem>(std::get<feature_kind::Construction>(frame).value).rotation[1],
            30);

  FeatureKind scale = feature_kind::Scale{};
  EXPECT_TRUE(set_feature_field(scale, "center_y", 7));
  EXPECT_EQ(std::get<feature_kind::Scale>(scale).value.center[1], 7);

  FeatureKind stitch = feature_kind::Surface{surface_op::Stitch{}};
  EXPECT_EQ(feature_field_value(stitch, "tolerance"), 0.01);
  FeatureKind trim = feature_kind::Surface{surface_op::Trim{}};
  EXPECT_FALSE(set_feature_field(trim, "distance", 1));
  FeatureKind combine = feature_kind::Combine{};
  EXPECT_FALSE(set_feature_field(combine, "depth", 1));
}

TEST(FeatureFields, FieldsThatDependOnTheCurrentForm) {
  FeatureKind pattern = feature_kind::Pattern{};
  EXPECT_FALSE(set_feature_field(pattern, "spacing2", 5));
  std::get<feature_kind::Pattern>(pattern).value.second = PatternDirection{};
  EXPECT_TRUE(set_feature_field(pattern, "spacing2", 5));
  EXPECT_EQ(std::get<feature_kind::Pattern>(pattern).value.second->spacing, 5);

  FeatureKind on_base = feature_kind::Sketch{};
  EXPECT_TRUE(set_feature_field(on_base, "offset", 12));
  EXPECT_EQ(std::get<sketch_plane::Base>(std::get<feature_kind::Sketch>(on_base).value.plane).offset, 12);
  SketchFeature on_face;
  on_face.plane = sketch_plane::Face{};
  FeatureKind face_sketch = feature_kind::Sketch{on_face};
  EXPECT_FALSE(set_feature_field(face_sketch, "offset", 1));
  on_face.plane = sketch_plane::Datum{};
  FeatureKind datum_sketch = feature_kind::Sketch{on_face};
  EXPECT_FALSE(set_feature_field(datum_sketch, "offset", 1));
}

TEST(ConstraintFieldNames, OnlyCWithDigits) {
  const std::vector<std::pair<std::string, std::optional<Index>>> cases = {
      {"c0", 0},
      {"c3", 3},
      {"c+3", 3},
      {"c12", 12},
      {"c-1", std::nullopt},
      {"c 3", std::nullopt},
      {"c", std::nullopt},
      {"c+", std::nullopt},
      {"C3", std::nullopt},
      {"c3 ", std::nullopt},
      {"c3a", std::nullopt},
      {"depth", std::nullopt},
      {"c012", 12},
      {"cx", std::nullopt},
      {"C12", std::nullopt},
      {"c18446744073709551615", Index{18446744073709551615u}},
      {"c18446744073709551616", std::nullopt},
      {"c99999999999999999999999", std::nullopt},
  };
  for (const auto& [name, index] : cases) EXPECT_EQ(constraint_field_index(name), index) << name;

  // A constraint name on a feature that is not a sketch falls back to the field table.
  FeatureKind extrude = feature_kind::Extrude{};
  EXPECT_FALSE(set_feature_field(extrude, "c0", 1));
  FeatureKind sketch = feature_kind::Sketch{};
  EXPECT_FALSE(set_feature_field(sketch, "c0", 1));  // no constraint there
  EXPECT_EQ(feature_field_value(sketch, "c0"), std::nullopt);
}

}  // namespace
}  // namespace vx::doc
